/*
 * Owns the scratch images that filters work in and box-filters one-byte images. FilterWork
 * allocates its images together and publishes their pointers and row steps only once all exist, so
 * prepare must succeed before any is used. boxFilterImage filters the interior straight from the
 * source and sends the border stripes through boxFilterPadded, which builds a padded copy first.
 */
#include "core/filters/filterWork.h"

#include "core/base/appException.h"
#include "core/base/channel.h"

#include <algorithm>
#include <new>
#include <vector>

namespace morvane {

// The public pointers refer to memory the images own, so they are cleared along with it.
void FilterWork::release() {
    for (auto &p : planes_)
        p.release();
    for (auto &p : planes16_)
        p.release();
    for (auto &p : colours_)
        p.release();
    for (auto &p : wides_)
        p.release();
    prepared = false;
    width = height = 0;
    planeStep = plane16Step = colourStep = wideStep = 0;
    std::fill(std::begin(plane), std::end(plane), nullptr);
    std::fill(std::begin(plane16), std::end(plane16), nullptr);
    std::fill(std::begin(colour), std::end(colour), nullptr);
    std::fill(std::begin(wide), std::end(wide), nullptr);
}

bool FilterWork::prepare(std::int32_t w, std::int32_t h) {
    if (prepared && w == width && h == height)
        return true;
    // From here the old pointers are gone, even if the new size is refused or an allocation fails.
    release();
    if (w <= 0 || h <= 0)
        return false;
    const Size size{w, h};
    for (auto &p : planes_)
        if (!p.create8u(size))
            return false;
    for (auto &p : planes16_)
        if (!p.ensure16u(size))
            return false;
    for (auto &p : colours_)
        if (!p.create(size))
            return false;
    for (auto &p : wides_)
        if (!p.ensure8(size))
            return false;
    // One step serves all eight planes because they are created alike with the same size.
    planeStep = planes_[0].rowStep;
    for (int i = 0; i < 8; ++i)
        plane[i] = planes_[i].data;
    plane16Step = planes16_[0].rowStep;
    colourStep = colours_[0].rowStep;
    wideStep = wides_[0].rowStep;
    for (int i = 0; i < 2; ++i) {
        plane16[i] = reinterpret_cast<std::uint16_t *>(planes16_[i].data);
        colour[i] = colours_[i].data;
        wide[i] = reinterpret_cast<std::uint16_t *>(wides_[i].data);
    }
    width = w;
    height = h;
    prepared = true;
    return true;
}

namespace {

// Filters one stripe from a copy of its own pixels, edges replicated outward, so that only
// the stripe's pixels enter the result.
bool boxFilterPadded(Channel &dst, const Channel &src, const Box &stripe, const BoxKernel &k,
                     std::vector<std::uint8_t> &temp) {
    // A side where the interior reaches the edge of the box gives a stripe of zero width or
    // height.
    if (stripe.isEmpty())
        return true;
    const std::int32_t tw = stripe.w + k.maskW - 1, th = stripe.h + k.maskH - 1;
    try {
        temp.resize(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    for (std::int32_t ty = 0; ty < th; ++ty) {
        // Clamping repeats the edge pixels: a stripe 3 wide with maskW 5 and anchorX 2 gives 7
        // columns, taken from 0, 0, 0, 1, 2, 2, 2.
        const std::int32_t sy = std::clamp(ty - k.anchorY, 0, stripe.h - 1) + stripe.y;
        const std::uint8_t *s = src.getPixelPtr(stripe.x, sy);
        std::uint8_t *t = temp.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(tw);
        for (std::int32_t tx = 0; tx < tw; ++tx)
            t[tx] = s[std::clamp(tx - k.anchorX, 0, stripe.w - 1)];
    }
    // The filter starts at the anchor, so its mask reaches back to the first padded row and column
    // and stays inside temp.
    boxFilter8(temp.data() + static_cast<std::size_t>(k.anchorY) * static_cast<std::size_t>(tw) +
                   k.anchorX,
               tw, dst.getPixelPtr(stripe.x, stripe.y), dst.stride, {stripe.w, stripe.h}, k);
    return true;
}

} // namespace

bool boxFilterImage(Channel &dst, const Channel &src, Box box, const BoxKernel &k) {
    if (!dst.isValid() || !src.isValid() || k.maskW <= 0 || k.maskH <= 0 || k.anchorX < 0 ||
        k.anchorY < 0 || k.anchorX >= k.maskW || k.anchorY >= k.maskH || src.width > dst.width ||
        src.height > dst.height)
        return false;
    if (!src.clipBox(box))
        return false;
    // Interior: outputs whose whole mask lies inside the source.
    const Box interior{k.anchorX, k.anchorY, src.width - k.maskW + 1, src.height - k.maskH + 1};
    std::vector<std::uint8_t> temp;
    Box inner = box;
    // A source smaller than the mask, or a box wholly in the border, is handled as a single
    // stripe.
    if (interior.isEmpty() || !intersectBox(inner, interior))
        return boxFilterPadded(dst, src, box, k, temp);
    const Box above{box.x, box.y, box.w, inner.y - box.y};
    const Box below{box.x, inner.y + inner.h, box.w, box.y + box.h - (inner.y + inner.h)};
    // Left and right run the full height of the box, so the corners are filtered twice and these
    // later results remain.
    const Box left{box.x, box.y, inner.x - box.x, box.h};
    const Box right{inner.x + inner.w, box.y, box.x + box.w - (inner.x + inner.w), box.h};
    for (const Box &stripe : {above, below, left, right})
        if (!boxFilterPadded(dst, src, stripe, k, temp))
            return false;
    boxFilter8(src.getPixelPtr(inner.x, inner.y), src.stride, dst.getPixelPtr(inner.x, inner.y),
               dst.stride, {inner.w, inner.h}, k);
    return true;
}

} // namespace morvane
