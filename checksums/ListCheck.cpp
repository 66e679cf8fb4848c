// The check of a checksum list; see ListCheck.h.
#include "checksums/ListCheck.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "checksums/ListBlocks.h"
#include "checksums/PastedDigest.h"
#include "platform/StandardStreams.h"

namespace checksums {

namespace {

// The list goes to the jobs in blocks of whole lines, each checked in order by
// one job, so that a long list of small files costs the reading thread a step
// per block, not per line.
constexpr std::size_t kMostBlockLines = 256;
constexpr std::size_t kMostBlockBytes = 64 * 1024;  // of list text, unless one line is longer
// Bytes of listed files that make a block: a list of big files goes a line at
// a time, so that they are checked side by side.
constexpr std::uint64_t kBlockWork = 4 * 1024 * 1024;
// Blocks held at once, checked or waiting to be handed on.
constexpr std::size_t kListLookAhead = 64;

// Whether a checksum line may hold a digest: a run of as many hexadecimal
// digits as the shortest digest has. A list of junk is then counted, not parsed.
// It runs for every line: the shortest length is found once, and a digit told
// without the locale.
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

// A line's outcome, gathered by the job that checks its block, handed on in
// its turn.
struct Handed {
  std::size_t number;
  bool improper;
  std::string name;
  EntryResult result;
  std::size_t madeFrom = 0, madeTo = 0;  // what the presenter's Make made, in the block's text
};

struct ListBlock {
  std::string text;            // whole lines
  std::size_t at = 0;          // where the first line not checked yet starts
  std::size_t firstLine = 1;   // the number of its first line
  std::size_t lineNumber = 1;  // that of the first line not checked yet
  std::vector<Handed> handed;
  std::string made;  // by the presenter's Make, for every entry in turn
  bool cut = false;  // a stop ended it before its last line
  // A listed stream's check, to run on the reading thread in the block's turn.
  std::function<FileJobs::Show()> stream;
  std::uint64_t entries = 0, bytes = 0;          // checked, and their files' sizes
  UntaggedForm form = UntaggedForm::kUndecided;  // the list's, as known
};

enum class LinesEnd {
  kDone,    // every line of the block, or a stop came
  kRetry,   // short of descriptors or memory at a line: the job goes again from it
  kStream,  // a line names a stream: the block goes on once it is read, in turn
};

class ListRun {
 public:
  ListRun(const ListCheckOptions& options, const RunSettings& settings, ListPresenter& presenter)
      : options_(options),
        settings_(settings),
        presenter_(presenter),
        jobs_(settings, kListLookAhead) {}

  ListCounts Run(platform::ByteSource& list, std::error_code& readError);

 private:
  bool Stopped() const { return settings_.stop.stop_requested(); }
  std::size_t BlockLines() const;
  // The block's lines from where it stands, in the slot; what they come to is
  // in the block then.
  LinesEnd CheckLines(ListBlock& block, road::RoadSlot& slot, bool last);
  FileJobs::Outcome CheckListed(CheckLine entry, ListBlock& block, road::RoadSlot& slot, bool last);
  FileJobs::Show Done(const std::shared_ptr<ListBlock>& block);
  void Hand(const ListBlock& block);

