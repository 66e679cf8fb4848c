// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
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
#include "checksums/EntryCheck.h"
#include "checksums/SumFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestRoad.h"
#include "hashes/DigestSet.h"
#include "platform/Cp1251.h"
#include "platform/InterruptWatcher.h"
#include "platform/QuoteName.h"
#include "platform/StandardStreams.h"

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

// One run over the inputs: what it shares is the options, Ctrl-C and the
// progress line.
class Run {
 public:
  Run(const Options& options, const platform::InterruptWatcher& interrupt,
      digestsum::ProgressLine& progress)
      : options_(options), interrupt_(interrupt), progress_(progress) {}

  int Digest();
  int CheckList(const std::string& sumFile);

 private:
  bool Interrupted() const { return interrupt_.Interrupted(); }
  // The job slots of -j: a result is shown around the progress line, and none
  // once Ctrl-C came.
  Jobs MakeJobs() {
    return Jobs(options_.jobs, [this](const Jobs::Show& show) {
      if (!Interrupted()) progress_.Around(show);
    });
  }
  // Runs `pass` with the road's options for the input `name`: the workers that
  // --threads allows, and the progress on the progress line while it runs.
  template <class Pass>
  auto WithRoad(const std::string& name, Pass pass) {
    hashes::RoadOptions road;
    road.maxWorkers = options_.threads;
    std::optional<std::uint64_t> shown;
    if (progress_.Enabled()) {
      shown = progress_.Begin(name == "-" ? "standard input" : name);
      road.progress = [this, id = *shown](const hashes::RoadProgress& p) {
        progress_.Update(id, p.done, p.total);
      };
    }
    auto result = pass(std::move(road));
    if (shown) progress_.End(*shown);
    return result;
  }
  std::error_code DigestInput(const Input& input,
                              std::span<const hashes::DigestAlgorithm* const> algorithms,
                              std::vector<hashes::Digest>& digests);

  const Options& options_;
  const platform::InterruptWatcher& interrupt_;
  digestsum::ProgressLine& progress_;
};

// Runs every chosen algorithm over one input (a file, or standard input for
// "-") in a single parallel pass.
std::error_code Run::DigestInput(const Input& input,
                                 std::span<const hashes::DigestAlgorithm* const> algorithms,
                                 std::vector<hashes::Digest>& digests) {
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  for (const auto* algorithm : algorithms) {
    owned.push_back(algorithm->create());
    refs.push_back(owned.back().ref);
  }
  return WithRoad(input.value, [&](hashes::RoadOptions road) {
    road.costs = hashes::RelativeCosts(algorithms);
    return hashes::DigestFileOnRoad(input.value, refs, digests, road, interrupt_.Token());
  });
}

int Run::Digest() {
  std::vector<const hashes::DigestAlgorithm*> algorithms = options_.algorithms;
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
  Jobs jobs = MakeJobs();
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
    jobs.Add(
        [&, input]() -> Jobs::Show {
          std::vector<hashes::Digest> digests;
          if (const auto error = DigestInput(input, algorithms, digests)) {
            return [&status, input, error] {
              Error(input.value, error.message());
              status = 1;
            };
          }
          return [&print, input, digests = std::move(digests)] { print(digests, input.value); };
        },
        input.value == "-");
  }
  jobs.Drain();
  return status;
}

int Run::CheckList(const std::string& sumFile) {
  const std::string shownFile = sumFile == "-" ? "standard input" : sumFile;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (sumFile != "-") {
    file.open(platform::PathFromUtf8(sumFile), std::ios::binary);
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
    const auto entry = digestsum::ParseCheckLine(line, options_.algorithms, named);
    // A list read from standard input cannot also be hashed from it.
    const bool stdinTwice = entry && sumFile == "-" && entry->name == "-";
    if (!entry || stdinTwice) {
      jobs.AddDone([&, lineNumber] {
        ++improper;
        if (options_.warn) {
          Error(shownFile, std::to_string(lineNumber) + ": " + digestsum::ImproperLine(told));
        }
      });
      continue;
    }
    anyValid = true;
    const auto check = [&, entry = *entry]() -> Jobs::Show {
      const digestsum::EntryResult result =
          WithRoad(entry.name, [&](const hashes::RoadOptions& road) {
            return digestsum::CheckEntry(entry, entry.name, road, interrupt_.Token());
          });
      return [&, entry, result] {
        const std::string shown = digestsum::ShownName(entry.name);
        switch (result.state) {
          case digestsum::EntryState::kMissing:
            if (options_.ignoreMissing) return;
            [[fallthrough]];
          case digestsum::EntryState::kUnreadable:
          case digestsum::EntryState::kStopped:
            Error(entry.name, result.error.message());
            ++unreadable;
            if (!options_.status) std::cout << shown << ": FAILED open or read\n";
            return;
          case digestsum::EntryState::kOk:
          case digestsum::EntryState::kFailed:
            break;
        }
        ++verified;
        const bool ok = result.state == digestsum::EntryState::kOk;
        if (!ok) ++mismatched;
        if (!options_.status && (!ok || !options_.quiet)) {
          // The OK names an algorithm other than the one md5sum, sha1sum or sha256sum uses.
          std::cout << shown
                    << (!ok ? ": FAILED\n"
                        : result.matchIndex > 0
                            ? ": OK (" + std::string(result.matched->label) + ")\n"
                            : ": OK\n");
        }
      };
    };
    jobs.Add(check, entry->name == "-");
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
  platform::PrepareStandardStreams();
  std::ios::sync_with_stdio(false);
  digestsum::StdoutBuffer out;
  const std::vector<std::string> utf8 = platform::Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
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
  Run run(options, interrupt, progress);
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
