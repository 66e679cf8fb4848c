// BLAKE3 beyond its known answers (blake3.vec, HashKatTest.cpp): every SIMD
// path against the portable one across chunk and subtree boundaries, the tree
// spread over a worker pool against one thread, the object's wiping, and the
// b3sum program as an independent implementation over random lengths.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunProcess.h"
#include "hashes/BLAKE3.h"
#include "hashes/DigestSet.h"
#include "road/DigestRoad.h"
#include "road/WideAbsorb.h"
#include "road/WorkerPool.h"

namespace {

using hashes::Blake3Hash;
using Bytes = std::vector<std::uint8_t>;

Bytes Random(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

const std::uint8_t kKey[32] = {'w', 'h', 'a', 't', 's', ' ', 't', 'h', 'e', ' ', 'E',
                               'l', 'v', 'i', 's', 'h', ' ', 'w', 'o', 'r', 'd', ' ',
                               'f', 'o', 'r', ' ', 'f', 'r', 'i', 'e', 'n', 'd'};

// How a message reaches the object.
enum class Feed { kWhole, kPieces, kWide };

std::string Hex(const Bytes& message, bool keyed, Feed feed = Feed::kWhole,
                const hashes::Fanout* fanout = nullptr, unsigned seed = 1) {
  auto hash = hashes::NewBlake3Hash();
  if (keyed)
    hash->InitKeyed(kKey);
  else
    hash->Init();
  std::mt19937 rng(seed);
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t piece = message.size() - at;
    if (feed != Feed::kWhole) piece = std::min<std::size_t>(piece, rng() % 5000);
    if (feed == Feed::kWide)
      hash->UpdateWide(message.data() + at, piece, *fanout);
    else
      hash->Update(message.data() + at, static_cast<std::uint32_t>(piece));
    at += piece;
  }
  std::uint8_t digest[32];
  hash->Final(digest);
  return hashes::DigestToHex(digest, sizeof digest);
}

// Sends BLAKE3 through path `i` for the scope.
class Path {
 public:
  explicit Path(std::size_t i) : used_(Blake3Hash::choice.Use(i)) {}
  ~Path() { Blake3Hash::choice.UseStartUpChoice(); }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  bool Used() const { return used_; }

 private:
  bool used_;
};

// Lengths about every chunk boundary up to 70 chunks (subtrees of 1 to 64
// chunks, lanes full and part-filled), and a few odd ones.
std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> sizes = {0, 1, 63, 64, 65, 127, 128, 129, 1000};
  for (std::size_t chunks = 1; chunks <= 70; ++chunks) {
    for (std::size_t size : {chunks * 1024 - 1, chunks * 1024, chunks * 1024 + 1}) {
      sizes.push_back(size);
    }
  }
  sizes.push_back(1 << 20);
  sizes.push_back((1 << 20) + 4097);
  return sizes;
}

TEST(Blake3Paths, EveryPathGivesWhatThePortableOneGives) {
  const Bytes message = Random((1 << 20) + 5000, 3);
  const auto sizes = Lengths();
  std::vector<std::string> expected[2];
  {
    Path portable(0);
    for (const bool keyed : {false, true}) {
      for (const std::size_t size : sizes) {
        expected[keyed].push_back(Hex(Bytes(message.begin(), message.begin() + size), keyed));
      }
    }
  }
  for (std::size_t i = 1; i < Blake3Hash::choice.Count(); ++i) {
    Path path(i);
    if (!path.Used()) continue;
    SCOPED_TRACE(std::string(Blake3Hash::choice.Name(i)));
    for (const bool keyed : {false, true}) {
      for (std::size_t k = 0; k < sizes.size(); ++k) {
        const Bytes part(message.begin(), message.begin() + sizes[k]);
        ASSERT_EQ(Hex(part, keyed), expected[keyed][k])
            << "size " << sizes[k] << " keyed " << keyed;
        ASSERT_EQ(Hex(part, keyed, Feed::kPieces, nullptr, static_cast<unsigned>(k)),
                  expected[keyed][k])
            << "in pieces, size " << sizes[k] << " keyed " << keyed;
      }
    }
  }
}

