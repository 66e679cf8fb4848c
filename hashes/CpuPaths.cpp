// The compressions of every digest of the family, for --version, the tests and
// the benchmarks. SHA-384 runs on SHA-512's compressions.
#include <array>
#include <string>
#include <tuple>

#include "hashes/Compression.h"
#include "hashes/Family.h"

namespace hashes {

// Made at the first call, so that other files' static initialisers (test and
// benchmark registration) may ask for it.
std::span<const AlgorithmPaths> AllCompressionPaths() {
  static const auto kAllPaths = std::apply(
      [](const auto&... member) {
        return std::array{AlgorithmPaths{member.algorithm.name, member.algorithm.choice}...};
      },
      kFamily);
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
