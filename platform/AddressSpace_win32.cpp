// Windows limits no process's address space as RLIMIT_AS does.
#include "platform/AddressSpace.h"

namespace platform {

void FitAddressSpaceLimit() {}

}  // namespace platform
