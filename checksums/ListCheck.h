// The check of a checksum list, as digestsum -c and Digestpad's list window
// make it: the list read in bounded memory whatever its shape, its entries
// checked side by side in job slots on the process's worker pool (with the
// retry for descriptors and memory, and the slots' own descriptor tables where
// the pool has them), the results counted and handed to a presenter in list
// order. A stop ends every entry being checked at once and hands on nothing
// past the first entry it cut short.
#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "checksums/EntryCheck.h"
#include "checksums/FileJobs.h"
#include "checksums/SumFile.h"
#include "platform/ByteSource.h"

namespace checksums {

// What the lines handed on so far came to.
struct ListCounts {
  std::size_t improper = 0;  // lines that are no checksum lines
  std::size_t ok = 0, mismatched = 0, missing = 0, unreadable = 0;
  std::size_t Entries() const { return ok + mismatched + missing + unreadable; }
};

// What a check hands on, in list order, on the thread that runs it.
class ListPresenter {
 public:
  virtual ~ListPresenter() = default;
  // Line `number` (from 1) is not a checksum line.
  virtual void Improper(std::size_t /*number*/) {}
  // Before its turn, on the thread that checked it (several at once): what
  // the entry of line `number` is to show may be made here, appended to
  // `made` (the text of the entries of one block, in order).
  virtual void Make(std::size_t /*number*/, const std::string& /*name*/,
                    const EntryResult& /*result*/, std::string& /*made*/) const {}
  // The entry of line `number` is checked: `name` as the list names it
  // (unescaped), `made` what Make appended for it; never kStopped. The text
  // lives until Handed.
  virtual void Checked(std::size_t number, const std::string& name, const EntryResult& result,
                       std::string_view made) = 0;
  // After each run of results handed on (a block of lines).
  virtual void Handed() {}
};

struct ListCheckOptions {
  // The only algorithms of the list's lines (digestsum -a); empty: any.
  std::vector<const hashes::DigestAlgorithm*> algorithms;
  // The algorithm of untagged lines that the list's name tells; null: none.
  const hashes::DigestAlgorithm* named = nullptr;
  // The list is standard input: an entry "-" cannot be read from it too, and
  // is improper.
  bool fromStandardInput = false;
  // Relative names are read beside the list, in `folder`, and "-" is a file of
  // that name (the window); otherwise where the process is, "-" standard input.
  bool besideList = false;
  std::string folder;

  // The options for the list at `path` ("-": standard input).
  static ListCheckOptions ForList(const std::string& path,
                                  std::vector<const hashes::DigestAlgorithm*> algorithms,
                                  bool besideList);
  // The file an entry's name is read from.
  std::string EntryPath(const std::string& name) const;
  // The line as an entry; empty when it is not a checksum line (a line too
  // long to be one, one without a digest's run of hex digits, "-" in a list
  // from standard input, anything ParseCheckLine refuses). `form`: the list's
  // form of untagged lines, which its first one tells (coreutils' rule).
  std::optional<CheckLine> Parse(std::string_view line, UntaggedForm* form) const;
};

// Checks the list that `list` reads. `readError` is the read error that ended
// the list, if one did. Returns the counts of what was handed on.
ListCounts CheckList(platform::ByteSource& list, const ListCheckOptions& options,
                     const RunSettings& settings, ListPresenter& presenter,
                     std::error_code& readError);

// An entry of a list and its line.
struct ListEntry {
  std::size_t number = 0;
  CheckLine line;
};
// Reads every line of `list` with the same bounds and parsing as CheckList,
// without checking: its entries (what a window lists before the check) and
// the count of improper lines. `error`: the read error, if one came. With
// `unsupported`, the tags of the improper lines that name an algorithm of no
// row (UnsupportedTag, PastedDigest.h), each once, in list order.
std::vector<ListEntry> ReadListEntries(platform::ByteSource& list, const ListCheckOptions& options,
                                       std::size_t& improper, std::error_code& error,
                                       std::vector<std::string>* unsupported = nullptr);

}  // namespace checksums