// Subtrees on the pool's threads, merged in order: the digest of one thread,
// whatever the pieces, from any chunk counter, on every path.
TEST(Blake3Wide, ThreadsGiveWhatOneThreadGives) {
  road::WorkerPool pool(4);
  const road::PoolFanout fanout(pool);
  const hashes::SerialFanout serial;
  const Bytes message = Random(3 * (1 << 20) + 12345, 5);
  for (std::size_t i = 0; i < Blake3Hash::choice.Count(); ++i) {
    Path path(i);
    if (!path.Used()) continue;
    SCOPED_TRACE(std::string(Blake3Hash::choice.Name(i)));
    for (const bool keyed : {false, true}) {
      const std::string one = Hex(message, keyed);
      auto hash = hashes::NewBlake3Hash();
      // Whole, then in pieces that start the wide runs at odd chunk counters.
      for (const unsigned seed : {0u, 1u, 2u}) {
        if (keyed)
          hash->InitKeyed(kKey);
        else
          hash->Init();
        std::mt19937 rng(seed);
        for (std::size_t at = 0; at < message.size();) {
          std::size_t piece = message.size() - at;
          if (seed > 0) piece = std::min<std::size_t>(piece, rng() % (700 * 1024) + 1);
          const hashes::Fanout& through =
              seed == 2 ? static_cast<const hashes::Fanout&>(serial) : fanout;
          hash->UpdateWide(message.data() + at, piece, through);
          at += piece;
        }
        std::uint8_t digest[32];
        hash->Final(digest);
        EXPECT_EQ(hashes::DigestToHex(digest, 32), one) << "seed " << seed << " keyed " << keyed;
      }
    }
  }
}

bool FieldsZero(const Blake3Hash& hash) {
  const auto* p =
      reinterpret_cast<const std::uint8_t*>(static_cast<const hashes::Blake3Fields*>(&hash));
  return std::all_of(p, p + sizeof(hashes::Blake3Fields), [](std::uint8_t b) { return b == 0; });
}

// Final writes 32 bytes and no more, and leaves nothing of the message, the
// stack or the key; Burn and a release in the middle of a message the same.
TEST(Blake3Object, FinalBurnAndReleaseWipeEverything) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{64}, std::size_t{1025}, std::size_t{5 * 1024 + 7}}) {
    const Bytes message = Random(size, 9);
    for (const bool keyed : {false, true}) {
      auto hash = hashes::NewBlake3Hash();
      EXPECT_TRUE(FieldsZero(*hash));
      keyed ? hash->InitKeyed(kKey) : hash->Init();
      hash->Update(message.data(), static_cast<std::uint32_t>(size));
      std::uint8_t out[32 + 32];
      std::fill(std::begin(out), std::end(out), 0xA5);
      hash->Final(out + 16);
      EXPECT_TRUE(std::all_of(out, out + 16, [](std::uint8_t b) { return b == 0xA5; }));
      EXPECT_TRUE(std::all_of(out + 48, out + 64, [](std::uint8_t b) { return b == 0xA5; }));
      EXPECT_EQ(hashes::DigestToHex(out + 16, 32), Hex(message, keyed));
      EXPECT_TRUE(FieldsZero(*hash)) << "size " << size;

      keyed ? hash->InitKeyed(kKey) : hash->Init();
      hash->Update(message.data(), static_cast<std::uint32_t>(size));
      hash->Burn();
      EXPECT_TRUE(FieldsZero(*hash));
    }
  }
  alignas(Blake3Hash) std::uint8_t storage[sizeof(Blake3Hash)];
  auto* hash = new (storage) Blake3Hash();
  hash->InitKeyed(kKey);
  const Bytes message = Random(3000, 4);
  hash->Update(message.data(), 3000);
  const auto* fields = static_cast<const hashes::Blake3Fields*>(hash);
  const auto offset = reinterpret_cast<const std::uint8_t*>(fields) - storage;
  hash->~Blake3Hash();
  EXPECT_TRUE(std::all_of(storage + offset, storage + offset + sizeof(hashes::Blake3Fields),
                          [](std::uint8_t b) { return b == 0; }));
}

// The keyed mode through the family's handle, as digestsum's key file uses it.
TEST(Blake3Object, TheRowOffersTheKeyedMode) {
  const auto* row = hashes::FindAlgorithm("blake3");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->keySize, 32u);
  EXPECT_TRUE(row->extra);
  auto owned = row->create();
  ASSERT_TRUE(owned.ref.HasKeyedMode());
  EXPECT_TRUE(owned.ref.Wide());
  owned.ref.InitKeyed(kKey);
  owned.ref.UpdateStr("abc");
  std::uint8_t digest[32];
  owned.ref.Final(digest);
  EXPECT_EQ(hashes::DigestToHex(digest, 32), Hex(Bytes{'a', 'b', 'c'}, true));
  // The others have none.
  EXPECT_FALSE(hashes::FindAlgorithm("sha256")->create().ref.HasKeyedMode());
}

