// Reader of the known-answer files in tests/data: blocks of `Key = value` lines
// under an `[algorithm]` header, a record ending at its `Out` line.
//   In = <hex>           the message as bytes
//   Ascii = <text>       the message as the text's bytes (to the end of the line)
//   Repeat = <n>         the message is repeated n times (default 1)
//   Length = <n>         the message is its bytes over and over, cut at n bytes
//   Key = <hex>          the digest in the algorithm's keyed mode with this key
//   Out = <hex>          the expected digest
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_hashes {

struct KnownAnswer {
  std::string algorithm;
  std::string message;
  std::uint64_t repeat = 1;
  std::string key;        // empty: the plain digest
  std::string digestHex;  // uppercase
  int line = 0;
};

// Reads one file; throws std::runtime_error naming the line of a malformed record.
std::vector<KnownAnswer> ReadVecFile(const std::string& path);

std::string HexToBytes(const std::string& hex);

}  // namespace testing_hashes
