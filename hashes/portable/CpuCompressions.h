// A target without compressions on CPU extensions (s390x, 32-bit x86): every
// algorithm runs its portable Compress alone (Compression.h).
#pragma once

#include "hashes/Compression.h"
