// Tiger compression, as the Tiger paper defines it: three passes of eight
// rounds with the multipliers 5, 7 and 9, a key schedule between passes and
// the feed-forward. All 24 rounds and both schedules are unrolled; the state
// and the eight message words stay in locals and the S-boxes are the only tables.
#include "hashes/TIGER.h"

namespace hashes {

void TigerTraits::CompressPortable(std::uint64_t* state, const std::uint8_t* block) {
  tiger::Word x[8];
  for (int i = 0; i < 8; ++i) x[i] = platform::LoadLe64(block + 8 * i);
  tiger::Compress(kTigerSboxes, state, x);
  platform::SecureWipe(x, sizeof x);
}

namespace {
constexpr Compression<std::uint64_t> kTigerCompressions[] = {
    {"portable", AlwaysSupported, TigerTraits::CompressPortable},
};
}  // namespace

constinit CompressionChoice<std::uint64_t> TigerTraits::compressions{kTigerCompressions};
[[maybe_unused]] const bool kTigerChosen = TigerTraits::compressions.Choose();

template class HashEngine<TigerTraits>;

std::unique_ptr<TigerHash> NewTigerHash() {
  return std::make_unique<TigerHash>();
}

}  // namespace hashes
