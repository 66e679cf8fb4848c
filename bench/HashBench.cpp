// Throughput of each digest next to the fastest independent implementations on
// the machine, in one run: 64 bytes, 4 KiB and 16 MiB per message.
#include <mhash.h>
#include <nettle/sha2.h>
#include <rhash.h>

#include <crypto++/ripemd.h>
#include <crypto++/tiger.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Interleaved.h"
#include "Oracles.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"

namespace {

// A peer hashes a whole message in one go; `out` has room for the digest.
using Peer = std::function<void(const std::uint8_t* data, std::size_t size, std::uint8_t* out)>;

// An oracle of tests/Oracles.h, reused message after message.
Peer FromOracle(std::shared_ptr<testing_hashes::Oracle> oracle) {
  return [oracle](const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    oracle->Init();
    oracle->Update(data, size);
    oracle->Final(out);
  };
}

// librhash's own code: the OpenSSL mask is cleared before rhash_library_init,
// since by default librhash hands MD5 and SHA-1/2 to OpenSSL.
Peer Rhash(unsigned id) {
  return [id](const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    rhash_msg(id, data, size, out);
  };
}

// mhash's own context per message; for Tiger, whose digest words it writes
// reversed, which Oracles.h leaves out.
Peer Mhash(hashid id) {
  return [id](const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    MHASH td = mhash_init(id);
    mhash(td, data, static_cast<mutils_word32>(size));
    mhash_deinit(td, out);
  };
}

// Nettle's streaming interface: Init, Update, Digest on a context of its own.
template <class Context, auto Init, auto Update, auto Digest, std::size_t kSize>
Peer Nettle() {
  return [](const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    Context ctx;
    Init(&ctx);
    Update(&ctx, size, data);
    Digest(&ctx, kSize, out);
  };
}

// Crypto++'s one-shot digest of a whole buffer.
template <class Hash>
Peer CryptoPp() {
  return [](const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    Hash hash;
    hash.CalculateDigest(out, data, size);
  };
}

// Peers by the algorithm's command-line name: (peer name, implementation):
// every library of tests/Oracles.h, and the libraries measured for speed only.
std::multimap<std::string, std::pair<std::string, Peer>> Peers() {
  // librhash's own code: by default it hands some digests (SHA-2 among them) to
  // OpenSSL at run time, which would make it a second OpenSSL peer.
  rhash_set_openssl_mask(0);
  rhash_library_init();
  std::multimap<std::string, std::pair<std::string, Peer>> peers;
  for (const auto& row : testing_hashes::kOracleRows) {
    std::shared_ptr<testing_hashes::Oracle> oracle = row.make();
    if (oracle) {
      peers.emplace(std::string(row.digest),
                    std::pair(std::string(row.library), FromOracle(oracle)));
    }
  }
  // haval: no C library here has HAVAL-256/5 (mhash's is three-pass);
  // bench/haval_php.php times PHP's hash('haval256,5') on the same 16 MiB.
  const std::pair<std::string, std::pair<std::string, Peer>> speedOnly[] = {
      {"md4", {"librhash", Rhash(RHASH_MD4)}},
      {"md5", {"librhash", Rhash(RHASH_MD5)}},
      {"ripemd128", {"cryptopp", CryptoPp<CryptoPP::RIPEMD128>()}},  // librhash lacks it
      {"ripemd160", {"librhash", Rhash(RHASH_RIPEMD160)}},
      {"sha1", {"librhash", Rhash(RHASH_SHA1)}},
      {"sha256", {"librhash", Rhash(RHASH_SHA256)}},
      {"sha384", {"rhash", Rhash(RHASH_SHA384)}},
      {"sha384", {"nettle", Nettle<sha384_ctx, sha384_init, sha384_update, sha384_digest, 48>()}},
      {"sha512", {"rhash", Rhash(RHASH_SHA512)}},
      {"sha512", {"nettle", Nettle<sha512_ctx, sha512_init, sha512_update, sha512_digest, 64>()}},
      // The same compression in each; mhash prints the digest words reversed.
      {"tiger", {"rhash", Rhash(RHASH_TIGER)}},
      {"tiger", {"mhash", Mhash(MHASH_TIGER192)}},
      {"tiger", {"cryptopp", CryptoPp<CryptoPP::Tiger>()}},
      {"gost94", {"librhash", Rhash(RHASH_GOST94)}},
      {"gost94-cryptopro", {"librhash", Rhash(RHASH_GOST94_CRYPTOPRO)}},
      {"streebog256", {"librhash", Rhash(RHASH_GOST12_256)}},
      {"streebog512", {"librhash", Rhash(RHASH_GOST12_512)}},
  };
  for (const auto& peer : speedOnly) peers.insert(peer);
  return peers;
}

const std::vector<std::uint8_t>& Data() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> bytes(16 << 20);
    std::uint32_t x = 1;
    for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
    return bytes;
  }();
  return data;
}

void Run(benchmark::State& state, const Peer& hash) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::uint8_t out[64];
  for (auto _ : state) {
    hash(Data().data(), size, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Every algorithm's contenders: ours on the chosen compression, ours on the
// portable one, then the peers.
const bench::Contenders& All() {
  static const bench::Contenders all = [] {
    const auto peers = Peers();
    bench::Contenders list;
    for (const auto& algorithm : hashes::DisplayOrder()) {
      const std::string name(algorithm.name);
      auto owned = std::make_shared<hashes::OwnedHash>(algorithm.create());
      Peer ours = [owned](const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
        owned->ref.Init();
        owned->ref.Update(data, static_cast<std::uint32_t>(size));
        owned->ref.Final(out);
      };
      // The same object on the portable compression, whatever the CPU has.
      Peer portable = [owned, paths = algorithm.choice](const std::uint8_t* data, std::size_t size,
                                                        std::uint8_t* out) {
        paths->Use(0);
        owned->ref.Init();
        owned->ref.Update(data, static_cast<std::uint32_t>(size));
        owned->ref.Final(out);
        paths->UseStartUpChoice();
      };
      std::vector<std::pair<std::string, Peer>> runs = {{"ours", ours},
                                                        {"ours-portable", portable}};
      for (auto [it, end] = peers.equal_range(name); it != end; ++it) runs.push_back(it->second);
      auto& contenders = list.emplace_back(name, std::vector<bench::Contender>{}).second;
      for (const auto& [who, peer] : runs) {
        contenders.push_back({who, [peer] {
                                std::uint8_t out[64];
                                peer(Data().data(), Data().size(), out);
                                benchmark::DoNotOptimize(out);
                              }});
        benchmark::RegisterBenchmark((name + "/" + who).c_str(), Run, peer)
            ->Arg(64)
            ->Arg(4096)
            ->Arg(16 << 20);
      }
    }
    return list;
  }();
  return all;
}

}  // namespace

// `hash_bench --serve`: the interleaved mode (Interleaved.h) on the 16 MiB message.
int main(int argc, char** argv) {
  const auto& all = All();
  if (argc > 1 && std::string(argv[1]) == "--serve") return bench::Serve(all);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
