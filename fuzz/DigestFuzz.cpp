// Every digest, on every compression this CPU runs, over the fuzzer's data in
// the pieces it chooses, against an independent implementation: OpenSSL where
// it has the algorithm, libgcrypt's Tiger, mhash's RIPEMD-128; HAVAL-256/5,
// which none of them has, over the messages of PHP's vectors
// (tests/data/haval-php.vec) in the chosen pieces.
#include <gcrypt.h>
#include <mhash.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "OpenSslProviders.h"
#include "VecFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

using Digest = std::vector<std::uint8_t>;

// The fetched digests, released at exit before the providers (which were
// loaded first), so that the leak check finds OpenSSL's memory released.
struct Fetched {
  std::map<std::string, EVP_MD*> mds;
  ~Fetched() {
    for (auto& [name, md] : mds) EVP_MD_free(md);
  }
};

Digest OpenSsl(const char* name, std::string_view data) {
  static Fetched fetched;
  EVP_MD*& md = fetched.mds[name];
  if (!md) md = EVP_MD_fetch(nullptr, name, nullptr);
  Check(md != nullptr);
  Digest out(EVP_MD_get_size(md));
  unsigned int size = 0;
  Check(EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) == 1);
  return out;
}

Digest Oracle(std::string_view algorithm, std::string_view data) {
  if (algorithm == "md4") return OpenSsl("MD4", data);
  if (algorithm == "md5") return OpenSsl("MD5", data);
  if (algorithm == "ripemd160") return OpenSsl("RIPEMD160", data);
  if (algorithm == "sha1") return OpenSsl("SHA1", data);
  if (algorithm == "sha256") return OpenSsl("SHA2-256", data);
  if (algorithm == "sha384") return OpenSsl("SHA2-384", data);
  if (algorithm == "sha512") return OpenSsl("SHA2-512", data);
  if (algorithm == "tiger") {
    // GCRY_MD_TIGER1: the digest in the order of the published vectors.
    Digest out(24);
    gcry_md_hash_buffer(GCRY_MD_TIGER1, out.data(), data.data(), data.size());
    return out;
  }
  if (algorithm == "ripemd128") {
    MHASH td = mhash_init(MHASH_RIPEMD128);
    Check(td != MHASH_FAILED);
    mhash(td, data.data(), static_cast<mutils_word32>(data.size()));
    Digest out(16);
    mhash_deinit(td, out.data());
    return out;
  }
  std::abort();  // an algorithm with no oracle here
}

std::vector<testing_hashes::KnownAnswer>& HavalVectors() {
  static std::vector<testing_hashes::KnownAnswer> answers;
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
  gcry_check_version(nullptr);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  HavalVectors() = testing_hashes::ReadVecFile(DIGESTPAD_TEST_DATA "/haval-php.vec");
  Check(!HavalVectors().empty());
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
      if (algorithm.name == "haval") {
        const auto& answer = HavalVectors()[vector % HavalVectors().size()];
        std::string repeated;
        for (std::uint64_t r = 0; r < answer.repeat; ++r) repeated += answer.message;
        Check(hashes::DigestToHex(Ours(algorithm, repeated, splits)) == answer.digestHex);
        // And the fuzzer's own message: pieces give what one call gives.
        fuzzing::Splits whole({}, message.size());
        fuzzing::Splits again(seed, maxPiece);
        Check(Ours(algorithm, message, again) == Ours(algorithm, message, whole));
        continue;
      }
      Check(Ours(algorithm, message, splits) == Oracle(algorithm.name, message));
    }
    paths->UseStartUpChoice();
  }
  return 0;
}