  const ListCheckOptions& options_;
  const RunSettings& settings_;
  ListPresenter& presenter_;
  ListCounts counts_;  // on the running thread alone
  // The lines and entries checked so far and their files' bytes, which tell
  // how many lines the next block takes.
  std::atomic<std::uint64_t> linesDone_{0}, entriesDone_{0}, bytesDone_{0};
  FileJobs jobs_;  // last: its jobs end before the rest goes
};

// A line at a time for each result at once (a terminal), and at first; then
// as many as come to about kBlockWork bytes of files by what the entries so
// far came to, and at most twice the lines done.
std::size_t ListRun::BlockLines() const {
  const std::uint64_t lines = linesDone_.load(std::memory_order_relaxed);
  if (settings_.eachAtOnce || lines == 0) return 1;
  const std::uint64_t entries =
      std::max<std::uint64_t>(1, entriesDone_.load(std::memory_order_relaxed));
  const std::uint64_t mean =
      std::max<std::uint64_t>(1, bytesDone_.load(std::memory_order_relaxed) / entries);
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(std::min(kBlockWork / mean, 2 * lines), 1, kMostBlockLines));
}

LinesEnd ListRun::CheckLines(ListBlock& block, road::RoadSlot& slot, bool last) {
  checksums::BlockLines lines(block.text, block.at);
  std::string_view line;
  while (lines.Next(line)) {
    if (Stopped()) {
      block.cut = true;
      break;
    }
    FileJobs::Outcome outcome;
    bool entry = false;
    try {
      if (!IsCommentOrBlank(line)) {
        std::optional<CheckLine> parsed = options_.Parse(line, &block.form);
        if (!parsed) {
          block.handed.push_back({block.lineNumber, true, {}, {}, 0, 0});
        } else {
          outcome = CheckListed(std::move(*parsed), block, slot, last);
          if (outcome.retry) return LinesEnd::kRetry;  // this line again, later
          if (!outcome.show && !outcome.atFront) {     // a stop cut it short
            block.cut = true;
            break;
          }
          entry = true;
        }
      }
      if (!outcome.atFront && outcome.show) outcome.show();
    } catch (const std::bad_alloc&) {
      // Short of memory while others run: this line again once one has ended.
      if (!last) return LinesEnd::kRetry;
      throw;
    }
    if (entry) ++block.entries;
    block.at = lines.At();
    ++block.lineNumber;
    if (outcome.atFront) {
      block.stream = std::move(outcome.atFront);
      return LinesEnd::kStream;
    }
  }
  if (block.cut) block.at = block.text.size();  // the rest hands on nothing
  return LinesEnd::kDone;
}

FileJobs::Outcome ListRun::CheckListed(CheckLine entry, ListBlock& block, road::RoadSlot& slot,
                                       bool last) {
  // One copy of the entry, shared by what the check hands on.
  const auto checked = std::make_shared<const CheckLine>(std::move(entry));
  ListBlock* const into = &block;  // outlives the check and what it shows
  const std::size_t number = block.lineNumber;
  const auto shows = [this, checked, into, number](const EntryResult& result) -> FileJobs::Show {
    if (result.state == EntryState::kStopped) return {};  // cut short: nothing
    return [this, checked, into, number, result] {
      // All or nothing: short of memory, the line goes again later.
      const std::size_t from = into->made.size();
      try {
        presenter_.Make(number, checked->name, result, into->made);
        into->handed.push_back({number, false, checked->name, result, from, into->made.size()});
      } catch (...) {
        into->made.resize(from);
        throw;
      }
    };
  };
  // By value: for a stream, they run later on the reading thread, after this job.
  const FileJobs::SourcePass pass = [this, shows, checked, into](
                                        const std::string&, platform::ByteSource& source,
                                        const road::RoadOptions& road) -> FileJobs::Pass {
    if (road.stamp) into->bytes += road.stamp->size;
    EntryResult result;
    try {
      result = CheckEntry(*checked, source, road, settings_.stop);
    } catch (const std::bad_alloc&) {
      std::error_code closing;
      source.Close(closing);
      result = EntryResultFor(std::make_error_code(std::errc::not_enough_memory));
    }
    return {result.error, shows(result)};
  };
  // Called before FileOutcome returns, never kept.
  const FileJobs::OpenFailed failed = [&shows](const std::string&, std::error_code error) {
    return shows(EntryResultFor(error));
  };
  // Standard input ("-") as named; any other name must be a regular file.
  if (!options_.besideList) {
    return jobs_.FileOutcome(checked->name, pass, failed, slot, last, true);
  }
  return jobs_.FileOutcome(options_.EntryPath(checked->name), pass, failed, slot, last, true);
}

FileJobs::Show ListRun::Done(const std::shared_ptr<ListBlock>& block) {
  linesDone_.fetch_add(block->lineNumber - block->firstLine, std::memory_order_relaxed);
  entriesDone_.fetch_add(block->entries, std::memory_order_relaxed);
  bytesDone_.fetch_add(block->bytes, std::memory_order_relaxed);
  return [this, block] { Hand(*block); };
}

void ListRun::Hand(const ListBlock& block) {
  for (const Handed& handed : block.handed) {
    if (handed.improper) {
      ++counts_.improper;
      presenter_.Improper(handed.number);
      continue;
    }
    switch (handed.result.state) {
      case EntryState::kOk:
        ++counts_.ok;
        break;
      case EntryState::kFailed:
        ++counts_.mismatched;
        break;
      case EntryState::kMissing:
        ++counts_.missing;
        break;
      case EntryState::kUnreadable:
      case EntryState::kStopped:
        ++counts_.unreadable;
        break;
    }
    presenter_.Checked(
        handed.number, handed.name, handed.result,
        std::string_view(block.made).substr(handed.madeFrom, handed.madeTo - handed.madeFrom));
  }
  presenter_.Handed();
  if (block.cut) jobs_.Cut();
}

ListCounts ListRun::Run(platform::ByteSource& list, std::error_code& readError) {
  ListBlocks blocks(list, settings_.stop);
  std::string text;
  std::size_t count = 0, lineNumber = 1;
  UntaggedForm form = UntaggedForm::kUndecided;
  // Short of memory for the next block, the jobs held end first, and their memory goes.
  const auto take = [&] {
    try {
      return blocks.Take(BlockLines(), kMostBlockBytes, text, count);
    } catch (const std::bad_alloc&) {
      jobs_.DrainAndGiveBack();
      return blocks.Take(BlockLines(), kMostBlockBytes, text, count);
    }
  };
  while (!Stopped() && take()) {
    std::shared_ptr<ListBlock> block;
    for (bool again = true;; again = false) {
      try {
        block = std::make_shared<ListBlock>();
        block->handed.reserve(count);
        break;
      } catch (const std::bad_alloc&) {
        if (!again) throw;
        jobs_.DrainAndGiveBack();  // the jobs held end first, and their memory goes
      }
    }
    block->text = std::move(text);
    // The list's first untagged line tells the form of all (coreutils' rule).
    TellForm(block->text, options_.algorithms, options_.named, form);
    block->form = form;
    block->handed.reserve(count);
    block->firstLine = block->lineNumber = lineNumber;
    lineNumber += count;
    jobs_.Add([this, block](road::RoadSlot& slot, bool last) -> FileJobs::Outcome {
      switch (CheckLines(*block, slot, last)) {
        case LinesEnd::kRetry:
          return {{}, {}, true};
        case LinesEnd::kDone:
          try {
            return {Done(block), {}, false};
          } catch (const std::bad_alloc&) {
            if (!last) return {{}, {}, true};  // its lines are done: only this again
            throw;
          }
        case LinesEnd::kStream:
          break;
      }
      // A stream is read in its turn on this thread, and the block's other lines after it.
      return {{},
              [this, block]() -> FileJobs::Show {
                road::RoadSlot here;
                while (block->stream) {
                  const FileJobs::Show show = std::exchange(block->stream, nullptr)();
                  if (!show) {  // cut short
                    block->cut = true;
                    break;
                  }
                  show();
                  CheckLines(*block, here, true);
                }
                return Done(block);
              },
              false};
    });
    // Every result that can be had is handed on before a wait for more of the
    // list: a line pasted on a terminal, the last lines of a part of a pipe.
    if (blocks.WouldWait()) jobs_.Flush();
  }
  jobs_.Drain();
  readError = blocks.Error();
  return counts_;
}

}  // namespace

