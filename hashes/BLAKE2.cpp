// The portable BLAKE2b and BLAKE2s compressions (Blake2Rounds.h).
#include "hashes/BLAKE2.h"

#include "hashes/Blake2Rounds.h"

namespace hashes {

void Blake2bCompress(std::uint64_t* state, const std::uint8_t* block) {
  blake2::Blocks<std::uint64_t, Blake2bTraits::kIv>(state, nullptr, block, 1);
}

void Blake2sCompress(std::uint32_t* state, const std::uint8_t* block) {
  blake2::Blocks<std::uint32_t, Blake2sTraits::kIv>(state, nullptr, block, 1);
}

void Blake2bBlocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                   std::size_t count) {
  blake2::Blocks<std::uint64_t, Blake2bTraits::kIv>(state, buffer, data, count);
}

void Blake2sBlocks(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                   std::size_t count) {
  blake2::Blocks<std::uint32_t, Blake2sTraits::kIv>(state, buffer, data, count);
}

}  // namespace hashes
