// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "apps/digestsum/Arguments.h"
#include "apps/digestsum/Jobs.h"
#include "apps/digestsum/ProgressLine.h"
#include "apps/digestsum/StdoutBuffer.h"
#include "checksums/SumFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"
#include "platform/ByteSource.h"
#include "platform/Cp1251.h"
#include "platform/DirectoryWalk.h"
#include "platform/InterruptWatcher.h"
#include "platform/QuoteName.h"
#include "platform/UsableCpus.h"
#include "road/DigestRoad.h"

namespace {

using digestsum::Input;
using digestsum::Jobs;
using digestsum::Options;

constexpr const char* kProgram = "digestsum";
// The exit status after an interrupt (Ctrl-C), as shells report a SIGINT.
constexpr int kInterruptedStatus = 130;

int UsageError(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry 'digestsum --help' for more information.\n";
  return 2;
}

// A name with control characters is quoted, as coreutils quotes it, so that
// it cannot rewrite the terminal or pass for another message.
void Error(const std::string& name, const std::string& reason) {
  std::cerr << kProgram << ": " << platform::QuoteName(name) << ": " << reason << '\n';
}

// The exit status once everything is written: 1 with the cause when standard
// output could not take it all.
int Finish(const digestsum::StdoutBuffer& out, int status) {
  std::cout.flush();
  if (out.error()) {
    Error("write error", out.error().message());
    return 1;
  }
  if (!std::cout) {
    Error("write error", "standard output failed");
    return 1;
  }
  return status;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Words for the closing warnings: "1 line is", "2 lines are".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether a failure is for want of something that other jobs hold (descriptors,
// memory), so that the file may go on once one of them has ended.
bool ShortOfResources(std::error_code error) {
  return error == std::errc::too_many_files_open ||
         error == std::errc::too_many_files_open_in_system || error == std::errc::not_enough_memory;
}

// Whether a checksum line may hold a digest: a run of as many hexadecimal
// digits as the shortest digest has. A list of junk is then counted, not parsed.
bool HasDigestLength(std::string_view line) {
  std::size_t shortest = SIZE_MAX;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    shortest = std::min(shortest, 2 * algorithm.digestSize);
  }
  std::size_t run = 0;
  for (const char c : line) {
    run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= shortest) return true;
  }
  return false;
}

// What hashing one file came to: its digests, or why not.
struct Digested {
  std::error_code error;
  std::vector<hashes::Digest> digests;
};
using Algorithms = std::vector<const hashes::DigestAlgorithm*>;
// Makes what a file's result shows, in its turn.
using ShowDigested = std::function<Jobs::Show(const std::string& name, Digested)>;

// One run over the inputs: what it shares is the options, Ctrl-C and the
// progress line.
class Run {
 public:
  Run(const Options& options, const platform::InterruptWatcher& interrupt,
      digestsum::ProgressLine& progress, bool terminal)
      : options_(options), interrupt_(interrupt), progress_(progress), terminal_(terminal) {}

  int Digest();
  int CheckList(const std::string& sumFile);

 private:
  bool Interrupted() const { return interrupt_.Interrupted(); }
  // The job slots of -j: a result is shown around the progress line, and none
  // once Ctrl-C came; on a terminal, each line as soon as it is shown.
  Jobs MakeJobs() {
    const unsigned slots = options_.jobs
                               ? options_.jobs
                               : std::min(digestsum::kMostDefaultJobs, platform::UsableCpus());
    return Jobs(
        slots,
        [this](const Jobs::Show& show) {
          if (Interrupted()) return;
          progress_.Around(show);
          if (terminal_) std::cout.flush();
        },
        terminal_);
  }
  // The job for the file `name` ("-": standard input).
  Jobs::Outcome DigestFile(const std::string& name, const Algorithms& algorithms,
                           const ShowDigested& show, road::RoadSlot& slot, bool last);
  Digested DigestSource(platform::ByteSource& source, const std::string& name,
                        std::span<const hashes::DigestAlgorithm* const> algorithms,
                        road::RoadSlot* slot, std::optional<platform::FileStamp> stamp = {});
  // -r: the files under `root` as jobs, in sorted order.
  void Walk(const std::string& root, Jobs& jobs, const std::function<void(std::string)>& addFile,
            int& status);

