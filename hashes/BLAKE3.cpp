// BLAKE3's compression (section 2.2 of the paper), its chunks and its tree
// (sections 2.3-2.6), portable code; the SIMD lanes are in hashes/x86/.
#include "hashes/BLAKE3.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes {
namespace blake3 {

// One aligned subtree of a run of whole chunks: its first chunk and its size.
struct Subtree {
  std::uint64_t counter;
  unsigned level;
  std::uint32_t cv[8];
};

namespace {

using std::rotr;

inline void G(std::uint32_t* v, int a, int b, int c, int d, std::uint32_t x, std::uint32_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 12);
  v[a] = v[a] + v[b] + y;
  v[d] = rotr(v[d] ^ v[a], 8);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 7);
}

void StoreWords(std::uint8_t* out, const std::uint32_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) platform::StoreLe32(out + 4 * i, words[i]);
}

void LoadWords(std::uint32_t* words, const std::uint8_t* in, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) words[i] = platform::LoadLe32(in + 4 * i);
}

// The chaining value of two children's, as a parent node: the key words as
// the input chaining value, the children as the block, counter 0.
void Parent(const std::uint32_t* key, std::uint32_t flags, const std::uint32_t* left,
            const std::uint32_t* right, std::uint32_t* out) {
  std::uint8_t block[kBlockLen];
  StoreWords(block, left, 8);
  StoreWords(block + 32, right, 8);
  Compress(key, block, 0, kBlockLen, flags | kParent, out);
  platform::SecureWipe(block);
}

// Subtrees of at most this many chunks go through the lanes as one job; larger
// ones are split in halves.
constexpr unsigned kDirectLevel = 6;

// The chaining value of the 2^level chunks at `data`, the first being chunk
// `counter` (a multiple of 2^level).
void SubtreeCv(HashManyFn lanes, const std::uint32_t* key, std::uint32_t flags,
               const std::uint8_t* data, unsigned level, std::uint64_t counter,
               std::uint32_t* out) {
  if (level > kDirectLevel) {
    std::uint32_t halves[2][8];
    const std::uint64_t half = std::uint64_t{1} << (level - 1);
    SubtreeCv(lanes, key, flags, data, level - 1, counter, halves[0]);
    SubtreeCv(lanes, key, flags, data + half * kChunkLen, level - 1, counter + half, halves[1]);
    Parent(key, flags, halves[0], halves[1], out);
    platform::SecureWipe(halves);
    return;
  }
  // The chunks' values, then each level of parents in place: parent i reads
  // bytes 64i to 64i + 63 before it writes 32i to 32i + 31.
  std::uint8_t cvs[(std::size_t{1} << kDirectLevel) * 32];
  std::size_t n = std::size_t{1} << level;
  lanes({data, kChunkLen, n, kBlocksPerChunk, key, counter, true, flags, kChunkStart, kChunkEnd,
         cvs});
  for (; n > 1; n /= 2)
    lanes({cvs, kBlockLen, n / 2, 1, key, 0, false, flags | kParent, 0, 0, cvs});
  LoadWords(out, cvs, 8);
  platform::SecureWipe(cvs);
}

// Subtrees of up to 2^kWideLevel chunks are the pieces handed out to threads:
// 64 KiB, a few microseconds of work each.
constexpr unsigned kWideLevel = 6;
// A run shorter than this goes on the caller's thread alone.
constexpr std::uint64_t kWideChunks = 256;

// Pieces read by position are this large at most (128 KiB), each read into a
// buffer on the stack of the thread that hashes it.
constexpr unsigned kReadLevel = 7;

// The aligned subtrees, the largest that fit up to 2^cap chunks, of `count`
// whole chunks from chunk `counter` on.
std::vector<Subtree> Plan(std::uint64_t counter, std::uint64_t count, unsigned cap) {
  std::vector<Subtree> subtrees;
  while (count > 0) {
    unsigned level = static_cast<unsigned>(std::bit_width(count) - 1);
    if (counter != 0) level = std::min(level, static_cast<unsigned>(std::countr_zero(counter)));
    level = std::min(level, cap);
    subtrees.push_back({counter, level, {}});
    const std::uint64_t chunks = std::uint64_t{1} << level;
    counter += chunks;
    count -= chunks;
  }
  return subtrees;
}

