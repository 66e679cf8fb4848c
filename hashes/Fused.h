// Fused compressions: two digests of the family compressed block by block in
// one loop whose instruction stream interleaves their independent chains
// (Chains.h), for a core that has both to compute over the same bytes. Each
// digest keeps its own compressions for use alone (Compression.h); a fused one
// is chosen by the road (road/DigestRoad.h) where its measured cost beats the
// two apart, never where DIGESTPAD_CPU=portable asks for the portable code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hashes/Compression.h"
#include "hashes/DigestSet.h"

namespace hashes {

struct FusedCompression {
  std::string_view name;  // "md5+ripemd160"
  // The two digests, by their types' choices of compression.
  const CompressionChoice* first;
  const CompressionChoice* second;
  bool (*available)();
  // `count` 64-byte blocks of `data` into both states; each block copied into
  // both buffers, which are zero at the end (Compress's contract for each).
  void (*blocks)(void* firstState, void* secondState, std::uint8_t* firstBuffer,
                 std::uint8_t* secondBuffer, const std::uint8_t* data, std::size_t count);
  // Its time over that of the two digests' own compressions one after the
  // other, as measured on this project's machine: it pays below 1.
  double share;
};

// Every fused compression of the build, in order of preference.
std::span<const FusedCompression> FusedCompressions();

// The fused compression of the two digests with these choices (in either
// order) that this CPU runs; null when there is none, or DIGESTPAD_CPU=portable.
const FusedCompression* FindFused(const CompressionChoice* a, const CompressionChoice* b);

// "md5+ripemd160 md4+ripemd128 ...": the fused compressions that this CPU runs
// and the road may take, in order of preference; "none" when there are none.
std::string FusedPathsText();

// `size` bytes into both hashes, which hold the same message so far: the
// whole blocks through `fused`, the bytes before and after them through each
// hash's Update. `first` and `second` are the fused compression's digests.
void UpdateFused(const FusedCompression& fused, const HashRef& first, const HashRef& second,
                 const std::uint8_t* data, std::uint32_t size);

}  // namespace hashes