  const Options& options_;
  const platform::InterruptWatcher& interrupt_;
  digestsum::ProgressLine& progress_;
  const bool terminal_;
};

// Runs every chosen algorithm over one source in a single pass, on the road,
// in the slot's buffers.
Digested Run::DigestSource(platform::ByteSource& source, const std::string& name,
                           std::span<const hashes::DigestAlgorithm* const> algorithms,
                           road::RoadSlot* slot, std::optional<platform::FileStamp> stamp) {
  Digested result;
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  try {
    for (const auto* algorithm : algorithms) {
      owned.push_back(algorithm->create());
      refs.push_back(owned.back().ref);
    }
  } catch (const std::bad_alloc&) {
    std::error_code closing;
    source.Close(closing);
    result.error = std::make_error_code(std::errc::not_enough_memory);
    return result;
  }
  road::RoadOptions road;
  road.costs = road::RelativeCosts(algorithms);
  road.maxWorkers = options_.threads;
  road.slot = slot;
  road.stamp = stamp;
  std::optional<std::uint64_t> shown;
  if (progress_.Enabled()) {
    shown = progress_.Begin(name == "-" ? "standard input" : name);
    road.progress = [this, id = *shown](const road::RoadProgress& p) {
      progress_.Update(id, p.done, p.total);
    };
  }
  result.error = road::DigestOnRoad(source, refs, result.digests, road, interrupt_.Token());
  if (shown) progress_.End(*shown);
  return result;
}

// A regular file is hashed in the job's slot. Standard input and any other
// stream wait for their turn and are read on the main thread, one after
// another in order, so that a stream named twice gives its whole content to
// the first name and the rest (nothing) to the next, as coreutils does. A file
// that cannot be opened for want of descriptors, or hashed for want of memory,
// while other jobs run, goes again once one of them has ended.
Jobs::Outcome Run::DigestFile(const std::string& name, const Algorithms& algorithms,
                              const ShowDigested& show, road::RoadSlot& slot, bool last) {
  const auto inTurn = [&](std::shared_ptr<platform::InputFile> stream) -> Jobs::Outcome {
    return {{},
            [this, name, algorithms, show, stream] {
              return show(name, DigestSource(*stream, name, algorithms, nullptr));
            },
            false};
  };
  if (name == "-") return inTurn(platform::InputFile::StandardInput());
  std::error_code error;
  std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(name, error);
  if (!file) {
    if (!last && ShortOfResources(error)) return {{}, {}, true};
    return {show(name, {error, {}}), {}, false};
  }
  const std::optional<platform::FileStamp> stamp = file->Stamp(error);
  if (!stamp && !error) return inTurn(std::move(file));
  Digested digested = DigestSource(*file, name, algorithms, &slot, stamp);
  if (!last && ShortOfResources(digested.error)) return {{}, {}, true};
  return {show(name, std::move(digested)), {}, false};
}

void Run::Walk(const std::string& root, Jobs& jobs, const std::function<void(std::string)>& addFile,
               int& status) {
  const auto note = [&](const std::string& path, const char* why) {
    if (options_.verbose) jobs.AddDone([path, why] { Error(path, why); });
  };
  bool madeRoom = false;
  platform::WalkTree(root, {options_.followLinks}, [&](const platform::WalkEntry& entry) {
    if (Interrupted()) return platform::WalkStep::kStop;
    switch (entry.kind) {
      case platform::WalkEntry::kFile:
        madeRoom = false;
        addFile(entry.path);
        break;
      case platform::WalkEntry::kSpecial:
        note(entry.path, "not a regular file, skipped");
        break;
      case platform::WalkEntry::kLinkedFolder:
        note(entry.path, "symbolic link to a directory, not followed (-L follows)");
        break;
      case platform::WalkEntry::kLoop:
        note(entry.path, "directory loop, not entered again");
        break;
      case platform::WalkEntry::kError:
        if (ShortOfResources(entry.error) && !madeRoom) {
          // The jobs hold the descriptors: let them end, then open it again.
          jobs.Drain();
          madeRoom = true;
          return platform::WalkStep::kRetry;
        }
        jobs.AddDone([&status, path = entry.path, why = entry.error.message()] {
          Error(path, why);
          status = 1;
        });
        break;
    }
    return platform::WalkStep::kGoOn;
  });
}

int Run::Digest() {
  Algorithms algorithms = options_.algorithms;
  if (algorithms.empty()) {
    for (const auto& algorithm : hashes::DisplayOrder()) algorithms.push_back(&algorithm);
  }
  const bool tagged = options_.tag || algorithms.size() > 1;
  int status = 0;
  const auto print = [&](const std::vector<hashes::Digest>& digests, const std::string& name) {
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
      std::string hex = hashes::DigestToHex(digests[i]);
      if (options_.lower) hex = Lower(hex);
      std::cout << digestsum::FormatLine(*algorithms[i], hex, name, tagged) << '\n';
    }
  };
  const ShowDigested show = [&](const std::string& name, Digested digested) -> Jobs::Show {
    if (digested.error) {
      return [&status, name, error = digested.error] {
        Error(name, error.message());
        status = 1;
      };
    }
    return [&print, name, digests = std::move(digested.digests)] { print(digests, name); };
  };
  Jobs jobs = MakeJobs();
  const auto addFile = [&](std::string name) {
    // The algorithms and `show` outlive the jobs, which end before Digest returns.
    jobs.Add([this, &algorithms, &show, name = std::move(name)](road::RoadSlot& slot, bool last) {
      return DigestFile(name, algorithms, show, slot, last);
    });
  };
  for (const auto& input : options_.inputs) {
    if (Interrupted()) break;
    if (input.kind == Input::kText) {
      platform::Cp1251Error why;
      const auto bytes = options_.utf8Messages ? std::optional<std::string>(input.value)
                                               : platform::Utf8ToCp1251(input.value, &why);
      if (!bytes) {
        jobs.AddDone([&status, message = why.Message()] {
          Error("--message", message);
          status = 1;
        });
        continue;
      }
      std::vector<hashes::Digest> digests;
      for (const auto* algorithm : algorithms) {
        auto hash = algorithm->create();
        hash.ref.Init();
        hash.ref.Update(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                        static_cast<std::uint32_t>(bytes->size()));
        digests.emplace_back(algorithm->digestSize);
        hash.ref.Final(digests.back().data());
      }
      jobs.AddDone([&print, digests, name = '"' + input.value + '"'] { print(digests, name); });
      continue;
    }
    std::error_code notFolder;
    if (options_.recursive && input.value != "-" &&
        std::filesystem::is_directory(input.value, notFolder)) {
      Walk(input.value, jobs, addFile, status);
      continue;
    }
    addFile(input.value);
  }
  jobs.Drain();
  return status;
}