// The subtrees' values on a Fanout. The run's bytes are at `data` (its first
// chunk being chunk `first`), or else at `at` of the reader, each piece read
// where it is hashed.
struct WideJob {
  HashManyFn lanes;
  const std::uint32_t* key;
  std::uint32_t flags;
  Subtree* subtrees;
  std::uint64_t first;
  const std::uint8_t* data;
  const SpanReader* reader;
  std::uint64_t at;
  std::atomic<bool> failed;

  static void Run(void* context, std::size_t i) {
    auto& job = *static_cast<WideJob*>(context);
    Subtree& s = job.subtrees[i];
    const std::uint64_t offset = (s.counter - job.first) * kChunkLen;
    if (job.reader == nullptr) {
      SubtreeCv(job.lanes, job.key, job.flags, job.data + offset, s.level, s.counter, s.cv);
    } else {
      ReadAndRun(job, s, offset);
    }
  }

  // A function of its own, so that only the reads by position take the 128
  // KiB of stack.
  [[gnu::noinline]] static void ReadAndRun(WideJob& job, Subtree& s, std::uint64_t offset) {
    alignas(64) std::uint8_t piece[kChunkLen << kReadLevel];
    const std::size_t size = kChunkLen << s.level;
    if (job.failed.load(std::memory_order_relaxed) ||
        !job.reader->Read(job.at + offset, piece, size)) {
      job.failed.store(true, std::memory_order_relaxed);
    } else {
      SubtreeCv(job.lanes, job.key, job.flags, piece, s.level, s.counter, s.cv);
    }
    platform::SecureWipe(piece, size);
  }
};

