// digestsum's job slots; see Jobs.h.
#include "apps/digestsum/Jobs.h"

#include <algorithm>
#include <utility>

namespace digestsum {

// 8192: -c of 100 000 entries of 64 B took 0.63 s with 512 held, 0.44 s with
// 2048 and 0.40 s with 8192 (10 000 files of 1 to 2048 B, ten digests: 0.126,
// 0.114, 0.106 s), for 5, 7 and 10 MiB resident; the slots then seldom run dry
// while the results before them are shown.
std::size_t Jobs::LookAhead(unsigned slots) {
  return std::max<std::size_t>(8192, 4 * std::size_t{slots});
}

Jobs::Jobs(unsigned slots, Present present, bool eachAtOnce, std::size_t lookAhead)
    : jobs_(slots, lookAhead ? lookAhead : LookAhead(slots), std::move(present), nullptr,
            eachAtOnce ? 1 : (lookAhead ? lookAhead : LookAhead(slots)) / 4) {}

}  // namespace digestsum
