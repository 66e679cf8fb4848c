// The checksum-file formats that digestsum writes and checks and Digestpad
// saves: the GNU form "HEX  NAME", the BSD tagged form "TAG (NAME) = HEX", and
// the escaping of names that hold a backslash or a line break, as coreutils
// writes them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hashes/DigestSet.h"

namespace checksums {

// The algorithm a BSD tag names, as this and other tools write it ("SHA256",
// "SHA2-256", "SHA-256", "RMD160", "RIPEMD-160", "RipeMD128", "TIGER", "HAVAL-256/5"...):
// one of the tags of its description, compared without case and separators.
const hashes::DigestAlgorithm* AlgorithmForTag(std::string_view tag);

// Whether a name must be escaped: it holds a backslash or a line break.
bool NeedsEscape(std::string_view name);
// "\" becomes "\\", a line feed "\n", a carriage return "\r".
std::string Escape(std::string_view name);
// The inverse of Escape; empty when the text holds another escape.
std::optional<std::string> Unescape(std::string_view text);

// A name as a check result shows it, as coreutils 9.1 shows it: escaped behind
// a backslash when it holds a line feed (a carriage return stays as it is).
std::string ShownName(std::string_view name);

// One output line, without its line end: "[\]HEX  NAME" or "[\]LABEL (NAME) = HEX".
std::string FormatLine(const hashes::DigestAlgorithm& algorithm, std::string_view hex,
                       std::string_view name, bool tagged);

// How digest lines are written: the tagged form or the GNU one, whose name is
// marked with '*' in binary mode (-b); and -z: each line ends in NUL, not a
// line feed, and names go as they are, never escaped.
struct LineStyle {
  bool tagged = false;
  bool binary = false;
  bool zero = false;
};
// One output line with its end: FormatLine's, or in the style asked for.
std::string OutputLine(const hashes::DigestAlgorithm& algorithm, std::string_view hex,
                       std::string_view name, const LineStyle& style);

// The form of a list's untagged lines, which its first one tells, as coreutils
// reads lists: "HEX  NAME" or "HEX *NAME" (GNU), or "HEX NAME" (BSD's
// reversed form, `md5 -r`, whose names may start with a space or '*').
enum class UntaggedForm { kUndecided, kGnu, kReversed };

struct CheckLine {
  // The algorithm of the line's tag; for an untagged line, the first of those
  // whose digest has its length: MD5, SHA-1, SHA-224 and SHA-256 before the others.
  const hashes::DigestAlgorithm* algorithm;
  std::string digestHex;  // uppercase
  std::string name;       // unescaped
  // An untagged line's other algorithms of that length, in display order: the
  // line is right when its digest matches any of them.
  std::vector<const hashes::DigestAlgorithm*> alternatives;
};

// The algorithms to check an entry with: its own first, then its alternatives.
std::vector<const hashes::DigestAlgorithm*> Candidates(const CheckLine& line);

// The warning for a line that is not a checksum line, naming the algorithm when
// only one is allowed, as coreutils does: "improperly formatted SHA256 checksum line".
std::string ImproperLine(std::span<const hashes::DigestAlgorithm* const> allowed);

// Whether a line of a checksum file is left out of the check without a word: a
// blank line, or a comment that starts with '#'.
bool IsCommentOrBlank(std::string_view line);

// The algorithm that a checksum list's file name tells, as rhash reads it
// ("*.md4", "*.sha256", "SHA256SUMS", "*.haval", any case); null if none.
const hashes::DigestAlgorithm* AlgorithmForListName(std::string_view path);

// Parses one line of a checksum file (without its line feed), up to a NUL byte.
// `allowed` are the algorithms the user asked for or the list's name tells (all
// when empty); an untagged line takes the only one of them, or those whose
// digest length its hex has. Empty when the line is not a properly formatted
// checksum line.
// `untagged`, when set and `allowed` is empty, is the one algorithm of untagged
// lines (the list's name tells it); tagged lines still name their own.
// `form`, when given, is the list's form so far: an undecided one is decided
// by the first untagged line that parses, and a line of the other form is
// improper. Without it each line tells its own.
std::optional<CheckLine> ParseCheckLine(std::string_view line,
                                        std::span<const hashes::DigestAlgorithm* const> allowed,
                                        const hashes::DigestAlgorithm* untagged = nullptr,
                                        UntaggedForm* form = nullptr);

// The form that the lines of `text` (each ending in a line feed but the last)
// tell a list whose form is `form` so far, as ParseCheckLine would decide it
// line by line; the rest of the list is then read in it.
void TellForm(std::string_view text, std::span<const hashes::DigestAlgorithm* const> allowed,
              const hashes::DigestAlgorithm* untagged, UntaggedForm& form);

}  // namespace checksums
