// The portable absorption of SHA-3's sponge (SHA3.h), for its four rates.
#include "hashes/SHA3.h"

#include "hashes/KeccakRounds.h"

namespace hashes {

template <std::size_t kRate>
void KeccakAbsorb(std::uint64_t* state, const std::uint8_t* block) {
  keccak::AbsorbBlocks<kRate>(state, nullptr, block, 1);
}
template <std::size_t kRate>
void KeccakAbsorbBlocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                        std::size_t count) {
  keccak::AbsorbBlocks<kRate>(state, buffer, data, count);
}

template void KeccakAbsorb<144>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorb<136>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorb<104>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorb<72>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorbBlocks<144>(std::uint64_t*, std::uint8_t*, const std::uint8_t*,
                                      std::size_t);
template void KeccakAbsorbBlocks<136>(std::uint64_t*, std::uint8_t*, const std::uint8_t*,
                                      std::size_t);
template void KeccakAbsorbBlocks<104>(std::uint64_t*, std::uint8_t*, const std::uint8_t*,
                                      std::size_t);
template void KeccakAbsorbBlocks<72>(std::uint64_t*, std::uint8_t*, const std::uint8_t*,
                                     std::size_t);

}  // namespace hashes
