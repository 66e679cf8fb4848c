// The compressions of all ten digests in one table, for --version, the tests
// and the benchmarks. SHA-384 runs on SHA-512's compressions.
#include <string>

#include "hashes/Compression.h"
#include "hashes/HAVAL.h"
#include "hashes/MD4.h"
#include "hashes/MD5.h"
#include "hashes/RMD128.h"
#include "hashes/RMD160.h"
#include "hashes/SHA1.h"
#include "hashes/SHA256.h"
#include "hashes/SHA384.h"
#include "hashes/SHA512.h"
#include "hashes/TIGER.h"

namespace hashes {

// Made at the first call, so that other files' static initialisers (test and
// benchmark registration) may ask for it.
std::span<const AlgorithmPaths> AllCompressionPaths() {
  static const AlgorithmPaths kAllPaths[] = {
      {"haval", &HavalTraits::compressions},
      {"md4", &Md4Traits::compressions},
      {"md5", &Md5Traits::compressions},
      {"ripemd128", &Ripemd128Traits::compressions},
      {"ripemd160", &Ripemd160Traits::compressions},
      {"sha1", &Sha1Traits::compressions},
      {"sha256", &Sha256Traits::compressions},
      {"sha384", &Sha512Traits::compressions},
      {"sha512", &Sha512Traits::compressions},
      {"tiger", &TigerTraits::compressions},
  };
  return kAllPaths;
}

CompressionChoice* CompressionPathsOf(std::string_view name) {
  for (const auto& entry : AllCompressionPaths()) {
    if (entry.name == name) return entry.paths;
  }
  return nullptr;
}

std::string ChosenPathsText() {
  std::string text;
  for (const auto& entry : AllCompressionPaths()) {
    if (!text.empty()) text += ' ';
    text.append(entry.name).append("=").append(entry.paths->ChosenName());
  }
  return text;
}

}  // namespace hashes
