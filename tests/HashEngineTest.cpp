// The behaviour every digest type shares through the engine: buffering and
// splits, the bit counter, what Final writes, wiping, and the object's lifecycle.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HashTypes.h"

namespace {

// The engine refuses traits that break its rules, at compile time.
struct GoodTraits {
  using Fields = hashes::FlagFirstFields<std::uint32_t, std::uint32_t, 8, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr hashes::ByteOrder kByteOrder = hashes::ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 32;
  static constexpr std::uint32_t kInitialState[8] = {};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};
static_assert(hashes::HashTraits<GoodTraits>);
struct DigestNotWholeWords : GoodTraits {
  static constexpr std::size_t kDigestSize = 30;
};
struct DigestLongerThanState : GoodTraits {
  static constexpr std::size_t kDigestSize = 36;
};
struct ShortInitialState : GoodTraits {
  static constexpr std::uint32_t kInitialState[5] = {};
};
struct CompressOfOtherWords : GoodTraits {
  static void Compress(std::uint64_t* state, const std::uint8_t* block);
};
static_assert(!hashes::HashTraits<DigestNotWholeWords>);
static_assert(!hashes::HashTraits<DigestLongerThanState>);
static_assert(!hashes::HashTraits<ShortInitialState>);
static_assert(!hashes::HashTraits<CompressOfOtherWords>);

template <class Case>
class HashEngine : public ::testing::Test {
 protected:
  using Hash = typename Case::Type;
  static constexpr std::size_t B = Hash::kBlockSize;
  static constexpr std::size_t D = Hash::kDigestSize;

  static std::vector<std::uint8_t> Message(std::size_t size, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
  }

  static std::array<std::uint8_t, D> OneShot(const std::vector<std::uint8_t>& message) {
    auto hash = Case::New();
    hash->Init();
    hash->Update(message.data(), static_cast<std::uint32_t>(message.size()));
    std::array<std::uint8_t, D> digest;
    hash->Final(digest.data());
    return digest;
  }

  // True when every byte of the object's own fields is zero.
  static bool AllFieldsZero(const Hash& hash) {
    using Own = typename Hash::Fields;
    const auto* p = reinterpret_cast<const std::uint8_t*>(static_cast<const Own*>(&hash));
    return std::all_of(p, p + sizeof(Own), [](std::uint8_t b) { return b == 0; });
  }
};

TYPED_TEST_SUITE(HashEngine, testing_hashes::AllHashCases);

TYPED_TEST(HashEngine, PiecesOfAnySizeGiveTheSameDigest) {
  using T = TestFixture;
  std::mt19937 rng(99);
  auto hash = TypeParam::New();
  for (std::size_t size = 0; size <= 3 * T::B + 1; ++size) {
    const auto message = T::Message(size, static_cast<unsigned>(size));
    const auto expected = T::OneShot(message);
    for (int pass = 0; pass < 3; ++pass) {
      hash->Init();
      std::size_t offset = 0;
      while (offset < size) {
        // pass 0: byte by byte; otherwise random pieces, empty ones included
        const std::size_t piece =
            pass == 0 ? 1 : std::min<std::size_t>(size - offset, rng() % (T::B + 9));
        hash->Update(message.data() + offset, static_cast<std::uint32_t>(piece));
        if (pass == 2) hash->Update(message.data(), 0);
        offset += piece;
      }
      std::array<std::uint8_t, T::D> digest;
      hash->Final(digest.data());
      ASSERT_EQ(digest, expected) << "size " << size << " pass " << pass;
    }
  }
}

TYPED_TEST(HashEngine, UpdateStrTakesTheStringsBytes) {
  using T = TestFixture;
  const std::string text("Any 8-bit text \xD2\xE5\xF1\xF2\0 with a zero", 29);
  auto hash = TypeParam::New();
  hash->Init();
  hash->UpdateStr(text);
  hash->UpdateStr("");
  std::array<std::uint8_t, T::D> digest;
  hash->Final(digest.data());
  EXPECT_EQ(digest, T::OneShot(std::vector<std::uint8_t>(text.begin(), text.end())));
}

TYPED_TEST(HashEngine, FinalWritesExactlyTheDigestAndWipesEverything) {
  using T = TestFixture;
  // The sponge and BLAKE2 have no length field: their edges are the block's.
  constexpr std::size_t kEdge = [] {
    if constexpr (requires { T::Hash::kLengthAt; })
      return T::Hash::kLengthAt;
    else
      return T::B - 2;
  }();
  for (std::size_t size : {std::size_t{0}, kEdge - 1, kEdge, T::B - 1, T::B, T::B + 1, 2 * T::B}) {
    auto hash = TypeParam::New();
    hash->Init();
    const auto message = T::Message(size);
    hash->Update(message.data(), static_cast<std::uint32_t>(size));
    std::array<std::uint8_t, T::D + 32> out;
    out.fill(0xA5);
    hash->Final(out.data() + 16);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(out[i], 0xA5) << "before, size " << size;
      EXPECT_EQ(out[16 + T::D + i], 0xA5) << "after, size " << size;
    }
    EXPECT_TRUE(std::equal(out.begin() + 16, out.begin() + 16 + T::D, T::OneShot(message).begin()));
    EXPECT_FALSE(hash->initialized);
    EXPECT_TRUE(T::AllFieldsZero(*hash)) << "size " << size;
  }
}

