// digestsum's job slots; see Jobs.h.
#include "apps/digestsum/Jobs.h"

#include <algorithm>
#include <utility>

namespace digestsum {

std::size_t Jobs::LookAhead(unsigned slots) {
  return std::max<std::size_t>(256, 4 * std::size_t{slots});
}

Jobs::Jobs(unsigned slots, Present present) : jobs_(slots, LookAhead(slots), std::move(present)) {}

}  // namespace digestsum
