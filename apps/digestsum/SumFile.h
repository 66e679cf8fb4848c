// The checksum-file formats that digestsum writes and checks: the GNU form
// "HEX  NAME", the BSD tagged form "TAG (NAME) = HEX", and the escaping of names
// that hold a backslash or a line break, as coreutils writes them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hashes/DigestSet.h"

namespace digestsum {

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

// A name as a check result shows it: escaped behind a backslash when it holds a
// line break.
std::string ShownName(std::string_view name);

// One output line, without its line end: "[\]HEX  NAME" or "[\]LABEL (NAME) = HEX".
std::string FormatLine(const hashes::DigestAlgorithm& algorithm, std::string_view hex,
                       std::string_view name, bool tagged);

struct CheckLine {
  const hashes::DigestAlgorithm* algorithm;
  std::string digestHex;  // uppercase
  std::string name;       // unescaped
};

// Parses one line of a checksum file (without its line feed). `allowed` are the
// algorithms the user asked for (all when empty); an untagged line takes the
// only one of them, or the one whose digest length its hex has, the one read as
// that length by default (MD5, SHA-1, SHA-256) before the others of its length.
// Empty when the line is not a properly formatted checksum line.
std::optional<CheckLine> ParseCheckLine(std::string_view line,
                                        std::span<const hashes::DigestAlgorithm* const> allowed);

}  // namespace digestsum
