#include "gui/uiframe/wideFill.h"

#include "core/base/planarRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

void fillWide(Dib32 &image, const Box &box, std::uint32_t pixel) {
    if (box.isEmpty())
        return;
#if defined(__SSE2__)
    if (std::int64_t{box.w} * box.h > kWideFillPixels) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
        for (std::int32_t y = 0; y < box.h; ++y) {
            auto *row = reinterpret_cast<std::uint8_t *>(image.pixel32(box.x, box.y + y));
            // Pixels are four-byte aligned: at most three lead to the 16-byte boundary.
            const auto lead = static_cast<std::int32_t>(
                ((16 - (reinterpret_cast<std::uintptr_t>(row) & 15)) & 15) / 4);
            std::int32_t i = std::min(lead, box.w);
            fill32(row, pixel, i);
            // A cache line a step, then what is left of it.
            for (; i + 16 <= box.w; i += 16) {
                auto *at = reinterpret_cast<__m128i *>(row + 4 * i);
                _mm_stream_si128(at, v);
                _mm_stream_si128(at + 1, v);
                _mm_stream_si128(at + 2, v);
                _mm_stream_si128(at + 3, v);
            }
            for (; i + 4 <= box.w; i += 4)
                _mm_stream_si128(reinterpret_cast<__m128i *>(row + 4 * i), v);
            fill32(row + 4 * i, pixel, box.w - i);
        }
        // The streamed stores are seen by whatever reads the image next.
        _mm_sfence();
        return;
    }
#endif
    image.fillBox(box, pixel);
}

} // namespace morvane
