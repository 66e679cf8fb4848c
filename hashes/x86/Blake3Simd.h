// BLAKE3's compression in vector lanes, one input (chunk or parent) per lane:
// the message words of every lane's block transposed into one vector per word,
// the rounds of the portable code on whole vectors, the chaining values out
// lane by lane. Each file that includes this is compiled with the instruction
// sets of the widths it instantiates (BLAKE3_sse41.cpp, _avx2.cpp, _avx512.cpp).
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "hashes/Blake3Lanes.h"

namespace hashes::x86::blake3lanes {

using blake3::ManyJob;

#if defined(__SSE4_1__)
// Four lanes in 128-bit registers.
struct Sse41 {
  using V = __m128i;
  static constexpr std::size_t kLanes = 4;
  static V Set1(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
  static V Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static void Store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
  static V Add(V a, V b) { return _mm_add_epi32(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  static V Rot16(V x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  }
  static V Rot8(V x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
  }
  static V Rot12(V x) { return _mm_or_si128(_mm_srli_epi32(x, 12), _mm_slli_epi32(x, 20)); }
  static V Rot7(V x) { return _mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)); }
  // m[w] = word w of the block at offset `at` of every lane's input.
  static void LoadMessage(V* m, const std::uint8_t* const* rows, std::size_t at) {
    for (int q = 0; q < 4; ++q) {
      V r[4];
      for (int i = 0; i < 4; ++i) {
        r[i] = _mm_loadu_si128(reinterpret_cast<const V*>(rows[i] + at + 16 * q));
      }
      const V t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpackhi_epi32(r[0], r[1]);
      const V t2 = _mm_unpacklo_epi32(r[2], r[3]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
      m[4 * q + 0] = _mm_unpacklo_epi64(t0, t2);
      m[4 * q + 1] = _mm_unpackhi_epi64(t0, t2);
      m[4 * q + 2] = _mm_unpacklo_epi64(t1, t3);
      m[4 * q + 3] = _mm_unpackhi_epi64(t1, t3);
    }
  }
};
#endif

#if defined(__AVX2__)
// Eight lanes in 256-bit registers.
struct Avx2 {
  using V = __m256i;
  static constexpr std::size_t kLanes = 8;
  static V Set1(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
  static V Load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
  }
  static void Store(std::uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V Rot16(V x) {
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7,
                            4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  }
  static V Rot8(V x) {
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2, 3, 0, 5, 6,
                            7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
  }
  static V Rot12(V x) {
    return _mm256_or_si256(_mm256_srli_epi32(x, 12), _mm256_slli_epi32(x, 20));
  }
  static V Rot7(V x) { return _mm256_or_si256(_mm256_srli_epi32(x, 7), _mm256_slli_epi32(x, 25)); }
  static void LoadMessage(V* m, const std::uint8_t* const* rows, std::size_t at) {
    for (int h = 0; h < 2; ++h) {
      V r[8];
      for (int i = 0; i < 8; ++i) {
        r[i] = _mm256_loadu_si256(reinterpret_cast<const V*>(rows[i] + at + 32 * h));
      }
      V u[2][4];  // u[g][c], 128-bit lane k: column 4k + c of rows 4g to 4g + 3
      for (int g = 0; g < 2; ++g) {
        const V* q = r + 4 * g;
        const V t0 = _mm256_unpacklo_epi32(q[0], q[1]), t1 = _mm256_unpackhi_epi32(q[0], q[1]);
        const V t2 = _mm256_unpacklo_epi32(q[2], q[3]), t3 = _mm256_unpackhi_epi32(q[2], q[3]);
        u[g][0] = _mm256_unpacklo_epi64(t0, t2);
        u[g][1] = _mm256_unpackhi_epi64(t0, t2);
        u[g][2] = _mm256_unpacklo_epi64(t1, t3);
        u[g][3] = _mm256_unpackhi_epi64(t1, t3);
      }
      for (int c = 0; c < 4; ++c) {
        m[8 * h + c] = _mm256_permute2x128_si256(u[0][c], u[1][c], 0x20);
        m[8 * h + 4 + c] = _mm256_permute2x128_si256(u[0][c], u[1][c], 0x31);
      }
    }
  }
};
#endif

#if defined(__AVX512F__)
// Sixteen lanes in 512-bit registers: a lane's block is one register.
struct Avx512 {
  using V = __m512i;
  static constexpr std::size_t kLanes = 16;
  static V Set1(std::uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
  static V Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
  static void Store(std::uint32_t* p, V v) { _mm512_storeu_si512(p, v); }
  static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
  static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
  static V Rot16(V x) { return _mm512_ror_epi32(x, 16); }
  static V Rot8(V x) { return _mm512_ror_epi32(x, 8); }
  static V Rot12(V x) { return _mm512_ror_epi32(x, 12); }
  static V Rot7(V x) { return _mm512_ror_epi32(x, 7); }
  static void LoadMessage(V* m, const std::uint8_t* const* rows, std::size_t at) {
    V r[16];
    for (int i = 0; i < 16; ++i) r[i] = _mm512_loadu_si512(rows[i] + at);
    V u[4][4];  // u[g][c], 128-bit lane k: column 4k + c of rows 4g to 4g + 3
    for (int g = 0; g < 4; ++g) {
      const V* q = r + 4 * g;
      const V t0 = _mm512_unpacklo_epi32(q[0], q[1]), t1 = _mm512_unpackhi_epi32(q[0], q[1]);
      const V t2 = _mm512_unpacklo_epi32(q[2], q[3]), t3 = _mm512_unpackhi_epi32(q[2], q[3]);
      u[g][0] = _mm512_unpacklo_epi64(t0, t2);
      u[g][1] = _mm512_unpackhi_epi64(t0, t2);
      u[g][2] = _mm512_unpacklo_epi64(t1, t3);
      u[g][3] = _mm512_unpackhi_epi64(t1, t3);
    }
    // For each c, a 4 x 4 transpose of 128-bit lanes: word 4k + c of all rows.
    for (int c = 0; c < 4; ++c) {
      const V x0 = _mm512_shuffle_i32x4(u[0][c], u[1][c], 0x44);
      const V x1 = _mm512_shuffle_i32x4(u[0][c], u[1][c], 0xEE);
      const V x2 = _mm512_shuffle_i32x4(u[2][c], u[3][c], 0x44);
      const V x3 = _mm512_shuffle_i32x4(u[2][c], u[3][c], 0xEE);
      m[0 + c] = _mm512_shuffle_i32x4(x0, x2, 0x88);
      m[4 + c] = _mm512_shuffle_i32x4(x0, x2, 0xDD);
      m[8 + c] = _mm512_shuffle_i32x4(x1, x3, 0x88);
      m[12 + c] = _mm512_shuffle_i32x4(x1, x3, 0xDD);
    }
  }
};
#endif

template <class I>
__attribute__((always_inline)) inline void G(typename I::V* v, int a, int b, int c, int d,
                                             typename I::V x, typename I::V y) {
  v[a] = I::Add(I::Add(v[a], v[b]), x);
  v[d] = I::Rot16(I::Xor(v[d], v[a]));
  v[c] = I::Add(v[c], v[d]);
  v[b] = I::Rot12(I::Xor(v[b], v[c]));
  v[a] = I::Add(I::Add(v[a], v[b]), y);
  v[d] = I::Rot8(I::Xor(v[d], v[a]));
  v[c] = I::Add(v[c], v[d]);
  v[b] = I::Rot7(I::Xor(v[b], v[c]));
}

// Round r, its message words known at compile time, so that they stay in
// registers (a schedule read from memory at run time cost half the speed).
template <class I, std::size_t r>
__attribute__((always_inline)) inline void Round(typename I::V* v, const typename I::V* m) {
  constexpr const auto& s = blake3::kSchedule.word[r];
  G<I>(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
  G<I>(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
  G<I>(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
  G<I>(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
  G<I>(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
  G<I>(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
  G<I>(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
  G<I>(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
}
template <class I, std::size_t... r>
inline void Rounds(typename I::V* v, const typename I::V* m, std::index_sequence<r...>) {
  (Round<I, r>(v, m), ...);
}

// How far ahead of the block in hand each lane's input is fetched.
inline constexpr std::size_t kPrefetchBlocks = 2;

// The job's inputs, at most I::kLanes of them: lanes beyond the last hash the
// last one again, and only the job's are written.
template <class I>
void Lanes(const ManyJob& job) {
  using V = typename I::V;
  constexpr std::size_t N = I::kLanes;
  const std::uint8_t* rows[N];
  for (std::size_t i = 0; i < N; ++i) rows[i] = job.data + std::min(i, job.count - 1) * job.stride;
  alignas(64) std::uint32_t lo[N], hi[N];
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t counter = job.counter + (job.countUp ? i : 0);
    lo[i] = static_cast<std::uint32_t>(counter);
    hi[i] = static_cast<std::uint32_t>(counter >> 32);
  }
  const V counterLo = I::Load(lo), counterHi = I::Load(hi);
  V h[8];
  for (int j = 0; j < 8; ++j) h[j] = I::Set1(job.key[j]);
  for (std::size_t b = 0; b < job.blocks; ++b) {
    V m[16];
    I::LoadMessage(m, rows, b * blake3::kBlockLen);
    // Sixteen streams 1 KiB apart are more than the hardware prefetchers
    // follow: each lane's block two ahead, and the same block of the next
    // group of inputs (past the job's end a prefetch is only wasted). From
    // memory the lanes ran at 3.8 GB/s without, 5.5 with the first alone, 6.9
    // with both (16 MiB, one core).
    for (std::size_t i = 0; i < N; ++i) {
      _mm_prefetch(
          reinterpret_cast<const char*>(rows[i] + (b + kPrefetchBlocks) * blake3::kBlockLen),
          _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(rows[i] + N * job.stride + b * blake3::kBlockLen),
                   _MM_HINT_T0);
    }
    std::uint32_t flags = job.flags;
    if (b == 0) flags |= job.flagsStart;
    if (b + 1 == job.blocks) flags |= job.flagsEnd;
    V v[16] = {h[0],
               h[1],
               h[2],
               h[3],
               h[4],
               h[5],
               h[6],
               h[7],
               I::Set1(blake3::kIv[0]),
               I::Set1(blake3::kIv[1]),
               I::Set1(blake3::kIv[2]),
               I::Set1(blake3::kIv[3]),
               counterLo,
               counterHi,
               I::Set1(blake3::kBlockLen),
               I::Set1(flags)};
    Rounds<I>(v, m, std::make_index_sequence<7>{});
    for (int j = 0; j < 8; ++j) h[j] = I::Xor(v[j], v[j + 8]);
  }
  // Lane i's words to its chaining value (x86 is little-endian).
  alignas(64) std::uint32_t words[8][N];
  for (int j = 0; j < 8; ++j) I::Store(words[j], h[j]);
  for (std::size_t i = 0; i < job.count; ++i) {
    for (int j = 0; j < 8; ++j) std::memcpy(job.out + 32 * i + 4 * j, &words[j][i], 4);
  }
}

// The job in groups of I::kLanes; what is left over, two or more, in one more
// pass with lanes to spare (as fast as the narrower widths' passes here: an
// SSE4.1 pass of four costs what an AVX2 pass of eight costs), one alone on
// the portable code.
template <class I>
void Many(const ManyJob& job) {
  std::size_t done = 0;
  for (; job.count - done >= I::kLanes; done += I::kLanes) {
    Lanes<I>(blake3::Part(job, done, I::kLanes));
  }
  if (job.count - done > 1) {
    Lanes<I>(blake3::Part(job, done, job.count - done));
  } else if (done < job.count) {
    blake3::HashManyPortable(blake3::Part(job, done, 1));
  }
}

}  // namespace hashes::x86::blake3lanes
