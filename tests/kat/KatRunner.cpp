// The known-answer tables (tests/data/*.vec) through every digest and every
// compression this machine runs, without GoogleTest or any other library: the
// check that the cross builds (big-endian s390x, 32-bit x86) run under
// emulation. Each message is given whole and in pieces of changing sizes.
//   kat_runner DATA_DIR
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "../VecFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"

namespace {

std::string Digest(const hashes::DigestAlgorithm& algorithm,
                   const testing_hashes::KnownAnswer& answer, bool inPieces) {
  auto hash = algorithm.create();
  if (answer.key.empty()) {
    hash.ref.Init();
  } else {
    if (!hash.ref.HasKeyedMode() || answer.key.size() != algorithm.keySize) return "no such key";
    hash.ref.InitKeyed(reinterpret_cast<const std::uint8_t*>(answer.key.data()));
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.message.data());
  const std::size_t size = answer.message.size();
  std::size_t piece = 0;
  for (std::uint64_t r = 0; r < answer.repeat; ++r) {
    if (!inPieces) {
      hash.ref.Update(bytes, static_cast<std::uint32_t>(size));
      continue;
    }
    for (std::size_t offset = 0; offset < size;) {
      piece = (piece * 7 + 13) % 200;  // 13, 104, 141, ..., 0 included
      const std::size_t n = std::min(size - offset, piece);
      hash.ref.Update(bytes + offset, static_cast<std::uint32_t>(n));
      offset += n;
    }
  }
  hashes::Digest digest(algorithm.digestSize);
  hash.ref.Final(digest.data());
  return hashes::DigestToHex(digest);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kat_runner DATA_DIR\n");
    return 2;
  }
  try {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
      if (entry.path().extension() == ".vec") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int checked = 0, failed = 0;
    for (const auto& file : files) {
      for (const auto& answer : testing_hashes::ReadVecFile(file.string())) {
        const auto* algorithm = hashes::FindAlgorithm(answer.algorithm);
        if (!algorithm) {
          std::printf("FAIL %s:%d: unknown algorithm %s\n", file.filename().string().c_str(),
                      answer.line, answer.algorithm.c_str());
          ++failed;
          continue;
        }
        auto* paths = algorithm->choice;
        const bool small = answer.repeat * answer.message.size() <= 100000;
        for (std::size_t path = 0; path < paths->Count(); ++path) {
          if (!paths->Use(path)) continue;
          for (const bool inPieces : {false, true}) {
            if (inPieces && !small) continue;
            const std::string got = Digest(*algorithm, answer, inPieces);
            ++checked;
            if (got != answer.digestHex) {
              ++failed;
              std::printf("FAIL %s:%d %s on %s%s: %s, expected %s\n",
                          file.filename().string().c_str(), answer.line, answer.algorithm.c_str(),
                          std::string(paths->Name(path)).c_str(), inPieces ? " in pieces" : "",
                          got.c_str(), answer.digestHex.c_str());
            }
          }
        }
        paths->UseStartUpChoice();
      }
    }
    std::printf("%d of %d known answers right; compressions: %s\n", checked - failed, checked,
                hashes::ChosenPathsText().c_str());
    return failed == 0 && checked > 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kat_runner: %s\n", e.what());
    return 2;
  }
}