ListCheckOptions ListCheckOptions::ForList(const std::string& path,
                                           std::vector<const hashes::DigestAlgorithm*> algorithms,
                                           bool besideList) {
  ListCheckOptions options;
  // Without -a, the list's name may tell the algorithm of its untagged lines.
  if (algorithms.empty()) options.named = AlgorithmForListName(path);
  options.algorithms = std::move(algorithms);
  options.fromStandardInput = path == "-" && !besideList;
  options.besideList = besideList;
  if (besideList) {
    options.folder = platform::Utf8FromPath(platform::PathFromUtf8(path).parent_path());
  }
  return options;
}

std::string ListCheckOptions::EntryPath(const std::string& name) const {
  if (!besideList) return name;
  // Joined as UTF-8 text: the folder as the list's path gave it.
  std::string file = name;
  if (!folder.empty() && !platform::PathFromUtf8(name).is_absolute()) {
    const bool separated = folder.ends_with('/') || folder.ends_with('\\');
    file = folder + (separated ? "" : "/") + name;
  }
  if (file == "-") file = "./-";  // a file of that name, not standard input
  return file;
}

std::optional<CheckLine> ListCheckOptions::Parse(std::string_view line, UntaggedForm* form) const {
  if (line == ListBlocks::kOverlongLine || !HasDigestLength(line)) return std::nullopt;
  std::optional<CheckLine> entry = ParseCheckLine(line, algorithms, named, form);
  // A list read from standard input cannot also be hashed from it.
  if (entry && fromStandardInput && entry->name == "-") return std::nullopt;
  return entry;
}

ListCounts CheckList(platform::ByteSource& list, const ListCheckOptions& options,
                     const RunSettings& settings, ListPresenter& presenter,
                     std::error_code& readError) {
  ListRun run(options, settings, presenter);
  return run.Run(list, readError);
}

std::vector<ListEntry> ReadListEntries(platform::ByteSource& list, const ListCheckOptions& options,
                                       std::size_t& improper, std::error_code& error,
                                       std::vector<std::string>* unsupported) {
  std::vector<ListEntry> entries;
  improper = 0;
  ListBlocks blocks(list);
  std::string text;
  std::size_t count = 0, number = 1;
  // The first untagged line tells the list's form, as for digestsum -c.
  UntaggedForm form = UntaggedForm::kUndecided;
  while (blocks.Take(kMostBlockLines, kMostBlockBytes, text, count)) {
    checksums::BlockLines lines(text);
    for (std::string_view line; lines.Next(line); ++number) {
      if (IsCommentOrBlank(line)) continue;
      std::optional<CheckLine> entry = options.Parse(line, &form);
      if (entry) {
        entries.push_back({number, std::move(*entry)});
      } else {
        ++improper;
        if (!unsupported) continue;
        std::string tag = UnsupportedTag(line);
        if (!tag.empty() &&
            std::find(unsupported->begin(), unsupported->end(), tag) == unsupported->end())
          unsupported->push_back(std::move(tag));
      }
    }
  }
  error = blocks.Error();
  return entries;
}

}  // namespace checksums
