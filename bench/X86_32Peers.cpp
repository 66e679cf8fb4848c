// The 32-bit x86 compressions against the 32-bit builds of OpenSSL and
// libgcrypt that Debian ships for i386 (wine pulls them in), in one process,
// interleaved (ours, peer, ours, peer, ...), medians of per-round ratios.
// Built and run by bench/x86-32.sh; Debian has no i386 development packages
// here, so the peers' few entry points are declared by hand.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "hashes/RMD160.h"
#include "hashes/SHA512.h"
#include "hashes/TIGER.h"

extern "C" {
const void* EVP_sha512();
int EVP_Digest(const void* data, std::size_t count, unsigned char* md, unsigned int* size,
               const void* type, void* engine);
const char* gcry_check_version(const char* required);
void gcry_md_hash_buffer(int algorithm, void* digest, const void* buffer, std::size_t length);
}

namespace {

constexpr int kGcrySha512 = 10, kGcryRmd160 = 3, kGcryTiger1 = 306;

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Hash>
std::function<void()> Ours(const std::vector<std::uint8_t>& data) {
  return [&data] {
    Hash hash;
    hash.Init();
    hash.Update(data.data(), static_cast<std::uint32_t>(data.size()));
    std::uint8_t digest[64];
    hash.Final(digest);
  };
}

void Row(const char* name, const char* peer, const std::function<void()>& ours,
         const std::function<void()>& theirs, std::size_t bytes) {
  std::vector<double> ratios, ns;
  for (int round = 0; round < 9; ++round) {
    const double a = Seconds(ours), b = Seconds(theirs);
    ratios.push_back(a / b);
    ns.push_back(a * 1e9 / static_cast<double>(bytes));
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(ns.begin(), ns.end());
  std::printf("| %s | %s | %.2f | %.2f |\n", name, peer, ns[4], ratios[4]);
}

}  // namespace

int main() {
  gcry_check_version(nullptr);
  const std::vector<std::uint8_t> data(16 << 20, 0x5A);
  unsigned char md[64];
  unsigned int size = 0;
  std::printf("| digest, 32-bit | peer | ours [ns/B] | ours / peer |\n|:---|:---|---:|---:|\n");
  Row(
      "SHA-512", "OpenSSL", Ours<hashes::Sha512Hash>(data),
      [&] { EVP_Digest(data.data(), data.size(), md, &size, EVP_sha512(), nullptr); }, data.size());
  Row(
      "SHA-512", "libgcrypt", Ours<hashes::Sha512Hash>(data),
      [&] { gcry_md_hash_buffer(kGcrySha512, md, data.data(), data.size()); }, data.size());
  Row(
      "RIPEMD-160", "libgcrypt", Ours<hashes::Ripemd160Hash>(data),
      [&] { gcry_md_hash_buffer(kGcryRmd160, md, data.data(), data.size()); }, data.size());
  Row(
      "Tiger", "libgcrypt", Ours<hashes::TigerHash>(data),
      [&] { gcry_md_hash_buffer(kGcryTiger1, md, data.data(), data.size()); }, data.size());
}
