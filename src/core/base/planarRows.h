#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

// Packed and planar row conversions of four one-byte planes (B, G, R, A), sixteen pixels at a
// time where the processor has SSE2 (every x86-64 one).

// Interleaves n bytes of each plane into n four-byte pixels. With stream, and dst on a 16-byte
// boundary, the pixels are written past the caches (for images larger than them; the writer
// ends the batch with a store fence).
inline void interleave4(const std::uint8_t *const planes[4], std::uint8_t *dst, std::int32_t n,
                        bool stream = false) {
    const std::uint8_t *b = planes[0], *g = planes[1], *r = planes[2], *a = planes[3];
    std::int32_t i = 0;
#if defined(__SSE2__)
    stream = stream && (reinterpret_cast<std::uintptr_t>(dst) & 15) == 0;
    const auto store = [stream](__m128i *at, __m128i v) {
        if (stream)
            _mm_stream_si128(at, v);
        else
            _mm_storeu_si128(at, v);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + i));
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + i));
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i bgLo = _mm_unpacklo_epi8(vb, vg), bgHi = _mm_unpackhi_epi8(vb, vg);
        const __m128i raLo = _mm_unpacklo_epi8(vr, va), raHi = _mm_unpackhi_epi8(vr, va);
        auto *out = reinterpret_cast<__m128i *>(dst + 4 * i);
        store(out + 0, _mm_unpacklo_epi16(bgLo, raLo));
        store(out + 1, _mm_unpackhi_epi16(bgLo, raLo));
        store(out + 2, _mm_unpacklo_epi16(bgHi, raHi));
        store(out + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t v =
            b[i] | (g[i] << 8) | (r[i] << 16) | (static_cast<std::uint32_t>(a[i]) << 24);
        std::memcpy(dst + 4 * i, &v, 4);
    }
}

// Splits n four-byte pixels into the four planes.
inline void deinterleave4(const std::uint8_t *src, std::uint8_t *const planes[4], std::int32_t n) {
    std::uint8_t *b = planes[0], *g = planes[1], *r = planes[2], *a = planes[3];
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const auto *in = reinterpret_cast<const __m128i *>(src + 4 * i);
        const __m128i v0 = _mm_loadu_si128(in + 0), v1 = _mm_loadu_si128(in + 1);
        const __m128i v2 = _mm_loadu_si128(in + 2), v3 = _mm_loadu_si128(in + 3);
        // Three rounds of byte unpacking sort the bytes by channel.
        const __m128i t0 = _mm_unpacklo_epi8(v0, v1), t1 = _mm_unpackhi_epi8(v0, v1);
        const __m128i t2 = _mm_unpacklo_epi8(v2, v3), t3 = _mm_unpackhi_epi8(v2, v3);
        const __m128i u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
        const __m128i u2 = _mm_unpacklo_epi8(t2, t3), u3 = _mm_unpackhi_epi8(t2, t3);
        const __m128i w0 = _mm_unpacklo_epi8(u0, u1), w1 = _mm_unpackhi_epi8(u0, u1);
        const __m128i w2 = _mm_unpacklo_epi8(u2, u3), w3 = _mm_unpackhi_epi8(u2, u3);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(b + i), _mm_unpacklo_epi64(w0, w2));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(g + i), _mm_unpackhi_epi64(w0, w2));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(r + i), _mm_unpacklo_epi64(w1, w3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(a + i), _mm_unpackhi_epi64(w1, w3));
    }
#endif
    for (; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, src + 4 * i, 4);
        b[i] = static_cast<std::uint8_t>(v);
        g[i] = static_cast<std::uint8_t>(v >> 8);
        r[i] = static_cast<std::uint8_t>(v >> 16);
        a[i] = static_cast<std::uint8_t>(v >> 24);
    }
}

// The same conversions 32 pixels a step, for processors where cpuHasAvx2() holds.
void interleave4Avx2(const std::uint8_t *const planes[4], std::uint8_t *dst, std::int32_t n);
void deinterleave4Avx2(const std::uint8_t *src, std::uint8_t *const planes[4], std::int32_t n);

// Writes n copies of a four-byte pixel.
inline void fill32(std::uint8_t *dst, std::uint32_t value, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        std::memcpy(dst + 4 * i, &value, 4);
}

} // namespace morvane
