// A target without compressions on CPU extensions (s390x): every
// algorithm runs its portable Compress alone (Compression.h).
#pragma once

#include "hashes/Blake3Lanes.h"
#include "hashes/Compression.h"