// A regular file in memory that reads by position, with its faults.
class PositionalSource final : public platform::ByteSource {
 public:
  explicit PositionalSource(Bytes data) : data_(std::move(data)) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    error.clear();
    const std::size_t n = std::min(size, data_.size() - at_);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer);
    at_ += n;
    return n;
  }
  void Close(std::error_code& error) override { error.clear(); }
  std::optional<platform::FileStamp> Stamp(std::error_code& error) override {
    error.clear();
    return platform::FileStamp{data_.size() - grownBy, stampChanges && stamps_++ > 0 ? 2 : 1};
  }
  bool ReadsAt() const override { return true; }
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size,
                     std::error_code& error) override {
    error.clear();
    if (offset + size > failAt) {
      error = std::make_error_code(std::errc::io_error);
      return 0;
    }
    const std::size_t end = std::min<std::size_t>(data_.size() - shrunkBy, offset + size);
    if (offset >= end) return 0;
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(offset),
              data_.begin() + static_cast<std::ptrdiff_t>(end), buffer);
    return end - offset;
  }

  std::uint64_t failAt = UINT64_MAX;  // a read that reaches this far fails
  std::size_t shrunkBy = 0;           // reads end this much before the stamp's size
  std::size_t grownBy = 0;            // the stamp says this much less than there is
  bool stampChanges = false;          // the second look at the stamp differs

 private:
  Bytes data_;
  std::size_t at_ = 0;
  int stamps_ = 0;
};

// A big file with BLAKE3 alone: its pieces read by position and hashed on the
// pool's threads, the digest the same as one thread's; every fault of the file
// ends the road with its cause and no digest.
TEST(Blake3WideRoad, ABigFileReadByPositionGivesTheDigestOrTheFault) {
  road::WorkerPool pool(4);
  const Bytes message = Random(road::kWideFileBytes + 3 * (1 << 20) + 777, 21);
  const std::string expected = Hex(message, false);
  auto owned = hashes::FindAlgorithm("blake3")->create();
  const hashes::HashRef refs[] = {owned.ref};
  struct Case {
    const char* what;
    std::function<void(PositionalSource&)> fault;
    std::error_code cause;
  };
  const Case cases[] = {
      {"sound", [](PositionalSource&) {}, {}},
      {"read error", [](PositionalSource& s) { s.failAt = 5 << 20; },
       std::make_error_code(std::errc::io_error)},
      {"shrunk", [](PositionalSource& s) { s.shrunkBy = 3000; }, road::RoadError::kFileChanged},
      {"grown", [](PositionalSource& s) { s.grownBy = 1; }, road::RoadError::kFileChanged},
      {"stamp changed", [](PositionalSource& s) { s.stampChanges = true; },
       road::RoadError::kFileChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PositionalSource source(message);
    c.fault(source);
    std::vector<hashes::Digest> digests;
    std::uint64_t lastDone = 0;
    road::RoadOptions options;
    options.pool = &pool;
    options.progress = [&](const road::RoadProgress& p) { lastDone = p.done; };
    const auto error = road::DigestOnRoad(source, refs, digests, options);
    EXPECT_EQ(error, c.cause) << error.message();
    if (!c.cause) {
      ASSERT_EQ(digests.size(), 1u);
      EXPECT_EQ(hashes::DigestToHex(digests[0]), expected);
      EXPECT_EQ(lastDone, message.size());
    } else {
      EXPECT_TRUE(digests.empty());
    }
  }
  std::stop_source stop;
  stop.request_stop();
  PositionalSource source(message);
  std::vector<hashes::Digest> digests;
  road::RoadOptions options;
  options.pool = &pool;
  EXPECT_EQ(road::DigestOnRoad(source, refs, digests, options, stop.get_token()),
            road::RoadError::kStopped);
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(at, colon - at)) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    at = colon + 1;
  }
  return {};
}

// b3sum (the BLAKE3 team's program, Debian's package) on random lengths, plain
// on its standard input and keyed with the key on its standard input.
TEST(Blake3Differential, AgreesWithB3sum) {
  const std::string b3sum = FindProgram("b3sum");
  if (b3sum.empty()) GTEST_SKIP() << "b3sum is not installed (scripts/install-deps.sh)";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("blake3-test-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "message").string();
  std::mt19937 rng(77);
  for (int round = 0; round < 24; ++round) {
    const std::size_t size = round < 4 ? round * 1024 : rng() % (round < 20 ? 70000 : 3000000);
    const Bytes message = Random(size, static_cast<unsigned>(round));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(size));
    const auto plain = testing_process::Run(b3sum, {"--no-names", file});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto keyed = testing_process::Run(b3sum, {"--no-names", "--keyed", file},
                                            std::string(std::begin(kKey), std::end(kKey)));
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    auto lower = [](std::string hex) {
      for (auto& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return hex;
    };
    EXPECT_EQ(lower(Hex(message, false, Feed::kPieces)) + "\n", plain.out) << "size " << size;
    EXPECT_EQ(lower(Hex(message, true)) + "\n", keyed.out) << "size " << size;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
