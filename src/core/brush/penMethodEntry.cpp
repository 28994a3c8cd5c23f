/*
 * Keeps a set of brushes under one name and one icon. Brushes come in through append, which takes
 * ownership; insertCopy duplicates a brush first and then appends the duplicate. The icon exists
 * twice: setIcon reduces a large picture to the stored icon and derives the display icon from
 * that, and ensureIcon repeats only the second step when the window wants another size. fitIcon
 * does the scaling in both steps.
 */
#include "core/brush/penMethodEntry.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/messageSink.h"
#include "core/base/scaleImageHQ.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace morvane {

namespace {

constexpr const char *kMemoryWarning = "メモリ例外が発生しました！ (5)\n";

} // namespace

// dst is released before src is examined, so the two must be different images.
bool fitIcon(const Dib32 &src, Dib32 &dst, std::int32_t w, std::int32_t h, bool centred) {
    dst.release();
    if (!src.isValid() || w <= 0 || h <= 0)
        return false;
    Box box;
    fitBox(box, Size{w, h}, Size{src.width, src.height});
    // A thin picture can lose its short side: 1000 x 2 fitted into 128 x 128 has a height of
    // 0.256, less than one pixel.
    box.w = std::max(box.w, 1);
    box.h = std::max(box.h, 1);
    if (!centred) {
        // dst is exactly as large as the fitted picture here, so an offset meant for centring
        // would push the picture past its edge.
        box.x = box.y = 0;
        if (box.w == src.width && box.h == src.height)
            return dst.copyFrom(src);
    }
    if (!dst.create(centred ? w : box.w, centred ? h : box.h, true))
        return false;
    dst.fillAll(0);
    // The scaler reads the source through a non-const interface but never writes it.
    DibBMPIF from(const_cast<Dib32 *>(&src), src.stride > 0);
    DibBMPIF to(&dst, dst.stride > 0);
    ScaleImageHQ32 scaler(&from, &to);
    return scaler.scale(Box{0, 0, src.width, src.height}, box);
}

bool PenMethodEntry::hasValidBrush() const {
    return std::any_of(brushes_.begin(), brushes_.end(),
                       [](const auto &b) { return b && b->valid; });
}

std::int32_t PenMethodEntry::append(std::unique_ptr<PenMethodObj> brush) {
    if (!brush)
        return -1;
    // Only null is refused here; insertCopy and load test valid themselves before they call.
    brushes_.push_back(std::move(brush));
    return count() - 1;
}

std::int32_t PenMethodEntry::insertCopy(const PenMethodObj *brush) {
    if (!brush || !brush->valid)
        return -1;
    try {
        // The try covers the growth of the list as well as the copy, so the list is unchanged when
        // -1 is returned.
        return append(std::make_unique<PenMethodObj>(*brush));
    } catch (const std::bad_alloc &) {
        threadSink().warning(kMemoryWarning);
        return -1;
    }
}

bool PenMethodEntry::setIcon(const Dib32 &picture, std::int32_t displayW, std::int32_t displayH) {
    storedIcon.release();
    displayIcon.release();
    if (!picture.isValid())
        return false;
    // A picture of exactly 128 x 128 is copied untouched, while 256 x 64 is reduced to 128 x 32.
    const bool ok = picture.width > kMaxStoredIcon || picture.height > kMaxStoredIcon
                        ? fitIcon(picture, storedIcon, kMaxStoredIcon, kMaxStoredIcon, false)
                        : storedIcon.copyFrom(picture);
    return ok && fitIcon(storedIcon, displayIcon, displayW, displayH, true);
}

bool PenMethodEntry::ensureIcon(std::int32_t displayW, std::int32_t displayH) {
    if (displayIcon.isValid() && displayIcon.width == displayW && displayIcon.height == displayH)
        return true;
    // Working from the stored icon, not from the old display icon, keeps repeated size changes
    // from adding up their losses.
    return storedIcon.isValid() && fitIcon(storedIcon, displayIcon, displayW, displayH, true);
}

std::int32_t PenMethodEntry::nameUnnamed(std::int32_t counters[16]) {
    std::int32_t named = 0;
    for (const auto &b : brushes_) {
        if (!b->name.empty())
            continue;
        const std::int32_t m = b->modeIndex();
        // A brush whose settings match no mode stays unnamed and uses up no number.
        if (m < 0)
            continue;
        char text[64];
        // The counter goes up before it is printed: with counters[0] at 2, the next unnamed brush
        // of mode 0 becomes "ペン3".
        std::snprintf(text, sizeof text, "%s%d", brushModeRow(m)->name, ++counters[m]);
        b->name = text;
        ++named;
    }
    return named;
}

} // namespace morvane
