// The library's SIMD routines, each beside a portable twin with the same
// contract: the one place that chooses between them. The build option
// KIV_SIMD (on unless the build turns it off) takes the SSE2 forms where the
// compiler targets SSE2, and KIV_SSE2 says which were taken. The readers
// and the facet normals call only the functions below.
#ifndef KIV_SIMD_H
#define KIV_SIMD_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compiler.h"

#ifndef KIV_SIMD
#define KIV_SIMD 1
#endif

// GCC and Clang say __SSE2__; MSVC has SSE2 on every x64 target and says
// so with _M_IX86_FP on 32-bit x86.
#if KIV_SIMD && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define KIV_SSE2 1
#include <emmintrin.h>
#else
#define KIV_SSE2 0
#endif

namespace kiv::internal {

// ---------------------------------------------------------------------------
// Portable pieces both forms build on
// ---------------------------------------------------------------------------

// The eight bytes at p as a little-endian number, on any host: byte i of
// the text is bits 8i to 8i + 7, which every word trick below relies on.
// Every multi-byte load that reads text as bytes goes through here.
inline uint64_t load64(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return LITTLE_ENDIAN_HOST ? word : byteSwap64(word);
}

// Eight digit values (0 to 9) a byte each, the most significant in the
// lowest byte (the order of the text), as their number: combined pairwise,
// then by fours, then the two halves.
inline uint32_t combineDigits(uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
              (((digits >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
             32;
    return static_cast<uint32_t>(digits);
}

#if !KIV_SSE2
constexpr uint64_t LOW_BITS = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;

// The high bit of every byte of `word` that is zero (exact: no carry
// crosses a byte).
inline uint64_t zeroBytes(uint64_t word) { return ~(((word & LOW_BITS) + LOW_BITS) | word) & HIGH_BITS; }

// The high bit of every byte that is c.
inline uint64_t bytesEqual(uint64_t word, char c) {
    return zeroBytes(word ^ (0x0101010101010101ULL * static_cast<unsigned char>(c)));
}

// The high bit of every byte that is a decimal digit.
inline uint64_t digitBytes(uint64_t word) {
    const uint64_t low = word & LOW_BITS;
    const uint64_t atleast0 = (low | HIGH_BITS) - 0x3030303030303030ULL;
    const uint64_t atmost9 = (0x3939393939393939ULL | HIGH_BITS) - low;
    return atleast0 & atmost9 & ~word & HIGH_BITS;
}

// High bits of the eight bytes as the bits 0 to 7 of a mask.
inline uint32_t byteBits(uint64_t high) { return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ULL) >> 56); }

// A per-word test applied to both halves of 16 bytes.
template <typename Test>
inline uint32_t mask16(const char* p, Test test) {
    return byteBits(test(load64(p))) | byteBits(test(load64(p + 8))) << 8;
}
#endif

// ---------------------------------------------------------------------------
// Byte classes: bit i of a mask for byte i of the 16 bytes at p
// ---------------------------------------------------------------------------

struct ByteMasks {
    uint32_t digit;  // '0' to '9'
    uint32_t slash;
    uint32_t space;  // ' ' only
    uint32_t newline;
};

#if KIV_SSE2
inline uint32_t movemask(__m128i bytes) { return static_cast<uint32_t>(_mm_movemask_epi8(bytes)); }

inline __m128i load128(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline __m128i digitLanes(__m128i bytes) {
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
}

inline uint32_t digitMask16(const char* p) { return movemask(digitLanes(load128(p))); }

inline uint32_t newlineMask16(const char* p) { return movemask(_mm_cmpeq_epi8(load128(p), _mm_set1_epi8('\n'))); }

inline ByteMasks byteMasks16(const char* p) {
    const __m128i bytes = load128(p);
    return ByteMasks{movemask(digitLanes(bytes)), movemask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))),
                     movemask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))),
                     movemask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))};
}
#else
inline uint32_t digitMask16(const char* p) { return mask16(p, digitBytes); }

inline uint32_t newlineMask16(const char* p) {
    return mask16(p, [](uint64_t word) { return bytesEqual(word, '\n'); });
}

inline ByteMasks byteMasks16(const char* p) {
    return ByteMasks{digitMask16(p), mask16(p, [](uint64_t word) { return bytesEqual(word, '/'); }),
                     mask16(p, [](uint64_t word) { return bytesEqual(word, ' '); }), newlineMask16(p)};
}
#endif

// ---------------------------------------------------------------------------
// Four numbers at once
// ---------------------------------------------------------------------------

// Four runs of digits in the text as their values in values[0] to
// values[3]: run j is `length[j]` digits (0 to 8; 0 for none, which gives
// 0) from p + at[j], with 8 bytes readable there. Returns bit j set where
// values[j] is 0 or above limits[j] (limits below 2^31).
struct DigitRuns {
    unsigned int at[4];
    unsigned int length[4];
};

