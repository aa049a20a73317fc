// What the library asks of a compiler beyond the language: inlining hints,
// printf format checking, trailing zeros, overflow-checked products,
// prefetching and byte swaps. The one place that names compiler builtins and
// attributes: GCC and Clang forms, MSVC forms, and a portable fallback that
// gives the same results.
#ifndef KIV_COMPILER_H
#define KIV_COMPILER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_MSC_VER) && !defined(__clang__)
#define KIV_MSVC 1
#include <intrin.h>
#include <sal.h>
#if defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
#endif
#else
#define KIV_MSVC 0
#endif

#if defined(__GNUC__) || defined(__clang__)
#define KIV_GNU 1
#else
#define KIV_GNU 0
#endif

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

// KIV_ALWAYS_INLINE stands for `inline` and asks that every call be inlined;
// KIV_NOINLINE keeps a rarely taken path out of its callers; KIV_COLD says a
// function is seldom called (its callers' branches to it are laid out as
// unlikely).
#if KIV_GNU
#define KIV_ALWAYS_INLINE __attribute__((always_inline)) inline
#define KIV_NOINLINE __attribute__((noinline))
#define KIV_COLD __attribute__((cold))
#elif KIV_MSVC
#define KIV_ALWAYS_INLINE __forceinline
#define KIV_NOINLINE __declspec(noinline)
#define KIV_COLD
#else
#define KIV_ALWAYS_INLINE inline
#define KIV_NOINLINE
#define KIV_COLD
#endif

// A function whose parameter number formatIndex (counted from 1) is a printf
// format for the arguments from number firstArgument on:
// KIV_PRINTF(formatIndex, firstArgument) after the declaration, and
// KIV_FORMAT_STRING before the format's parameter (the form MSVC's code
// analysis checks).
#if KIV_GNU && defined(__MINGW32__)
// mingw-w64's C++ runtime formats with its own printf (__USE_MINGW_ANSI_STDIO),
// which takes the C99 forms such as %zu; "printf" there would mean Microsoft's.
#define KIV_PRINTF(formatIndex, firstArgument) __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#elif KIV_GNU
#define KIV_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define KIV_PRINTF(formatIndex, firstArgument)
#endif
#if KIV_MSVC
#define KIV_FORMAT_STRING _Printf_format_string_
#else
#define KIV_FORMAT_STRING
#endif

namespace kiv::internal {

// ---------------------------------------------------------------------------
// Bits
// ---------------------------------------------------------------------------

// The number of zero bits below the lowest set bit of `bits`, which is not
// zero.
inline unsigned int trailingZeros32(uint32_t bits) {
#if KIV_GNU
    return static_cast<unsigned int>(__builtin_ctz(bits));
#elif KIV_MSVC
    unsigned long index;
    _BitScanForward(&index, bits);
    return static_cast<unsigned int>(index);
#else
    unsigned int count = 0;
    while (!(bits & 1u)) {
        bits >>= 1;
        ++count;
    }
    return count;
#endif
}

inline unsigned int trailingZeros64(uint64_t bits) {
#if KIV_GNU
    return static_cast<unsigned int>(__builtin_ctzll(bits));
#elif KIV_MSVC && (defined(_M_X64) || defined(_M_ARM64))
    unsigned long index;
    _BitScanForward64(&index, bits);
    return static_cast<unsigned int>(index);
#else
    const uint32_t low = static_cast<uint32_t>(bits);
    return low ? trailingZeros32(low) : 32 + trailingZeros32(static_cast<uint32_t>(bits >> 32));
#endif
}

// The bytes of `word` in the opposite order.
inline uint64_t byteSwap64(uint64_t word) {
#if KIV_GNU
    return __builtin_bswap64(word);
#elif KIV_MSVC
    return _byteswap_uint64(word);
#else
    word = (word & 0x00000000FFFFFFFFULL) << 32 | word >> 32;
    word = (word & 0x0000FFFF0000FFFFULL) << 16 | (word >> 16 & 0x0000FFFF0000FFFFULL);
    return (word & 0x00FF00FF00FF00FFULL) << 8 | (word >> 8 & 0x00FF00FF00FF00FFULL);
#endif
}

// Whether the host keeps the lowest byte of a number at its lowest address.
// MSVC targets only little-endian machines.
#if KIV_GNU && defined(__BYTE_ORDER__)
constexpr bool LITTLE_ENDIAN_HOST = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
#elif KIV_MSVC
constexpr bool LITTLE_ENDIAN_HOST = true;
#else
inline bool hostIsLittleEndian() {
    const uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}
inline const bool LITTLE_ENDIAN_HOST = hostIsLittleEndian();
#endif

// ---------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------

// count * size in *product, or false (and *product unset) when it passes the
// range of a size.
inline bool multiplyFits(size_t count, size_t size, size_t* product) {
#if KIV_GNU
    return !__builtin_mul_overflow(count, size, product);
#else
    if (size != 0 && count > SIZE_MAX / size) return false;
    *product = count * size;
    return true;
#endif
}

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

// Asks for the cache line holding `address` to be fetched for a read soon;
// no effect where the compiler has no way to say so.
inline void prefetch(const void* address) {
#if KIV_GNU
    __builtin_prefetch(address);
#elif KIV_MSVC && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#elif KIV_MSVC && defined(_M_ARM64)
    __prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace kiv::internal

#endif