int Run::CheckList(const std::string& sumFile) {
  const std::string shownFile = sumFile == "-" ? "standard input" : sumFile;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (sumFile != "-") {
    file.open(sumFile, std::ios::binary);
    if (!file) {
      Error(sumFile, std::strerror(errno));
      return 1;
    }
    in = &file;
  }
  // Without -a, the list's name may tell the algorithm of its untagged lines.
  const hashes::DigestAlgorithm* named =
      options_.algorithms.empty() ? digestsum::AlgorithmForListName(sumFile) : nullptr;
  std::vector<const hashes::DigestAlgorithm*> told = options_.algorithms;
  if (named) told.push_back(named);
  std::size_t improper = 0, unreadable = 0, mismatched = 0, verified = 0, lineNumber = 0;
  bool anyValid = false;
  std::string line;
  // Each listed file is checked as a job; what it shows comes in list order.
  Jobs jobs = MakeJobs();
  while (!Interrupted() && std::getline(*in, line)) {
    ++lineNumber;
    if (digestsum::IsCommentOrBlank(line)) continue;
    if (!HasDigestLength(line)) {
      // No digest in it: improper without a parse, and without a job unless -w names it.
      if (!options_.warn) {
        ++improper;
      } else {
        jobs.AddDone([&, lineNumber] {
          ++improper;
          Error(shownFile, std::to_string(lineNumber) + ": " + digestsum::ImproperLine(told));
        });
      }
      continue;
    }
    // The line is parsed by its job too: this thread only reads and shows.
    jobs.Add([&, line = std::move(line), lineNumber](road::RoadSlot& slot,
                                                     bool last) -> Jobs::Outcome {
      const auto entry = digestsum::ParseCheckLine(line, options_.algorithms, named);
      // A list read from standard input cannot also be hashed from it.
      const bool stdinTwice = entry && sumFile == "-" && entry->name == "-";
      if (!entry || stdinTwice) {
        return {[&, lineNumber] {
                  ++improper;
                  if (options_.warn) {
                    Error(shownFile,
                          std::to_string(lineNumber) + ": " + digestsum::ImproperLine(told));
                  }
                },
                {},
                false};
      }
      // Every algorithm the entry may be, in one pass; right when one of them matches.
      const auto candidates = digestsum::Candidates(*entry);
      const ShowDigested show = [&, entry = *entry, candidates](const std::string&,
                                                                Digested digested) -> Jobs::Show {
        return [&, entry, candidates, digested = std::move(digested)] {
          anyValid = true;
          const std::string shown = digestsum::ShownName(entry.name);
          if (digested.error) {
            if (options_.ignoreMissing && digested.error == std::errc::no_such_file_or_directory) {
              return;
            }
            Error(entry.name, digested.error.message());
            ++unreadable;
            if (!options_.status) std::cout << shown << ": FAILED open or read\n";
            return;
          }
          ++verified;
          std::size_t match = 0;
          while (match < candidates.size() &&
                 hashes::DigestToHex(digested.digests[match]) != entry.digestHex) {
            ++match;
          }
          const bool ok = match < candidates.size();
          if (!ok) ++mismatched;
          if (!options_.status && (!ok || !options_.quiet)) {
            // The OK names an algorithm other than the one md5sum, sha1sum or sha256sum uses.
            std::cout << shown
                      << (!ok         ? ": FAILED\n"
                          : match > 0 ? ": OK (" + std::string(candidates[match]->label) + ")\n"
                                      : ": OK\n");
          }
        };
      };
      return DigestFile(entry->name, candidates, show, slot, last);
    });
  }
  jobs.Drain();
  if (Interrupted()) return kInterruptedStatus;
  if (in->bad()) {
    Error(shownFile, "read error");
    return 1;
  }
  if (!anyValid) {
    Error(shownFile, "no properly formatted checksum lines found");
    return 1;
  }
  if (!options_.status) {
    std::cout.flush();
    if (improper) {
      std::cerr << kProgram << ": WARNING: " << Count(improper, "line is", "lines are")
                << " improperly formatted\n";
    }
    if (unreadable) {
      std::cerr << kProgram << ": WARNING: " << Count(unreadable, "listed file", "listed files")
                << " could not be read\n";
    }
    if (mismatched) {
      std::cerr << kProgram
                << ": WARNING: " << Count(mismatched, "computed checksum", "computed checksums")
                << " did NOT match\n";
    }
  }
  if (options_.ignoreMissing && verified == 0 && unreadable == 0 && mismatched == 0) {
    Error(shownFile, "no file was verified");
    return 1;
  }
  return (unreadable || mismatched || (options_.strict && improper)) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  digestsum::StdoutBuffer out;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  Options options;
  const digestsum::Parsed parsed = digestsum::ParseArguments(args, options);
  switch (parsed.action) {
    case digestsum::Parsed::kHelp:
      std::cout << digestsum::HelpText();
      return Finish(out, 0);
    case digestsum::Parsed::kVersion:
      std::cout << "digestsum (Digestpad) " DIGESTPAD_VERSION "\n"
                << "compressions: " << hashes::ChosenPathsText() << "\n";
      return Finish(out, 0);
    case digestsum::Parsed::kUsage:
      return UsageError(parsed.message);
    case digestsum::Parsed::kRun:
      break;
  }

  platform::InterruptWatcher interrupt;  // before any other thread starts
  digestsum::ProgressLine progress(options.progress);
  Run run(options, interrupt, progress, out.IsTerminal());
  int status = 0;
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (!interrupt.Interrupted()) status |= run.CheckList(input.value);
    }
  } else {
    status = run.Digest();
  }
  progress.Clear();
  if (interrupt.Interrupted()) {
    std::cout.flush();
    return kInterruptedStatus;
  }
  return Finish(out, status);
}