#if KIV_SSE2
// Four numbers of up to eight digits, each as digit values a byte in one
// 64-bit lane of `ab` or `cd` (the most significant in the lowest byte), as
// combineDigits combines one: pairs by `pairWeights` (16-bit lanes 10, 1
// for each pair of digits; 0 weighs a byte that is no digit), then fours,
// then halves. The four values in 32-bit lanes, a's lowest.
inline __m128i combineDigitLanes(__m128i ab, __m128i cd, __m128i pairWeights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i hundreds = _mm_set1_epi32(0x00010064);      // 100, 1
    const __m128i tenthousands = _mm_set1_epi32(0x00012710);  // 10000, 1
    const __m128i pa = _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), pairWeights);
    const __m128i pb = _mm_madd_epi16(_mm_unpackhi_epi8(ab, zero), pairWeights);
    const __m128i pc = _mm_madd_epi16(_mm_unpacklo_epi8(cd, zero), pairWeights);
    const __m128i pd = _mm_madd_epi16(_mm_unpackhi_epi8(cd, zero), pairWeights);
    const __m128i fours = _mm_packs_epi32(_mm_madd_epi16(_mm_packs_epi32(pa, pb), hundreds),
                                          _mm_madd_epi16(_mm_packs_epi32(pc, pd), hundreds));
    return _mm_madd_epi16(fours, tenthousands);
}

inline __m128i digitRunLane(const char* p, unsigned int at, unsigned int length) {
    const __m128i digits = _mm_sub_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at)), _mm_set1_epi8('0'));
    return _mm_sll_epi64(digits, _mm_cvtsi32_si128(static_cast<int>(64 - 8 * length)));
}

inline unsigned int combineIndices4(const char* p, const DigitRuns& runs, const uint32_t limits[4],
                                    uint32_t values[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ab =
        _mm_unpacklo_epi64(digitRunLane(p, runs.at[0], runs.length[0]), digitRunLane(p, runs.at[1], runs.length[1]));
    const __m128i cd =
        _mm_unpacklo_epi64(digitRunLane(p, runs.at[2], runs.length[2]), digitRunLane(p, runs.at[3], runs.length[3]));
    const __m128i v = combineDigitLanes(ab, cd, _mm_set1_epi32(0x0001000A));  // 16-bit lanes 10, 1
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), v);
    const __m128i limit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limits));
    const __m128i outside = _mm_or_si128(_mm_cmpeq_epi32(v, zero), _mm_cmpgt_epi32(v, limit));
    return static_cast<unsigned int>(_mm_movemask_ps(_mm_castsi128_ps(outside)));
}
#else
inline unsigned int combineIndices4(const char* p, const DigitRuns& runs, const uint32_t limits[4],
                                    uint32_t values[4]) {
    unsigned int outside = 0;
    for (int j = 0; j < 4; ++j) {
        const unsigned int length = runs.length[j];
        values[j] = length ? combineDigits((load64(p + runs.at[j]) - 0x3030303030303030ULL) << (64 - 8 * length)) : 0;
        outside |= static_cast<unsigned int>(values[j] == 0 || values[j] > limits[j]) << j;
    }
    return outside;
}
#endif

// ---------------------------------------------------------------------------
// The exporter's usual decimals
// ---------------------------------------------------------------------------

// Up to three numbers written d.dddddd (8 bytes each, a digit, the point,
// six digits) at p + at[i] for i below `count`, as floats, negated where
// minus[i]: each the seven digits' value divided once by 10^6, correctly
// rounded, so the float strtof gives for "d.dddddd" (or "-d.dddddd").
#if KIV_SSE2
inline void convertUsualDecimals(const char* p, const unsigned int at[3], const bool minus[3], int count,
                                 float* values) {
    const __m128i ascii = _mm_set1_epi8('0');
    const __m128i first = _mm_sub_epi8(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at[0])),
                                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at[1]))),
                                       ascii);
    const __m128i third = _mm_sub_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at[2])), ascii);
    // The point's byte weighs 0: d0, d2d3, d4d5, d6d7, then the rest as
    // for any eight digits.
    const __m128i whole = combineDigitLanes(first, third, _mm_setr_epi16(1, 0, 10, 1, 10, 1, 10, 1));
    __m128 result = _mm_div_ps(_mm_cvtepi32_ps(whole), _mm_set1_ps(1e6f));
    const __m128i sign = _mm_setr_epi32(static_cast<int>(static_cast<uint32_t>(minus[0]) << 31),
                                        static_cast<int>(static_cast<uint32_t>(minus[1]) << 31),
                                        static_cast<int>(static_cast<uint32_t>(minus[2]) << 31), 0);
    result = _mm_xor_ps(result, _mm_castsi128_ps(sign));
    _mm_storel_pi(reinterpret_cast<__m64*>(values), result);
    if (count == 3) _mm_store_ss(values + 2, _mm_movehl_ps(result, result));
}
#else
inline void convertUsualDecimals(const char* p, const unsigned int at[3], const bool minus[3], int count,
                                 float* values) {
    for (int i = 0; i < count; ++i) {
        // The digits without the point, a leading zero in front.
        const uint64_t text = load64(p + at[i]);
        const uint64_t digits = ((text & ~0xFFFFULL) | (text & 0xFF) << 8 | '0') - 0x3030303030303030ULL;
        float value = static_cast<float>(combineDigits(digits)) / 1e6f;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        bits ^= static_cast<uint32_t>(minus[i]) << 31;
        std::memcpy(&values[i], &bits, sizeof bits);
    }
}
#endif

