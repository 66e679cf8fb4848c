// Every digest, on every compression this CPU runs, over the fuzzer's data in
// the pieces it chooses, against its oracle (tests/Oracles.h); a digest that no
// library here has (HAVAL-256/5) over the messages of its known answers
// (tests/data/NAME.vec, and haval-php.vec made by PHP) in the chosen pieces.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "Oracles.h"
#include "VecFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

using Digest = std::vector<std::uint8_t>;

// The oracle of each digest, made once and released at exit before the
// providers (which were loaded first), so that the leak check finds OpenSSL's
// memory released. Null for a digest that no library here has.
testing_hashes::Oracle* OracleOf(std::string_view algorithm) {
  static std::map<std::string, std::unique_ptr<testing_hashes::Oracle>, std::less<>> made;
  auto found = made.find(algorithm);
  if (found == made.end())
    found = made.emplace(std::string(algorithm), testing_hashes::NewOracle(algorithm)).first;
  return found->second.get();
}

// The known answers of each digest that no library here has: its .vec file and,
// where there is one, the larger table of a peer outside the process
// (haval-php.vec, made by PHP's hash()).
std::map<std::string, std::vector<testing_hashes::KnownAnswer>, std::less<>>& Vectors() {
  static std::map<std::string, std::vector<testing_hashes::KnownAnswer>, std::less<>> answers;
  return answers;
}

Digest Ours(const hashes::DigestAlgorithm& algorithm, std::string_view data,
            fuzzing::Splits& splits) {
  auto hash = algorithm.create();
  hash.ref.Init();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t piece = std::min(data.size() - done, splits.Next());
    hash.ref.Update(bytes + done, static_cast<std::uint32_t>(piece));
    done += piece;
  }
  Digest out(algorithm.digestSize);
  hash.ref.Final(out.data());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Check(testing_hashes::LoadOpenSslProviders());  // the legacy one holds MD4
  for (const auto& algorithm : hashes::DisplayOrder()) {
    if (OracleOf(algorithm.name) != nullptr) continue;
    const std::string name(algorithm.name);
    auto& answers = Vectors()[name];
    for (const std::string& file : {name + ".vec", name + "-php.vec"}) {
      const std::string path = DIGESTPAD_TEST_DATA "/" + file;
      if (!std::filesystem::exists(path)) continue;
      for (auto& answer : testing_hashes::ReadVecFile(path)) {
        if (answer.key.empty()) answers.push_back(std::move(answer));  // the plain digests
      }
    }
    Check(!answers.empty());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Input input(data, size);
  // The pieces: up to 300 bytes, chosen by the first 16 bytes of the input.
  const std::size_t maxPiece = 1 + input.Byte() % 200;
  std::string seed;
  for (int i = 0; i < 15; ++i) seed.push_back(static_cast<char>(input.Byte()));
  const std::size_t vector = input.Word();
  const std::string_view message = input.Rest();

  for (const auto& algorithm : hashes::DisplayOrder()) {
    // Every compression this CPU can run, not only the chosen one.
    hashes::CompressionChoice* paths = algorithm.choice;
    Check(paths != nullptr);
    for (std::size_t path = 0; path < paths->Count(); ++path) {
      if (!paths->Use(path)) continue;
      fuzzing::Splits splits(seed, maxPiece);
      testing_hashes::Oracle* oracle = OracleOf(algorithm.name);
      if (oracle == nullptr) {
        const auto& answers = Vectors().find(algorithm.name)->second;
        const auto& answer = answers[vector % answers.size()];
        std::string repeated;
        for (std::uint64_t r = 0; r < answer.repeat; ++r) repeated += answer.message;
        Check(hashes::DigestToHex(Ours(algorithm, repeated, splits)) == answer.digestHex);
        // And the fuzzer's own message: pieces give what one call gives.
        fuzzing::Splits whole({}, message.size());
        fuzzing::Splits again(seed, maxPiece);
        Check(Ours(algorithm, message, again) == Ours(algorithm, message, whole));
        continue;
      }
      Check(Ours(algorithm, message, splits) ==
            oracle->Of({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()}));
    }
    paths->UseStartUpChoice();
  }
  return 0;
}
