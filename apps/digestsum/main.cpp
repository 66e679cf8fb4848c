// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists.
#include <algorithm>
#include <atomic>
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
#include <utility>
#include <vector>

#include "apps/digestsum/Arguments.h"
#include "apps/digestsum/HmacKey.h"
#include "apps/digestsum/Jobs.h"
#include "apps/digestsum/ProgressLine.h"
#include "apps/digestsum/StdoutBuffer.h"
#include "checksums/EntryCheck.h"
#include "checksums/ListBlocks.h"
#include "checksums/SumFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"
#include "hashes/Fused.h"
#include "platform/AddressSpace.h"
#include "platform/ByteSource.h"
#include "platform/Cp1251.h"
#include "platform/DescriptorTable.h"
#include "platform/DirectoryWalk.h"
#include "platform/InterruptWatcher.h"
#include "platform/ProcessGuard.h"
#include "platform/QuoteName.h"
#include "platform/StandardStreams.h"
#include "platform/UsableCpus.h"
#include "road/DigestRoad.h"
#include "road/WorkerPool.h"

namespace {

using digestsum::Input;
using digestsum::Jobs;
using digestsum::Options;

constexpr const char* kProgram = "digestsum";
// More inputs than this are many files (see main).
constexpr std::size_t kManyInputs = 16;

int UsageError(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry 'digestsum --help' for more information.\n";
  return 2;
}

// A name is quoted as coreutils quotes it, so that it cannot rewrite the
// terminal or pass for another message or several words.
std::string ErrorText(const std::string& name, const std::string& reason) {
  return std::string(kProgram) + ": " + platform::QuoteName(name) + ": " + reason + '\n';
}
void Error(const std::string& name, const std::string& reason) {
  std::cerr << ErrorText(name, reason);
}

// The exit status once everything is written: 1 with the cause when standard
// output could not take it all.
int Finish(const digestsum::StdoutBuffer& out, int status) {
  std::cout.flush();
  if (out.error()) {
    std::cerr << kProgram << ": write error: " << out.error().message() << '\n';
    return 1;
  }
  if (!std::cout) {
    std::cerr << kProgram << ": write error: standard output failed\n";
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
// It runs for every line on the thread that reads the list: the shortest
// length is found once, and a digit told without the locale.
bool HasDigestLength(std::string_view line) {
  static const std::size_t shortest = [] {
    std::size_t least = SIZE_MAX;
    for (const auto& algorithm : hashes::DisplayOrder()) {
      least = std::min(least, 2 * algorithm.digestSize);
    }
    return least;
  }();
  std::size_t run = 0;
  for (const char c : line) {
    const char lower = static_cast<char>(c | 0x20);
    run = (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'f') ? run + 1 : 0;
    if (run >= shortest) return true;
  }
  return false;
}

// A source that fails at once with `error`: what a file that could not be
// passed between threads reads as.
class FailedSource final : public platform::ByteSource {
 public:
  explicit FailedSource(std::error_code error) : error_(error) {}
  std::size_t Read(std::uint8_t*, std::size_t, std::error_code& error) override {
    error = error_;
    return 0;
  }
  void Close(std::error_code& error) override { error.clear(); }

 private:
  std::error_code error_;
};

using Algorithms = std::vector<const hashes::DigestAlgorithm*>;

// What one pass over a file came to: the road's error (which tells whether
// to try again), and what the file shows in its turn; nothing when a signal
// cut it short.
struct Pass {
  std::error_code error;
  Jobs::Show show;
};
// A pass over the opened file `name`, with the road's options (the slot, the
// stamp, the workers, the progress); and what a file that could not be opened
// shows.
using SourcePass = std::function<Pass(const std::string& name, platform::ByteSource& source,
                                      const road::RoadOptions& road)>;
using OpenFailed = std::function<Jobs::Show(const std::string& name, std::error_code error)>;

// digestsum -c: the list goes to the jobs in blocks of whole lines, each
// checked in order by one job, so that a long list of small files costs the
// reading thread a step per block, not per line.
constexpr std::size_t kMostBlockLines = 256;
constexpr std::size_t kMostBlockBytes = 64 * 1024;  // of list text, unless one line is longer
// Bytes of listed files that make a block: a list of big files goes a line at
// a time, so that they are checked side by side.
constexpr std::uint64_t kBlockWork = 4 * 1024 * 1024;
// Blocks held at once, checked or waiting to be shown.
constexpr std::size_t kListLookAhead = 64;

// What the lines of a block show, in list order: lines for standard output and
// messages for standard error, gathered by the job that checks them, written
// in their turn.
class Shown {
 public:
  void Out(std::string_view text) { Add(false, text); }
  void Err(const std::string& name, const std::string& reason) {
    Add(true, ErrorText(name, reason));
  }
  void Write() const {
    for (const auto& [toError, text] : pieces_) {
      (toError ? std::cerr : std::cout)
          .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
  }

 private:
  void Add(bool toError, std::string_view text) {
    if (pieces_.empty() || pieces_.back().first != toError) pieces_.emplace_back(toError, "");
    pieces_.back().second += text;
  }
  std::vector<std::pair<bool, std::string>> pieces_;
};

struct CheckCounts {
  std::size_t improper = 0, unreadable = 0, mismatched = 0, verified = 0;
  bool anyValid = false;
  CheckCounts& operator+=(const CheckCounts& more) {
    improper += more.improper;
    unreadable += more.unreadable;
    mismatched += more.mismatched;
    verified += more.verified;
    anyValid = anyValid || more.anyValid;
    return *this;
  }
};

struct ListBlock {
  std::string text;            // whole lines
  std::size_t at = 0;          // where the first line not checked yet starts
  std::size_t firstLine = 1;   // the number of its first line
  std::size_t lineNumber = 1;  // that of the first line not checked yet
  Shown shown;
  CheckCounts counts;
  // A listed stream's check, to run on the reading thread in the block's turn.
  std::function<Jobs::Show()> stream;
  std::uint64_t entries = 0, bytes = 0;  // checked, and their files' sizes
  digestsum::UntaggedForm form = digestsum::UntaggedForm::kUndecided;  // the list's, as known
};

// What a list's lines are read with.
struct ListContext {
  const std::string& shownFile;
  const std::vector<const hashes::DigestAlgorithm*>& told;  // for the improper-line warning
  const hashes::DigestAlgorithm* named;                     // the algorithm the list's name tells
  bool fromStandardInput;
};

enum class LinesEnd {
  kDone,    // every line of the block, or a signal came
  kRetry,   // short of descriptors or memory at a line: the job goes again from it
  kStream,  // a line names a stream: the block goes on once it is read, in turn
};

// One run over the inputs: what it shares is the options, the signals and the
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
  // The job slots of -j: a result is shown around the progress line, on a
  // terminal each line as soon as it is shown. A job that a signal cut short
  // shows nothing (an empty Show): after a signal no job starts, and the
  // results of those that finished still come in order.
  Jobs MakeJobs(std::size_t lookAhead = 0) {
    const unsigned slots = options_.jobs ? options_.jobs
                           : options_.check
                               ? platform::UsableCpus()
                               : std::min(digestsum::kMostDefaultJobs, platform::UsableCpus());
    return Jobs(
        slots,
        [this](const Jobs::Show& show) {
          if (!show) return;
          progress_.Around(show);
          if (terminal_) std::cout.flush();
        },
        terminal_, lookAhead);
  }
  // -c: the block's lines from where it stands, in the slot; then what its
  // entries show is in the block.
  LinesEnd CheckLines(ListBlock& block, const ListContext& list, road::RoadSlot& slot, bool last);
  Jobs::Outcome CheckListed(digestsum::CheckLine entry, ListBlock& block, road::RoadSlot& slot,
                            bool last);
  void ShowEntry(const digestsum::CheckLine& entry, const digestsum::EntryResult& result,
                 ListBlock& block) const;
  // `regularOnly`: a name that a walk or a list gave, which is opened without
  // waiting and refused (NotRegularFileError) unless it is a regular file or
  // names standard input.
  Jobs::Outcome FileOutcome(const std::string& name, const SourcePass& pass,
                            const OpenFailed& failed, road::RoadSlot& slot, bool last,
                            bool regularOnly = false);
  // The road's options for `name` (the workers --threads allows, the slot, a
  // stamp just taken, the progress on the progress line), and `pass` with them.
  Pass WithRoad(const std::string& name, platform::ByteSource& source, road::RoadSlot* slot,
                std::optional<platform::FileStamp> stamp, const SourcePass& pass);
  // -r: the files under `root` as jobs, in sorted order.
  void Walk(const std::string& root, Jobs& jobs,
            const std::function<void(std::string, bool)>& addFile, int& status);

  const Options& options_;
  const platform::InterruptWatcher& interrupt_;
  digestsum::ProgressLine& progress_;
  const bool terminal_;
};

Pass Run::WithRoad(const std::string& name, platform::ByteSource& source, road::RoadSlot* slot,
                   std::optional<platform::FileStamp> stamp, const SourcePass& pass) {
  road::RoadOptions road;
  road.maxWorkers = options_.threads;
  road.slot = slot;
  road.stamp = stamp;
  std::optional<std::uint64_t> shown;
  if (progress_.Enabled()) {
    shown = progress_.Begin(name);
    road.progress = [this, id = *shown](const road::RoadProgress& p) {
      progress_.Update(id, p.done, p.total);
    };
  }
  Pass result = pass(name, source, road);
  if (shown) progress_.End(*shown);
  return result;
}

// A file is read in the job's slot. Standard input and any other stream wait
// for their turn and are read on the main thread, one after another in order,
// so that a stream named twice gives its whole content to the first name and
// the rest (nothing) to the next, as coreutils does. A file that cannot be
// opened for want of descriptors, or read for want of memory, while other jobs
// run, goes again once one of them has ended.
Jobs::Outcome Run::FileOutcome(const std::string& name, const SourcePass& pass,
                               const OpenFailed& failed, road::RoadSlot& slot, bool last,
                               bool regularOnly) {
  const auto inTurn = [&](std::shared_ptr<platform::InputFile> stream) -> Jobs::Outcome {
    return {{},
            [this, name, pass, stream] { return WithRoad(name, *stream, nullptr, {}, pass).show; },
            false};
  };
  if (name == "-") return inTurn(platform::InputFile::StandardInput());
  std::error_code error;
  // A name that a walk listed, or a list gave, may have become a FIFO since:
  // its open must not wait for a writer that never comes.
  std::unique_ptr<platform::InputFile> file = regularOnly
                                                  ? platform::InputFile::OpenRegular(name, error)
                                                  : platform::InputFile::Open(name, error);
  if (!file) {
    // A name for standard input ("/dev/stdin") is that stream, in its turn.
    if (regularOnly && error == platform::NotRegularFileError() &&
        platform::InputFile::IsStandardInput(name)) {
      return inTurn(platform::InputFile::StandardInput());
    }
    if (!last && ShortOfResources(error)) return {{}, {}, true};
    return {failed(name, error), {}, false};
  }
  // A regular file has a stamp, unless it is read to its end (size 0, /proc),
  // which the road then looks at again.
  const std::optional<platform::FileStamp> stamp = file->Stamp(error);
  if (!stamp && file->IsStream()) {
    if (!platform::HasOwnDescriptorTable()) return inTurn(std::move(file));
    // Opened in this slot's own descriptor table: the main thread gets it
    // through the hand-over, held open all the while (a FIFO's writer never
    // finds itself without a reader).
    const std::optional<std::uint64_t> ticket =
        platform::InputFile::HandToProcess(std::move(file), error);
    if (!ticket) return {failed(name, error), {}, false};
    return {{},
            [this, name, pass, ticket = *ticket] {
              std::error_code lost;
              std::shared_ptr<platform::ByteSource> stream =
                  platform::InputFile::TakeHanded(ticket, lost);
              if (!stream) stream = std::make_shared<FailedSource>(lost);
              return WithRoad(name, *stream, nullptr, {}, pass).show;
            },
            false};
  }
  Pass result = WithRoad(name, *file, &slot, stamp, pass);
  if (!last && ShortOfResources(result.error)) return {{}, {}, true};
  return {std::move(result.show), {}, false};
}

void Run::Walk(const std::string& root, Jobs& jobs,
               const std::function<void(std::string, bool)>& addFile, int& status) {
  const auto note = [&](const std::string& path, const char* why) {
    if (options_.verbose) jobs.AddDone([path, why] { Error(path, why); });
  };
  bool madeRoom = false;
  platform::WalkTree(root, {options_.followLinks}, [&](const platform::WalkEntry& entry) {
    if (Interrupted()) return platform::WalkStep::kStop;
    switch (entry.kind) {
      case platform::WalkEntry::kFile:
        madeRoom = false;
        addFile(entry.path, true);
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
          // The jobs hold the descriptors or the memory: let them end, then
          // open it again.
          jobs.DrainAndGiveBack();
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
    for (const auto& algorithm : hashes::DefaultSet()) algorithms.push_back(&algorithm);
  }
  const bool tagged = options_.tag || algorithms.size() > 1;
  int status = 0;
  const auto print = [&](const std::vector<hashes::Digest>& digests, const std::string& name) {
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
      std::string hex = hashes::DigestToHex(digests[i]);
      if (options_.lower) hex = Lower(hex);
      std::cout << digestsum::OutputLine(*algorithms[i], hex, name,
                                         {tagged, options_.binary, options_.zero});
    }
  };
  const auto costs = road::RelativeCosts(algorithms);
  const OpenFailed failed = [&](const std::string& name, std::error_code error) -> Jobs::Show {
    return [&status, name, error] {
      Error(name, error.message());
      status = 1;
    };
  };
  // A walked file that is no longer one (a FIFO swapped in) is left out as
  // the walk leaves FIFOs out, as rhash does.
  const OpenFailed walkedFailed = [&](const std::string& name,
                                      std::error_code error) -> Jobs::Show {
    if (error != platform::NotRegularFileError()) return failed(name, error);
    if (!options_.verbose) return [] {};
    return [name] { Error(name, "not a regular file, skipped"); };
  };
  // Every chosen algorithm over one source, in a single pass.
  const SourcePass pass = [&](const std::string& name, platform::ByteSource& source,
                              const road::RoadOptions& road) -> Pass {
    std::vector<hashes::Digest> digests;
    std::error_code error;
    try {
      std::vector<hashes::OwnedHash> owned;
      std::vector<hashes::HashRef> refs;
      for (const auto* algorithm : algorithms) {
        owned.push_back(algorithm->create());
        refs.push_back(owned.back().ref);
      }
      road::RoadOptions options = road;
      options.costs = costs;
      error = road::DigestOnRoad(source, refs, digests, options, interrupt_.Token());
    } catch (const std::bad_alloc&) {
      std::error_code closing;
      source.Close(closing);
      error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (error == road::RoadError::kStopped) return {error, {}};  // cut short: nothing
    if (error) return {error, failed(name, error)};
    return {{}, [&print, name, digests = std::move(digests)] { print(digests, name); }};
  };
  Jobs jobs = MakeJobs();
  const auto addFile = [&](std::string name, bool walked) {
    // `pass` and the failures outlive the jobs, which end before Digest returns.
    jobs.Add([this, &pass, &failed, &walkedFailed, walked, name = std::move(name)](
                 road::RoadSlot& slot, bool last) {
      return FileOutcome(name, pass, walked ? walkedFailed : failed, slot, last, walked);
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
        std::filesystem::is_directory(platform::PathFromUtf8(input.value), notFolder)) {
      Walk(input.value, jobs, addFile, status);
      continue;
    }
    addFile(input.value, false);
  }
  jobs.Drain();
  return status;
}

LinesEnd Run::CheckLines(ListBlock& block, const ListContext& list, road::RoadSlot& slot,
                         bool last) {
  digestsum::BlockLines lines(block.text, block.at);
  std::string_view line;
  while (!Interrupted() && lines.Next(line)) {
    Jobs::Outcome outcome;
    if (!digestsum::IsCommentOrBlank(line)) {
      // A line without a run of hex digits as long as a digest is improper unparsed.
      std::optional<digestsum::CheckLine> entry;
      if (HasDigestLength(line))
        entry = digestsum::ParseCheckLine(line, options_.algorithms, list.named, &block.form);
      // A list read from standard input cannot also be hashed from it.
      if (!entry || (list.fromStandardInput && entry->name == "-")) {
        ++block.counts.improper;
        if (options_.warn) {
          block.shown.Err(list.shownFile, std::to_string(block.lineNumber) + ": " +
                                              digestsum::ImproperLine(list.told));
        }
      } else {
        outcome = CheckListed(std::move(*entry), block, slot, last);
        if (outcome.retry) return LinesEnd::kRetry;  // this line again, later
        ++block.entries;
      }
    }
    block.at = lines.At();
    ++block.lineNumber;
    if (outcome.atFront) {
      block.stream = std::move(outcome.atFront);
      return LinesEnd::kStream;
    }
    if (outcome.show) outcome.show();
  }
  block.at = block.text.size();  // after a signal the rest shows nothing
  return LinesEnd::kDone;
}

Jobs::Outcome Run::CheckListed(digestsum::CheckLine entry, ListBlock& block, road::RoadSlot& slot,
                               bool last) {
  // One copy of the entry, shared by what the check hands on.
  const auto checked = std::make_shared<const digestsum::CheckLine>(std::move(entry));
  ListBlock* const into = &block;  // outlives the check and what it shows
  const auto shows = [this, checked, into](const digestsum::EntryResult& result) -> Jobs::Show {
    if (result.state == digestsum::EntryState::kStopped) return {};  // cut short: nothing
    return [this, checked, into, result] { ShowEntry(*checked, result, *into); };
  };
  // By value: for a stream, they run later on the main thread, after this job.
  const SourcePass pass = [this, shows, checked, into](const std::string&,
                                                       platform::ByteSource& source,
                                                       const road::RoadOptions& road) -> Pass {
    if (road.stamp) into->bytes += road.stamp->size;
    const auto result = digestsum::CheckEntry(*checked, source, road, interrupt_.Token());
    return {result.error, shows(result)};
  };
  // Called before FileOutcome returns, never kept.
  const OpenFailed failed = [&shows](const std::string&, std::error_code error) {
    return shows(digestsum::EntryResultFor(error));
  };
  // Standard input ("-") as named; any other name must be a regular file.
  return FileOutcome(checked->name, pass, failed, slot, last, true);
}

void Run::ShowEntry(const digestsum::CheckLine& entry, const digestsum::EntryResult& result,
                    ListBlock& block) const {
  CheckCounts& counts = block.counts;
  counts.anyValid = true;
  const std::string shown = digestsum::ShownName(entry.name);
  switch (result.state) {
    case digestsum::EntryState::kMissing:
      if (options_.ignoreMissing) return;
      [[fallthrough]];
    case digestsum::EntryState::kUnreadable:
    case digestsum::EntryState::kStopped:
      block.shown.Err(entry.name, result.error.message());
      ++counts.unreadable;
      if (!options_.status) block.shown.Out(shown + ": FAILED open or read\n");
      return;
    case digestsum::EntryState::kOk:
    case digestsum::EntryState::kFailed:
      break;
  }
  ++counts.verified;
  const bool ok = result.state == digestsum::EntryState::kOk;
  if (!ok) ++counts.mismatched;
  if (!options_.status && (!ok || !options_.quiet)) {
    // The OK names an algorithm other than the one md5sum, sha1sum or sha256sum uses.
    block.shown.Out(shown + (!ok ? ": FAILED\n"
                             : result.matchIndex > 0
                                 ? ": OK (" + std::string(result.matched->label) + ")\n"
                                 : ": OK\n"));
  }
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
  const ListContext list{shownFile, told, named, sumFile == "-"};
  CheckCounts totals;
  // The entries checked so far and their files' bytes, which tell how many
  // lines the next block takes.
  std::atomic<std::uint64_t> linesDone{0}, entriesDone{0}, bytesDone{0};
  const auto done = [&](const std::shared_ptr<ListBlock>& block) -> Jobs::Show {
    linesDone.fetch_add(block->lineNumber - block->firstLine, std::memory_order_relaxed);
    entriesDone.fetch_add(block->entries, std::memory_order_relaxed);
    bytesDone.fetch_add(block->bytes, std::memory_order_relaxed);
    return [&totals, block] {
      block->shown.Write();
      totals += block->counts;
    };
  };
  // A line at a time on a terminal (each result as soon as it is there), and
  // at first; then as many as come to about kBlockWork bytes of files by what
  // the entries so far came to, and at most twice the lines done.
  const auto blockLines = [&]() -> std::size_t {
    const std::uint64_t lines = linesDone.load(std::memory_order_relaxed);
    if (terminal_ || lines == 0) return 1;
    const std::uint64_t entries =
        std::max<std::uint64_t>(1, entriesDone.load(std::memory_order_relaxed));
    const std::uint64_t mean =
        std::max<std::uint64_t>(1, bytesDone.load(std::memory_order_relaxed) / entries);
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(std::min(kBlockWork / mean, 2 * lines), 1, kMostBlockLines));
  };
  Jobs jobs = MakeJobs(kListLookAhead);
  digestsum::ListBlocks blocks(*in);
  std::string text;
  std::size_t count = 0, lineNumber = 1;
  digestsum::UntaggedForm form = digestsum::UntaggedForm::kUndecided;
  // Short of memory for the next block, the jobs held end first, and their memory goes.
  const auto take = [&] {
    try {
      return blocks.Take(blockLines(), kMostBlockBytes, text, count);
    } catch (const std::bad_alloc&) {
      jobs.DrainAndGiveBack();
      return blocks.Take(blockLines(), kMostBlockBytes, text, count);
    }
  };
  while (!Interrupted() && take()) {
    auto block = std::make_shared<ListBlock>();
    block->text = std::move(text);
    block->firstLine = block->lineNumber = lineNumber;
    // The list's first untagged line tells the form of all (coreutils' rule).
    digestsum::TellForm(block->text, options_.algorithms, list.named, form);
    block->form = form;
    lineNumber += count;
    jobs.Add([&, block](road::RoadSlot& slot, bool last) -> Jobs::Outcome {
      switch (CheckLines(*block, list, slot, last)) {
        case LinesEnd::kRetry:
          return {{}, {}, true};
        case LinesEnd::kDone:
          return {done(block), {}, false};
        case LinesEnd::kStream:
          break;
      }
      // A stream is read in its turn on this thread, and the block's other lines after it.
      return {{},
              [&, block]() -> Jobs::Show {
                road::RoadSlot here;
                while (block->stream) {
                  const Jobs::Show show = std::exchange(block->stream, nullptr)();
                  if (show) show();
                  CheckLines(*block, list, here, true);
                }
                return done(block);
              },
              false};
    });
  }
  jobs.Drain();
  if (Interrupted()) return 128 + interrupt_.Signal();
  if (in->bad()) {
    const std::error_code why = blocks.Error();
    Error(shownFile, why ? "read error: " + why.message() : "read error");
    return 1;
  }
  const auto& [improper, unreadable, mismatched, verified, anyValid] = totals;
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
    if (!options_.status) Error(shownFile, "no file was verified");  // as sha256sum
    return 1;
  }
  return (unreadable || mismatched || (options_.strict && improper)) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::HoldClosedStandardStreams();
  // Before the streams are prepared: leaving stdio's company gives the
  // standard streams buffers of their own, in place of the prepared ones.
  std::ios::sync_with_stdio(false);
  platform::PrepareStandardStreams();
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
                << "compressions: " << hashes::ChosenPathsText() << "\n"
                << "fused: " << hashes::FusedPathsText() << "\n";
      return Finish(out, 0);
    case digestsum::Parsed::kUsage:
      return UsageError(parsed.message);
    case digestsum::Parsed::kRun:
      break;
  }

  if (options.hmacKeyFile) {
    if (const auto why = digestsum::UseHmacKeyFile(*options.hmacKeyFile, options.algorithms)) {
      std::cerr << kProgram << ": " << *why << '\n';
      return Finish(out, 1);
    }
  }
  platform::FitAddressSpaceLimit();      // before any thread starts
  platform::InterruptWatcher interrupt;  // before any other thread starts
  // Many files side by side (a list, a tree, many names), each slot opening
  // and closing them in a descriptor table of its own; the threads then all
  // start at once (about 1.5 ms), which a few files do not pay.
  if (options.check || options.recursive || options.inputs.size() > kManyInputs) {
    road::WorkerPool::Shared().GiveThreadsOwnDescriptorTables();
  }
  digestsum::ProgressLine progress(options.progress);
  Run run(options, interrupt, progress, out.IsTerminal());
  int status = 0;
  try {
    if (options.check) {
      for (const auto& input : options.inputs) {
        if (!interrupt.Interrupted()) status |= run.CheckList(input.value);
      }
    } else {
      status = run.Digest();
    }
  } catch (const std::bad_alloc&) {
    // Out of memory with nothing else running: what was done stays written.
    progress.Clear();
    std::cout.flush();
    std::cerr << kProgram << ": " << std::strerror(ENOMEM) << '\n';
    return 1;
  }
  progress.Clear();
  if (interrupt.Interrupted()) {
    // The lines of every file that was finished, and 130 for Ctrl-C, 143 for
    // SIGTERM, 129 for SIGHUP, as a shell reports a process the signal ended.
    std::cout.flush();
    return 128 + interrupt.Signal();
  }
  return Finish(out, status);
}