// ---------------------------------------------------------------------------
// Four facet normals at once
// ---------------------------------------------------------------------------

// The unit normals of four triangles, corner k of triangle j at
// corners[j][k] (three floats), into normals[3j] to normals[3j + 2]. For
// each the single-precision operations of kivCrossProduct and kivMakeUnit
// in their order: the edges from corner 0, their cross product, its length
// (left as it is when the length is 0) and (0, 0, 0) where a component is
// not finite.
#if KIV_SSE2
inline void facetNormals4(const float* const corners[4][3], float normals[12]) {
    const auto lanes = [corners](int k, int d) {
        return _mm_setr_ps(corners[0][k][d], corners[1][k][d], corners[2][k][d], corners[3][k][d]);
    };
    const __m128 u0 = _mm_sub_ps(lanes(1, 0), lanes(0, 0)), u1 = _mm_sub_ps(lanes(1, 1), lanes(0, 1)),
                 u2 = _mm_sub_ps(lanes(1, 2), lanes(0, 2));
    const __m128 v0 = _mm_sub_ps(lanes(2, 0), lanes(0, 0)), v1 = _mm_sub_ps(lanes(2, 1), lanes(0, 1)),
                 v2 = _mm_sub_ps(lanes(2, 2), lanes(0, 2));
    __m128 n0 = _mm_sub_ps(_mm_mul_ps(u1, v2), _mm_mul_ps(u2, v1));
    __m128 n1 = _mm_sub_ps(_mm_mul_ps(u2, v0), _mm_mul_ps(u0, v2));
    __m128 n2 = _mm_sub_ps(_mm_mul_ps(u0, v1), _mm_mul_ps(u1, v0));
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(n0, n0), _mm_mul_ps(n1, n1)), _mm_mul_ps(n2, n2));
    const __m128 length = _mm_sqrt_ps(sum);
    // A zero length leaves the vector as it is.
    const __m128 scaled = _mm_cmpneq_ps(length, _mm_setzero_ps());
    n0 = _mm_or_ps(_mm_and_ps(scaled, _mm_div_ps(n0, length)), _mm_andnot_ps(scaled, n0));
    n1 = _mm_or_ps(_mm_and_ps(scaled, _mm_div_ps(n1, length)), _mm_andnot_ps(scaled, n1));
    n2 = _mm_or_ps(_mm_and_ps(scaled, _mm_div_ps(n2, length)), _mm_andnot_ps(scaled, n2));
    // No direction where a component is not finite (NaN compares false).
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 infinity = _mm_set1_ps(INFINITY);
    const __m128 finite = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(_mm_and_ps(n0, magnitude), infinity),
                                                _mm_cmplt_ps(_mm_and_ps(n1, magnitude), infinity)),
                                     _mm_cmplt_ps(_mm_and_ps(n2, magnitude), infinity));
    float x[4], y[4], z[4];
    _mm_storeu_ps(x, _mm_and_ps(n0, finite));
    _mm_storeu_ps(y, _mm_and_ps(n1, finite));
    _mm_storeu_ps(z, _mm_and_ps(n2, finite));
    for (int j = 0; j < 4; ++j) {
        normals[3 * j] = x[j];
        normals[3 * j + 1] = y[j];
        normals[3 * j + 2] = z[j];
    }
}
#else
inline void facetNormals4(const float* const corners[4][3], float normals[12]) {
    for (int j = 0; j < 4; ++j) {
        const float* p0 = corners[j][0];
        const float* p1 = corners[j][1];
        const float* p2 = corners[j][2];
        const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float* n = &normals[3 * j];
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length != 0.0f) {
            n[0] /= length;
            n[1] /= length;
            n[2] /= length;
        }
        if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2])) n[0] = n[1] = n[2] = 0.0f;
    }
}
#endif

}  // namespace kiv::internal

#endif
