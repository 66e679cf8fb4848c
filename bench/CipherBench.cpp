// GOST 28147-89 in OFB mode and RC4: ours next to libgcrypt and Crypto++ (GOST),
// libgcrypt, OpenSSL and LibTomCrypt (RC4) in the same run, over 16 MiB in
// place, keyed afresh for every pass as Cloakpad does.
#include <benchmark/benchmark.h>
#include <crypto++/gost.h>
#include <crypto++/modes.h>
#include <gcrypt.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <tomcrypt.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Interleaved.h"
#include "ciphers/BlockCipher.h"

namespace {

constexpr std::size_t kSize = std::size_t{16} << 20;
constexpr char kGostTestSboxOid[] = "1.2.643.2.2.30.0";

std::vector<std::uint8_t> Data() {
  std::vector<std::uint8_t> data(kSize);
  std::uint32_t x = 1;
  for (auto& b : data) b = static_cast<std::uint8_t>((x = x * 1664525 + 1013904223) >> 24);
  return data;
}

const std::uint8_t kKey[32] = {0x43, 0x71, 0xBD, 0x89, 0x56, 0xA4, 0x27, 0x55, 0x25, 0x1D, 0xBC,
                               0xCC, 0xC0, 0x79, 0x22, 0x6F, 0x36, 0x1F, 0xA6, 0x94, 0x9C, 0x59,
                               0x8C, 0x2C, 0xC6, 0xCC, 0xD2, 0x35, 0x52, 0xBC, 0xA9, 0xA1};
const std::uint8_t kIv[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Each contender is made once with its own copy of the message and keys
// itself afresh in every pass.
using Pass = std::function<void()>;

Pass GostOfbOurs() {
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  std::shared_ptr<ciphers::GostCipher> gost = ciphers::NewGostCipher();
  return [data, gost] {
    gost->InitKey(kKey, 256);
    gost->EncryptOFB(data->data(), data->data(), static_cast<std::uint32_t>(data->size()));
    benchmark::DoNotOptimize(data->data());
  };
}

Pass GostOfbLibgcrypt() {
  gcry_check_version(nullptr);
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  gcry_cipher_hd_t h;
  gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_OFB, 0);
  gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char*>(kGostTestSboxOid), 0);
  return [data, h] {
    gcry_cipher_setkey(h, kKey, 32);
    gcry_cipher_setiv(h, kIv, 8);
    gcry_cipher_encrypt(h, data->data(), data->size(), nullptr, 0);
    benchmark::DoNotOptimize(data->data());
  };
}

// Crypto++'s GOST (its S-boxes are the test set's, as ours are) in its OFB mode.
Pass GostOfbCryptopp() {
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  auto ofb = std::make_shared<CryptoPP::OFB_Mode<CryptoPP::GOST>::Encryption>();
  return [data, ofb] {
    ofb->SetKeyWithIV(kKey, 32, kIv, 8);
    ofb->ProcessData(data->data(), data->data(), data->size());
    benchmark::DoNotOptimize(data->data());
  };
}

Pass Rc4Ours() {
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  std::shared_ptr<ciphers::Rc4Cipher> rc4 = ciphers::NewRc4Cipher();
  return [data, rc4] {
    static_cast<void>(rc4->InitKey(kKey, 256));  // a key of 32 bytes is never refused
    rc4->Encrypt(data->data(), data->data(), static_cast<std::uint32_t>(data->size()));
    benchmark::DoNotOptimize(data->data());
  };
}

// The streaming form as cloakcrypt runs it: pieces of 64 KiB, indices carried on.
Pass Rc4StreamOurs() {
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  std::shared_ptr<ciphers::Rc4StreamCipher> rc4 = ciphers::NewRc4StreamCipher();
  return [data, rc4] {
    constexpr std::size_t kPiece = 64 * 1024;
    static_cast<void>(rc4->InitKey(kKey, 256));  // a key of 32 bytes is never refused
    for (std::size_t p = 0; p < data->size(); p += kPiece) {
      const std::size_t n = std::min(kPiece, data->size() - p);
      rc4->Encrypt(data->data() + p, data->data() + p, static_cast<std::uint32_t>(n));
    }
    benchmark::DoNotOptimize(data->data());
  };
}

Pass Rc4Libgcrypt() {
  gcry_check_version(nullptr);
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  gcry_cipher_hd_t h;
  gcry_cipher_open(&h, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0);
  return [data, h] {
    gcry_cipher_setkey(h, kKey, 32);
    gcry_cipher_encrypt(h, data->data(), data->size(), nullptr, 0);
    benchmark::DoNotOptimize(data->data());
  };
}

// OpenSSL 3 keeps RC4 in its legacy provider.
Pass Rc4Openssl() {
  OSSL_PROVIDER_load(nullptr, "default");
  OSSL_PROVIDER_load(nullptr, "legacy");
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  return [data, rc4, ctx] {
    EVP_EncryptInit_ex2(ctx, rc4, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, 32);
    EVP_EncryptInit_ex2(ctx, nullptr, kKey, nullptr, nullptr);
    int written = 0;
    EVP_EncryptUpdate(ctx, data->data(), &written, data->data(), static_cast<int>(data->size()));
    benchmark::DoNotOptimize(data->data());
  };
}

Pass Rc4Tomcrypt() {
  auto data = std::make_shared<std::vector<std::uint8_t>>(Data());
  auto rc4 = std::make_shared<rc4_state>();
  return [data, rc4] {
    rc4_stream_setup(rc4.get(), kKey, 32);
    rc4_stream_crypt(rc4.get(), data->data(), data->size(), data->data());
    benchmark::DoNotOptimize(data->data());
  };
}

// Named "algorithm/implementation" as the hash benchmarks are (bench/table.py).
const bench::Contenders& All() {
  static const bench::Contenders all = {
      {"gost-ofb",
       {{"ours", GostOfbOurs()}, {"gcrypt", GostOfbLibgcrypt()}, {"cryptopp", GostOfbCryptopp()}}},
      {"rc4",
       {{"ours", Rc4Ours()},
        {"ours-stream", Rc4StreamOurs()},
        {"gcrypt", Rc4Libgcrypt()},
        {"openssl", Rc4Openssl()},
        {"tomcrypt", Rc4Tomcrypt()}}},
  };
  return all;
}

void Run(benchmark::State& state, const Pass& pass) {
  for (auto _ : state) pass();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

}  // namespace

// `cipher_bench --serve`: the interleaved mode (Interleaved.h).
int main(int argc, char** argv) {
  const auto& all = All();
  if (argc > 1 && std::string(argv[1]) == "--serve") return bench::Serve(all);
  for (const auto& [algorithm, contenders] : all) {
    for (const auto& [who, pass] : contenders) {
      benchmark::RegisterBenchmark((algorithm + "/" + who).c_str(), Run, pass)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
