/*
 * Keeps a working copy of a colour pattern, scaled to the source's zoom and with its colour
 * replacement applied, and serves image fills and single rows from it. rebuild compares the copy
 * with the source and renders only when they differ, so it has to run after the source changes and
 * before anything is read. Inversion is applied to the output of each fill or row read. The pen's
 * class owns its list and packs the four rows into pixels.
 */
#include "core/materials/patternWork.h"

#include "core/materials/materialScale_p.h"

#include <cstring>

namespace morvane {

namespace {

// Compares only what matters for the mode: without replacement, differing colours or anchors still
// count as the same, the transparent mode ignores the replacement colour, and the coordinates
// count only for a point anchor.
bool sameReplacement(const PatternParams &a, const PatternParams &b) {
    if (a.replaceMode != b.replaceMode)
        return false;
    if (a.replaceMode == PatternParams::kReplaceNone)
        return true;
    if (a.replaceMode != PatternParams::kReplaceTransparent &&
        a.replacementColour != b.replacementColour)
        return false;
    if (a.anchor != b.anchor)
        return false;
    return a.anchor != PatternParams::kAnchorPoint ||
           (a.anchorX == b.anchorX && a.anchorY == b.anchorY);
}

} // namespace

std::int32_t PatternMaterial::clear() {
    const std::int32_t former = ListMaterial::clear();
    // Lowering the flag is enough: isReady, fillImage and readRow all test it, and rebuild then
    // cannot take its shortcut.
    working_.hasImage = false;
    return former;
}

bool PatternMaterial::setSource(PatternParams *item) {
    // An item that is not a colour one also drops the source set before.
    source_ = item && item->isColour() ? item : nullptr;
    return source_ != nullptr;
}

bool PatternMaterial::isReady() const {
    return source_ && source_->kind() == PatternParams::kPattern && working_.hasImage;
}

bool PatternMaterial::rebuild() {
    if (!source_ || source_->kind() != PatternParams::kPattern || !source_->hasImage)
        return false;
    const auto &src = static_cast<const PatternItem &>(*source_);
    if (working_.zoom == src.zoom && sameReplacement(working_, src) &&
        working_.serial == src.serial && working_.hasImage) {
        // The image can stay, but parameters outside the comparison may have changed, so they are
        // still taken over.
        working_.copyParams(src);
        working_.refresh();
        return true;
    }
    if (!renderWorking(src))
        return false;
    // Recorded only after a successful render.
    working_.serial = src.serial;
    return true;
}

bool PatternMaterial::renderWorking(const PatternItem &src) {
    if (src.zoom == 100) {
        if (!working_.copyFrom(src))
            return false;
        working_.replaceColour();
        return true;
    }
    // The product is formed in 64 bits and rounded down: width 15 at zoom 50 gives 7, width 1
    // gives 0 and is refused below.
    const std::int64_t w = static_cast<std::int64_t>(src.zoom) * src.width / 100;
    const std::int64_t h = static_cast<std::int64_t>(src.zoom) * src.height / 100;
    // A zoom that leaves no pixel gives no working image.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    const Box target{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    // Planes of the right size are reused; a new size starts from an empty item.
    if (!working_.planes.isValid() || !(working_.planes.box() == target)) {
        working_.reset();
        if (!working_.planes.create(target, true))
            return false;
        working_.width = target.w;
        working_.height = target.h;
        working_.mirrorPlanes.releaseAll();
        working_.refresh();
        working_.updateState();
    }
    working_.copyParams(src);
    const PlaneArray4 *from = &src.planes;
    PlaneArray4 replaced;
    // Colours are replaced in a temporary copy before scaling, so the source planes stay
    // untouched. If the copy or the replacement fails, the original planes are scaled instead. The
    // copy must live until scaling is done, because from may point to it.
    if (src.replaceMode != PatternParams::kReplaceNone && src.planes.isValid()) {
        const Box b = src.planes.box();
        if (replaced.create(b, true) && replaced.copyFrom(Point{b.x, b.y}, src.planes, b) &&
            working_.replaceColour(&replaced))
            from = &replaced;
    }
    if (!scalePlanesHQ(*from, working_.planes))
        return false;
    working_.refresh();
    return true;
}

bool PatternMaterial::fillImage(DibCore &image) {
    if (!source_ || source_->kind() != PatternParams::kPattern || !working_.hasImage)
        return false;
    const Box all = Box::fromSize(image.size());
    working_.tileInto(image, all, working_.offsetX, working_.offsetY);
    if (source_->isInverted())
        invertImageRect(image, all);
    return true;
}

bool PatternMaterial::readRow(std::int32_t x, std::int32_t y, std::uint8_t *const rows[4],
                              std::int32_t count) const {
    if (count <= 0)
        return false;
    if (currentIndex_ != 0 || !working_.hasImage) {
        for (std::int32_t i = 0; i < 4; ++i)
            std::memset(rows[i], 255, static_cast<std::size_t>(count));
        return false;
    }
    // The difference is taken in 64 bits because a large position minus a negative offset can
    // overflow 32 bits.
    working_.readTiledRow(
        static_cast<std::int32_t>(static_cast<std::int64_t>(x) - working_.offsetX),
        static_cast<std::int32_t>(static_cast<std::int64_t>(y) - working_.offsetY), rows, count);
    // Only the three colour rows are inverted; alpha keeps its values.
    if (working_.isInverted())
        for (std::int32_t i = 0; i < 3; ++i)
            for (std::int32_t k = 0; k < count; ++k)
                rows[i][k] = static_cast<std::uint8_t>(255 - rows[i][k]);
    return true;
}

ActivePattern::ActivePattern() : PatternMaterial(nullptr, "パターン") {
    // The list is a member and is constructed after the base class, so the base gets null first
    // and the pointer is set here.
    items_ = &list_;
}

bool ActivePattern::readPenRow(std::int32_t x, std::int32_t y, std::int32_t count,
                               std::uint8_t *coverage, std::uint8_t *out) {
    if (count <= 0 || rows_.ensureWidth(count) < 0)
        return false;
    // Tested before readRow, which would fill the work rows with 255 in this case.
    if (currentIndex_ != 0 || !working_.hasImage)
        return false;
    std::uint8_t *const rows[4] = {rows_.row(0), rows_.row(1), rows_.row(2), rows_.row(3)};
    if (!readRow(x, y, rows, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        out[4 * i] = rows[0][i];
        out[4 * i + 1] = rows[1][i];
        out[4 * i + 2] = rows[2][i];
        out[4 * i + 3] = rows[3][i];
        // Coverage 200 with pattern alpha 128 becomes 25600 / 255 = 100, rounded down.
        coverage[i] = static_cast<std::uint8_t>(coverage[i] * rows[3][i] / 255);
    }
    return true;
}

} // namespace morvane
