// HAVAL-256/5 compression: the steps of HavalSteps.h.
#include "hashes/HAVAL.h"

#include "hashes/HavalSteps.h"

namespace hashes {

void HavalTraits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  haval::Compress(state, block);
}

}  // namespace hashes
