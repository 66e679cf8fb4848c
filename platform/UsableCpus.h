// How many CPUs this process may run on, for sizing its pools of threads.
#pragma once

namespace platform {

// The CPUs this process may run on (its affinity mask), at least 1.
unsigned UsableCpus();

}  // namespace platform
