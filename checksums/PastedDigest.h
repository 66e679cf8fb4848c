// A text pasted to be checked against digests on show: a bare digest, a
// checksum line as digestsum -c reads it, or why it is neither (not a digest
// at all, or a tag of an algorithm this family does not have).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hashes/DigestSet.h"

namespace checksums {

struct PastedDigest {
  enum class Kind {
    kDigest,      // hex digits alone, of some algorithm's length
    kLine,        // a checksum line: its digest is one of `algorithms`
    kNotADigest,  // neither (words, a digest of the wrong length, ...)
    kUnknownTag,  // "TAG (NAME) = DIGEST" with a tag of no algorithm here
  };
  Kind kind = Kind::kNotADigest;
  std::string hex;  // kDigest, kLine: uppercase
  // kLine: the algorithms it may be, its own first (Candidates).
  std::vector<const hashes::DigestAlgorithm*> algorithms;
  std::string tag;  // kUnknownTag: as written ("CRC32", "BLAKE2b")
};

// Reads `text`: a bare digest may be written in either case, in groups
// between blanks or with colons between bytes; a line is read as a line of a
// checksum list is, with any algorithm.
PastedDigest ReadPastedDigest(std::string_view text);

// The tag of a line of the tagged form "TAG (NAME) = DIGEST" whose tag names
// no algorithm here ("CRC32" of rhash --bsd); empty for any other line.
std::string UnsupportedTag(std::string_view line);

}  // namespace checksums
