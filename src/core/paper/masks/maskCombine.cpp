// Combining masks and 8-bit coverage images; every operation builds a new mask.
#include "core/paper/masks/maskCombine.h"

#include "core/base/blockAdapters.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>

namespace morvane {

void maxRow(std::uint8_t *d, const std::uint8_t *s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = std::max(d[i], s[i]);
}

void subtractRow(std::uint8_t *d, const std::uint8_t *s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(d[i] > s[i] ? d[i] - s[i] : 0);
}

void subtractRowReversed(std::uint8_t *d, const std::uint8_t *s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(s[i] > d[i] ? s[i] - d[i] : 0);
}

void productRow(std::uint8_t *d, const std::uint8_t *s, std::int32_t n) {
    BlendDispatch::rowMultiply(d, s, n);
}

bool MaskList::combineImages(Mask &dst, const Mask &src, std::int32_t op, const Box &rect,
                             bool reversed) {
    // Both images must exist: a mask without image is refused rather than read.
    if (dst.kind() != src.kind() || !dst.hasImage() || !src.hasImage() ||
        dst.image()->kind() != kBlkPlaneA8Kind)
        return false;
    PlainRowFn fn = nullptr;
    switch (op) {
    case kMaskAdd:
        fn = maxRow;
        break;
    case kMaskSubtract:
        fn = reversed ? subtractRowReversed : subtractRow;
        break;
    case kMaskIntersect:
        fn = productRow;
        break;
    default:
        return false;
    }
    BlkPlaneBMPIF dstImage(dst.image());
    BlkPlaneBMPIF srcImage(src.image());
    if (dstImage.getBytesPerPixel() != 1 || srcImage.getBytesPerPixel() != 1)
        return false;
    return BMPIF::copyRowsClipped(dstImage, rect.position(), srcImage, rect, forwardRowFn,
                                  asRowContext(fn));
}

std::unique_ptr<Mask> MaskList::maskFromImage(std::int32_t index, std::int32_t kind, BMPIF &image,
                                              const Box &rect, bool finish, const Box *canvas) {
    if (kind != kMaskKind)
        return nullptr;
    auto mask = newMask(index, canvas ? canvas : &rect);
    if (!mask || !mask->hasImage())
        return nullptr;
    Point to = rect.position();
    Box from = rect;
    if (!mask->image()->copyFromImage(to, image, from))
        return nullptr;
    if (finish) {
        mask->compact();
        mask->updateThumbnail(mask->rect());
    }
    return mask;
}

std::unique_ptr<Mask> MaskList::setFromImage(std::int32_t index, std::int32_t op, BMPIF &image,
                                             const Box &rect) {
    switch (op) {
    case kMaskNew:
        return maskFromImage(index, kMaskKind, image, rect, true);
    case kMaskReplace: {
        const Mask *existing = at(index);
        return existing ? maskFromImage(index, existing->kind(), image, rect, true) : nullptr;
    }
    case kMaskAdd:
    case kMaskSubtract:
    case kMaskIntersect:
        return combineWithImage(index, op, image, rect);
    default:
        return nullptr;
    }
}

std::unique_ptr<Mask> MaskList::combineWithImage(std::int32_t index, std::int32_t op, BMPIF &image,
                                                 const Box &rect) {
    const Mask *existing = at(index);
    // Combining with a mask that has no image has nothing to read: refused.
    if (!existing || !existing->hasImage() || op < kMaskAdd || op > kMaskIntersect)
        return nullptr;
    // Adding to a selection or taking from it never touches what lies beyond the new
    // coverage, so there the result keeps the existing pixels: it covers both rectangles, the
    // new image is 0 outside its own, and the combination over the whole area carries them.
    // An intersection is empty outside the new coverage and needs no more than its rectangle.
    const Box area = op == kMaskIntersect ? rect : unionOfBoxes(rect, existing->rect());
    auto mask = maskFromImage(index, existing->kind(), image, rect, false, &area);
    if (!mask || !combineImages(*mask, *existing, op, area, true))
        return nullptr;
    // The combination only runs where the existing mask has pixels. Beyond its rectangle it
    // selects nothing, so subtracting from it or intersecting with it leaves nothing there.
    if (op != kMaskAdd) {
        Rect pieces[4];
        const Box e = existing->rect();
        const int n = subtractRect(Rect{area.x, area.y, area.x + area.w, area.y + area.h},
                                   Rect{e.x, e.y, e.x + e.w, e.y + e.h}, pieces);
        for (int i = 0; i < n; ++i)
            mask->fillRect(Box{pieces[i].left, pieces[i].top, pieces[i].right - pieces[i].left,
                               pieces[i].bottom - pieces[i].top},
                           0, 1);
    }
    mask->compact();
    mask->updateThumbnail(mask->rect());
    return mask;
}

std::unique_ptr<Mask> MaskList::combineMasks(std::int32_t srcIndex, std::int32_t dstIndex,
                                             std::int32_t op) {
    const Mask *src = at(srcIndex);
    const Mask *dst = at(dstIndex);
    if (op < kMaskAdd || op > kMaskIntersect || !src || !dst || !src->hasImage())
        return nullptr;
    if (!dst->hasImage())
        return op == kMaskAdd ? copyMask(srcIndex) : nullptr;
    if (dst->kind() != src->kind())
        return nullptr;
    const Box rect = unionOfBoxes(dst->rect(), src->rect());
    auto mask = createMask(dstIndex, dst->kind(), &rect);
    if (!mask || !mask->hasImage())
        return nullptr;
    Point to = dst->rect().position();
    Box from = dst->rect();
    if (!mask->image()->copyRectFrom(*dst->image(), to, from) ||
        !combineImages(*mask, *src, op, src->rect(), false))
        return nullptr;
    mask->compact();
    mask->updateThumbnail(mask->rect());
    return mask;
}

bool MaskList::applyMaskTo(std::int32_t srcIndex, std::int32_t dstIndex, std::int32_t op,
                           std::unique_ptr<Mask> *out) {
    const Mask *src = at(srcIndex);
    const Mask *dst = at(dstIndex);
    if (srcIndex == dstIndex || !src || !dst || !src->hasImage())
        return false;
    std::unique_ptr<Mask> result;
    if (op == kMaskReplace)
        result = copyMask(srcIndex);
    else if (op >= kMaskAdd && op <= kMaskIntersect)
        result = combineMasks(srcIndex, dstIndex, op);
    if (!result)
        return false;
    result->setName(*dst);
    return replaceAt(dstIndex, std::move(result), out);
}

} // namespace morvane
