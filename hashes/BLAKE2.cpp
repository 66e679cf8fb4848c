// The portable BLAKE2b and BLAKE2s compressions (Blake2Rounds.h).
#include "hashes/BLAKE2.h"

#include "hashes/Blake2Rounds.h"

namespace hashes {

void Blake2bCompress(std::uint64_t* state, const std::uint8_t* block) {
  blake2::Compress<std::uint64_t, Blake2bTraits::kIv>(state, block);
}

void Blake2sCompress(std::uint32_t* state, const std::uint8_t* block) {
  blake2::Compress<std::uint32_t, Blake2sTraits::kIv>(state, block);
}

}  // namespace hashes