TYPED_TEST(HashEngine, BurnWipesAnActiveObject) {
  using T = TestFixture;
  auto hash = TypeParam::New();
  EXPECT_TRUE(T::AllFieldsZero(*hash));  // a new object is all zero
  hash->Init();
  const auto message = T::Message(T::B + 5);
  hash->Update(message.data(), static_cast<std::uint32_t>(message.size()));
  EXPECT_TRUE(hash->initialized);
  EXPECT_EQ(hash->bufferIndex, 5u);
  hash->Burn();
  EXPECT_TRUE(T::AllFieldsZero(*hash));
}

TYPED_TEST(HashEngine, InitDiscardsWhatCameBefore) {
  using T = TestFixture;
  const auto junk = T::Message(T::B + 3, 1);
  const auto message = T::Message(40, 2);
  auto hash = TypeParam::New();
  hash->Update(junk.data(), static_cast<std::uint32_t>(junk.size()));  // before any Init
  hash->Init();
  hash->Update(junk.data(), static_cast<std::uint32_t>(junk.size()));  // a message cut short
  hash->Init();
  hash->Update(message.data(), static_cast<std::uint32_t>(message.size()));
  std::array<std::uint8_t, T::D> digest;
  hash->Final(digest.data());
  EXPECT_EQ(digest, T::OneShot(message));
}

// The Merkle-Damgard rows alone: their buffer and bit counter.
template <class Case>
class MdEngine : public HashEngine<Case> {};
TYPED_TEST_SUITE(MdEngine, testing_hashes::EngineHashCases);

TYPED_TEST(MdEngine, AFullBlockIsCompressedAtOnce) {
  using T = TestFixture;
  auto hash = TypeParam::New();
  hash->Init();
  const auto message = T::Message(T::B);
  hash->Update(message.data(), static_cast<std::uint32_t>(T::B));
  EXPECT_EQ(hash->bufferIndex, 0u);
  EXPECT_TRUE(std::all_of(std::begin(hash->buffer), std::end(hash->buffer),
                          [](std::uint8_t b) { return b == 0; }));
}

// The count is the message length in bits at the counter's full width: its low
// half carries into the high half.
TYPED_TEST(MdEngine, BitCountCarriesIntoTheHighHalf) {
  auto hash = TypeParam::New();
  hash->Init();
  const std::uint8_t bytes[3] = {1, 2, 3};
  if constexpr (requires { hash->bitCount; }) {
    hash->bitCount = std::numeric_limits<std::uint64_t>::max() - 7;
    hash->Update(bytes, 3);
    EXPECT_EQ(hash->bitCount, 16u);  // wraps modulo 2^64
  } else {
    using Half = std::remove_cvref_t<decltype(hash->bitCountLo)>;
    hash->bitCountLo = std::numeric_limits<Half>::max() - 7;
    hash->Update(bytes, 3);
    EXPECT_EQ(hash->bitCountLo, Half{16});
    EXPECT_EQ(hash->bitCountHi, Half{1});
    hash->bitCountHi = std::numeric_limits<Half>::max();
    hash->bitCountLo = std::numeric_limits<Half>::max() - 7;
    hash->Update(bytes, 1);
    EXPECT_EQ(hash->bitCountHi, Half{0});  // the whole count wraps
    EXPECT_EQ(hash->bitCountLo, Half{0});
  }
}

// Releasing an object in the middle of a message wipes it before the memory goes.
TYPED_TEST(HashEngine, ReleasingAnActiveObjectBurnsIt) {
  using T = TestFixture;
  using H = typename T::Hash;
  alignas(H) std::uint8_t storage[sizeof(H)];
  auto* hash = new (storage) H();
  hash->Init();
  const auto message = T::Message(T::B / 2);
  hash->Update(message.data(), static_cast<std::uint32_t>(message.size()));
  const auto* fields = static_cast<const typename H::Fields*>(hash);
  const auto offset = reinterpret_cast<const std::uint8_t*>(fields) - storage;
  hash->~H();
  EXPECT_TRUE(std::all_of(storage + offset, storage + offset + sizeof(typename H::Fields),
                          [](std::uint8_t b) { return b == 0; }));
}

// Every compression of the algorithm that this machine can run gives what the
// portable one gives, block after block.
TYPED_TEST(HashEngine, EveryCompressionAgreesWithThePortableOne) {
  using T = TestFixture;
  using Word = typename T::Hash::Fields::StateWord;
  constexpr std::size_t kWords = T::Hash::Fields::kStateWords;
  // The row's choice is the one its type's objects run.
  ASSERT_EQ(hashes::AlgorithmOf<typename T::Hash>().choice, &T::Hash::choice);
  const auto compressions = T::Hash::choice.List();
  ASSERT_FALSE(compressions.empty());
  EXPECT_EQ(compressions[0].name, "portable");
  const auto blocks = T::Message(8 * T::B, 5);
  auto initial = TypeParam::New();
  initial->Init();
  for (const auto& compression : compressions) {
    if (!compression.available()) continue;
    SCOPED_TRACE(std::string(compression.name));
    // As the object's state is: hash objects start on a cache line (HashEngine.h).
    alignas(64) Word expected[kWords];
    alignas(64) Word state[kWords];
    std::copy(std::begin(initial->state), std::end(initial->state), expected);
    std::copy(std::begin(initial->state), std::end(initial->state), state);
    for (std::size_t offset = 0; offset < blocks.size(); offset += T::B) {
      compressions[0].compress(expected, blocks.data() + offset);
      compression.compress(state, blocks.data() + offset);
      ASSERT_TRUE(std::equal(std::begin(state), std::end(state), std::begin(expected)))
          << "block " << offset / T::B;
    }
  }
}

}  // namespace
