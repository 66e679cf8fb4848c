// The environment's override of the start-up choice.
#include "hashes/Compression.h"

#include <cstdlib>

namespace hashes {

bool PortableForced() {
  const char* value = std::getenv("DIGESTPAD_CPU");
  return value && std::string_view(value) == "portable";
}

}  // namespace hashes
