// digestsum's job slots; see Jobs.h.
#include "apps/digestsum/Jobs.h"

#include <algorithm>
#include <utility>

namespace digestsum {

std::size_t Jobs::LookAhead(unsigned slots) {
  return std::max<std::size_t>(512, 4 * std::size_t{slots});
}

Jobs::Jobs(unsigned slots, Present present, bool eachAtOnce)
    : jobs_(slots, LookAhead(slots), std::move(present), nullptr,
            eachAtOnce ? 1 : LookAhead(slots) / 4) {}

}  // namespace digestsum
