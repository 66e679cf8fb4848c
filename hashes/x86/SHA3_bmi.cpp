// Keccak-f[1600] absorption (KeccakRounds.h) built for BMI1 and BMI2: chi's
// and-not is one andn, theta's and rho's rotations rorx, which leaves its
// source alone. Compiled with -mbmi -mbmi2.
#include "hashes/KeccakRounds.h"
#include "hashes/x86/Compressions.h"

namespace hashes::x86 {

template <std::size_t kRate>
void KeccakAbsorbBmi(std::uint64_t* state, const std::uint8_t* block) {
  keccak::AbsorbBlocks<kRate>(state, nullptr, block, 1);
}
template <std::size_t kRate>
void KeccakBlocksBmi(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                     std::size_t count) {
  keccak::AbsorbBlocks<kRate>(state, buffer, data, count);
}

template void KeccakAbsorbBmi<144>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorbBmi<136>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorbBmi<104>(std::uint64_t*, const std::uint8_t*);
template void KeccakAbsorbBmi<72>(std::uint64_t*, const std::uint8_t*);
template void KeccakBlocksBmi<144>(std::uint64_t*, std::uint8_t*, const std::uint8_t*, std::size_t);
template void KeccakBlocksBmi<136>(std::uint64_t*, std::uint8_t*, const std::uint8_t*, std::size_t);
template void KeccakBlocksBmi<104>(std::uint64_t*, std::uint8_t*, const std::uint8_t*, std::size_t);
template void KeccakBlocksBmi<72>(std::uint64_t*, std::uint8_t*, const std::uint8_t*, std::size_t);

}  // namespace hashes::x86
