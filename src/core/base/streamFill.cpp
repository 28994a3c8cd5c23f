/*
 * Fills and copies memory with SSE2 streaming stores, or with ordinary writes where SSE2 is not
 * available. Callers write their rows first and call streamFence once at the end.
 */
#include "core/base/streamFill.h"

#include "core/base/planarRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

void streamFill32(std::uint8_t *row, std::uint32_t pixel, std::int32_t n) {
    if (n <= 0)
        return;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
    // Pixels are four-byte aligned: at most three lead to the 16-byte boundary.
    const auto lead =
        static_cast<std::int32_t>(((16 - (reinterpret_cast<std::uintptr_t>(row) & 15)) & 15) / 4);
    // A row address ending in 4 is 12 bytes short of the boundary, so lead is 3; a shorter row
    // ends before it.
    std::int32_t i = std::min(lead, n);
    fill32(row, pixel, i);
    // A cache line a step, then what is left of it.
    for (; i + 16 <= n; i += 16) {
        auto *at = reinterpret_cast<__m128i *>(row + std::ptrdiff_t{4} * i);
        _mm_stream_si128(at, v);
        _mm_stream_si128(at + 1, v);
        _mm_stream_si128(at + 2, v);
        _mm_stream_si128(at + 3, v);
    }
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(row + std::ptrdiff_t{4} * i), v);
    fill32(row + std::ptrdiff_t{4} * i, pixel, n - i);
#else
    fill32(row, pixel, n);
#endif
}

void streamCopy16(std::uint8_t *to, const std::uint8_t *from, std::size_t n) {
#if defined(__SSE2__)
    auto *out = reinterpret_cast<__m128i *>(to);
    const auto *in = reinterpret_cast<const __m128i *>(from);
    // Only whole 16-byte blocks are copied. The load accepts any address, but the store faults
    // unless the target is aligned.
    for (std::size_t i = 0; i < n / 16; ++i)
        _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
#else
    std::memcpy(to, from, n);
#endif
}

void streamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace morvane