// Round r with its message words known at compile time.
template <std::size_t r>
inline void Round(std::uint32_t* v, const std::uint32_t* m) {
  constexpr const auto& s = kSchedule.word[r];
  G(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
  G(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
  G(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
  G(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
  G(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
  G(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
  G(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
  G(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
}
template <std::size_t... r>
inline void Rounds(std::uint32_t* v, const std::uint32_t* m, std::index_sequence<r...>) {
  (Round<r>(v, m), ...);
}

}  // namespace

void Compress(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter,
              std::uint32_t blockLen, std::uint32_t flags, std::uint32_t* out) {
  std::uint32_t m[16];
  LoadWords(m, block, 16);
  std::uint32_t v[16] = {cv[0],
                         cv[1],
                         cv[2],
                         cv[3],
                         cv[4],
                         cv[5],
                         cv[6],
                         cv[7],
                         kIv[0],
                         kIv[1],
                         kIv[2],
                         kIv[3],
                         static_cast<std::uint32_t>(counter),
                         static_cast<std::uint32_t>(counter >> 32),
                         blockLen,
                         flags};
  Rounds(v, m, std::make_index_sequence<7>{});
  for (int i = 0; i < 8; ++i) out[i] = v[i] ^ v[i + 8];
  platform::SecureWipe(m);
  platform::SecureWipe(v);
}

void HashManyPortable(const ManyJob& job) {
  for (std::size_t i = 0; i < job.count; ++i) {
    const std::uint8_t* in = job.data + i * job.stride;
    const std::uint64_t counter = job.countUp ? job.counter + i : job.counter;
    std::uint32_t cv[8];
    std::copy(job.key, job.key + 8, cv);
    for (std::size_t b = 0; b < job.blocks; ++b) {
      std::uint32_t flags = job.flags;
      if (b == 0) flags |= job.flagsStart;
      if (b + 1 == job.blocks) flags |= job.flagsEnd;
      Compress(cv, in + b * kBlockLen, counter, kBlockLen, flags, cv);
    }
    StoreWords(job.out + 32 * i, cv, 8);
    platform::SecureWipe(cv);
  }
}

HashManyFn Lanes(std::size_t path) {
  if (path == 0 || path > kCpuLanes<Blake3Traits>.size()) return HashManyPortable;
  return kCpuLanes<Blake3Traits>[path - 1];
}

void CompressOne(void* state, const std::uint8_t* block) {
  auto* words = static_cast<std::uint32_t*>(state);
  Compress(words, block, words[8] | std::uint64_t{words[9]} << 32, words[10], words[11], words);
}

}  // namespace blake3

using namespace blake3;

void Blake3Hash::Start(const std::uint32_t* keyWords, std::uint32_t mode) {
  Burn();
  std::copy(keyWords, keyWords + 8, key);
  std::copy(keyWords, keyWords + 8, cv);
  flags = mode;
  initialized = true;
}

void Blake3Hash::Init() {
  Start(kIv, 0);
}

void Blake3Hash::InitKeyed(const std::uint8_t* keyBytes) {
  std::uint32_t words[8];
  LoadWords(words, keyBytes, 8);
  Start(words, kKeyedHash);
  platform::SecureWipe(words);
}

OwnedHash Blake3Hash::NewKeyed(std::span<const std::uint8_t> key) {
  auto hash = std::make_unique<Blake3KeyedHash>(key);
  HashRef ref(*hash);
  return {std::move(hash), ref};
}

Blake3KeyedHash::Blake3KeyedHash(std::span<const std::uint8_t> key) {
  std::uint8_t* room = key_.Room(Blake3Hash::kKeySize);
  std::memset(room, 0, Blake3Hash::kKeySize);
  std::memcpy(room, key.data(), std::min(key.size(), Blake3Hash::kKeySize));
  key_.Grow(Blake3Hash::kKeySize);
}

void Blake3Hash::Burn() {
  platform::SecureWipe(static_cast<Fields*>(this), sizeof(Fields));
}

// The chunk in progress is whole and more input follows: its last block is
// compressed with CHUNK_END, its value joins the stack, and the next begins.
void Blake3Hash::FinishChunk() {
  std::uint32_t done[8];
  Compress(cv, buffer, chunkCounter, kBlockLen,
           flags | kChunkEnd | (blocksCompressed == 0 ? kChunkStart : 0), done);
  PushSubtree(done, 0, chunkCounter + 1);
  platform::SecureWipe(done);
  ++chunkCounter;
  std::copy(key, key + 8, cv);
  blocksCompressed = 0;
  bufferIndex = 0;
  platform::SecureWipe(buffer);
}

// A finished subtree of 2^level chunks whose last is chunk chunksAfter - 1:
// below it on the stack are only larger subtrees; it merges with the one on
// top for every trailing zero of the count of subtrees of its size done.
void Blake3Hash::PushSubtree(const std::uint32_t* value, unsigned level,
                             std::uint64_t chunksAfter) {
  std::uint32_t merged[8];
  std::copy(value, value + 8, merged);
  for (std::uint64_t total = chunksAfter >> level; (total & 1) == 0; total >>= 1) {
    --stackSize;
    Parent(key, flags, stack[stackSize], merged, merged);
    platform::SecureWipe(stack[stackSize]);
  }
  std::copy(merged, merged + 8, stack[stackSize]);
  ++stackSize;
  platform::SecureWipe(merged);
}

// `count` whole chunks at a chunk boundary, none of them the message's last:
// aligned subtrees, the largest that fit, through the chosen lanes, on the
// fanout's threads when there are many.
void Blake3Hash::WholeChunks(const std::uint8_t* data, std::uint64_t count, const Fanout* fanout) {
  const HashManyFn lanes = Lanes(choice.Chosen());
  if (count < 16) {
    // A few chunks: all of them in one pass of the lanes, each then pushed
    // alone (as aligned subtrees they would go one or two at a time).
    std::uint8_t cvs[16 * 32];
    const auto n = static_cast<std::size_t>(count);
    lanes({data, kChunkLen, n, kBlocksPerChunk, key, chunkCounter, true, flags, kChunkStart,
           kChunkEnd, cvs});
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t value[8];
      LoadWords(value, cvs + 32 * i, 8);
      PushSubtree(value, 0, chunkCounter + i + 1);
      platform::SecureWipe(value);
    }
    platform::SecureWipe(cvs);
    chunkCounter += count;
    return;
  }
  if (fanout == nullptr || count < kWideChunks) {
    for (const Subtree& s : Plan(chunkCounter, count, 63)) {
      std::uint32_t value[8];
      SubtreeCv(lanes, key, flags, data + (s.counter - chunkCounter) * kChunkLen, s.level,
                s.counter, value);
      const std::uint64_t chunks = std::uint64_t{1} << s.level;
      PushSubtree(value, s.level, s.counter + chunks);
      platform::SecureWipe(value);
    }
    chunkCounter += count;
    return;
  }
  // The pieces first, then their values on the threads, then the merges in order.
  std::vector<Subtree> subtrees = Plan(chunkCounter, count, kWideLevel);
  WideJob job{lanes, key, flags, subtrees.data(), chunkCounter, data, nullptr, 0, {}};
  fanout->ForEach(subtrees.size(), WideJob::Run, &job);
  Merge(subtrees);
  chunkCounter += count;
}

// The subtrees' values onto the stack, in order.
void Blake3Hash::Merge(std::vector<Subtree>& subtrees) {
  for (auto& s : subtrees) PushSubtree(s.cv, s.level, s.counter + (std::uint64_t{1} << s.level));
  platform::SecureWipe(subtrees.data(), subtrees.size() * sizeof(Subtree));
}

// `size` bytes of the reader at `at` through Absorb, `at` moved past them.
bool Blake3Hash::Read(const SpanReader& reader, std::uint64_t& at, std::size_t size) {
  std::uint8_t bytes[kChunkLen];
  if (!reader.Read(at, bytes, size)) return false;
  Absorb(bytes, size, nullptr);
  platform::SecureWipe(bytes);
  at += size;
  return true;
}

bool Blake3Hash::UpdateFrom(std::uint64_t size, const SpanReader& reader, const Fanout& fanout) {
  std::uint64_t at = 0;
  // To the chunk's end first, then the whole chunks, each piece read by the
  // thread that hashes it, then the rest.
  const std::size_t inChunk = blocksCompressed * kBlockLen + bufferIndex;
  if (inChunk % kChunkLen != 0 &&
      !Read(reader, at,
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunkLen - inChunk)))) {
    return false;
  }
  if (size - at > kChunkLen) {
    if (blocksCompressed * kBlockLen + bufferIndex == kChunkLen) FinishChunk();
    const std::uint64_t count = (size - at - 1) / kChunkLen;
    std::vector<Subtree> subtrees = Plan(chunkCounter, count, kReadLevel);
    WideJob job{Lanes(choice.Chosen()),
                key,
                flags,
                subtrees.data(),
                chunkCounter,
                nullptr,
                &reader,
                at,
                {}};
    fanout.ForEach(subtrees.size(), WideJob::Run, &job);
    if (job.failed.load()) {
      platform::SecureWipe(subtrees.data(), subtrees.size() * sizeof(Subtree));
      return false;
    }
    Merge(subtrees);
    chunkCounter += count;
    at += count * kChunkLen;
  }
  return at == size || Read(reader, at, static_cast<std::size_t>(size - at));
}

void Blake3Hash::Absorb(const std::uint8_t* in, std::size_t size, const Fanout* fanout) {
  while (size > 0) {
    const std::size_t inChunk = blocksCompressed * kBlockLen + bufferIndex;
    if (inChunk == kChunkLen) {
      FinishChunk();
      continue;
    }
    if (inChunk == 0 && size > kChunkLen) {
      // Whole chunks from the caller's data; the last byte stays behind, so
      // that the message's last chunk is always the one in progress.
      const std::size_t count = (size - 1) / kChunkLen;
      WholeChunks(in, count, fanout);
      in += count * kChunkLen;
      size -= count * kChunkLen;
      continue;
    }
    if (bufferIndex == kBlockLen) {
      // A full block with more of its chunk to come.
      Compress(cv, buffer, chunkCounter, kBlockLen,
               flags | (blocksCompressed == 0 ? kChunkStart : 0), cv);
      ++blocksCompressed;
      bufferIndex = 0;
      platform::SecureWipe(buffer);
    }
    const std::size_t take = std::min(kBlockLen - bufferIndex, size);
    std::memcpy(buffer + bufferIndex, in, take);
    bufferIndex += static_cast<std::uint32_t>(take);
    in += take;
    size -= take;
  }
}

void Blake3Hash::Update(const void* data, std::uint32_t size) {
  Absorb(static_cast<const std::uint8_t*>(data), size, nullptr);
}

void Blake3Hash::UpdateWide(const std::uint8_t* data, std::size_t size, const Fanout& fanout) {
  Absorb(data, size, &fanout);
}

void Blake3Hash::UpdateStr(std::string_view text) {
  Absorb(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr);
}

void Blake3Hash::Final(std::uint8_t* digest) {
  // The bytes of `buffer` behind bufferIndex are zero: the last block's padding.
  const std::uint32_t chunkFlags = flags | kChunkEnd | (blocksCompressed == 0 ? kChunkStart : 0);
  std::uint32_t out[8];
  if (stackSize == 0) {
    Compress(cv, buffer, chunkCounter, bufferIndex, chunkFlags | kRoot, out);
  } else {
    Compress(cv, buffer, chunkCounter, bufferIndex, chunkFlags, out);
    for (std::uint32_t i = stackSize - 1; i > 0; --i) Parent(key, flags, stack[i], out, out);
    Parent(key, flags | kRoot, stack[0], out, out);
  }
  StoreWords(digest, out, 8);
  platform::SecureWipe(out);
  Burn();
}

}  // namespace hashes
