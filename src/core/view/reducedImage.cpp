/*
 * Keeps a shrunken copy of a larger image and scales parts of it into other images. layout works
 * out one whole-number factor and the mapped rectangles, build then prepares a cleared buffer of
 * that size, and update fills it one changed rectangle at a time. drawTo reads the buffer through
 * an adapter and picks a scaler by draw quality and channel count. The two flags built_ and
 * laidOut_ gate drawing: changing the frame or the source clears both, and layoutAndBuild must
 * succeed before drawTo or copyFrom will read the pixels. The paper class at the end supplies a
 * flat source image to this shared machinery.
 */
#include "core/view/reducedImage.h"

#include "core/base/appServices.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/scaleImageResize.h"
#include "platform/imageResize.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace morvane {

namespace {

// Bytes is the size of one pixel and count is in pixels, so each instance fits the row function
// type that copyFrom hands to copyImageRect.
template <std::int32_t Bytes>
void copyPixels(std::uint8_t *dst, const std::uint8_t *src, std::int32_t count) {
    std::memcpy(dst, src, static_cast<std::size_t>(count) * Bytes);
}

// Scales the part of the reference box inside part into the matching part of box.
template <typename Scaler>
bool drawScaled(BMPIF &source, const Box &part, const Box &reference, BMPIF &destination,
                const Box &box, std::int32_t interpolation = 0) {
    Scaler scaler(&source, &destination);
    // Only the resize-based scalers have an interpolation member; for the area-averaging ones the
    // argument is dropped at compile time.
    if constexpr (std::is_base_of_v<ScaleImageResize, Scaler>) {
        scaler.interpolation = interpolation;
    }
    return clipScaleBoxes(scaler, &source, part, reference, &destination, box);
}

} // namespace

// Affects later reductions and draws only. Pixels already reduced keep the quality they were made
// with until they are updated again.
void ReducedImage::setQuality(std::int32_t reduce, std::int32_t draw) {
    if (reduce != -1) {
        reduceQuality_ = reduce;
    }
    if (draw != -1) {
        drawQuality_ = draw;
    }
}

void ReducedImage::setFrame(Size target, const Box &configured) {
    // Clearing the flags keeps drawTo from using mapped rectangles that belong to the old frame;
    // they stay cleared until the next layoutAndBuild.
    invalidate();
    target_ = target;
    configured_ = configured;
}

// When layout fails, built_ keeps its former value, but laidOut_ is false by then, so isReady is
// false all the same.
bool ReducedImage::layoutAndBuild() {
    if (!layout()) {
        return false;
    }
    built_ = build();
    return built_;
}

// Both edges are divided and the size is their difference, so neighbouring rectangles still share
// an edge after mapping. With factor 3 and a frame at 0, x 4 and width 4 give edges 4/3 = 1 and
// 8/3 = 2, so width 1; x 1 and width 1 give width 0.
Box ReducedImage::map(const Box &r) const {
    std::int32_t left = origin_.x + (r.x - frame_.x) / factor_;
    // The far edge is summed in 64 bits because x plus width may exceed 32 bits before the
    // division.
    std::int32_t right =
        origin_.x + static_cast<std::int32_t>((std::int64_t{r.x} + r.w - frame_.x) / factor_);
    std::int32_t top = origin_.y + (r.y - frame_.y) / factor_;
    std::int32_t bottom =
        origin_.y + static_cast<std::int32_t>((std::int64_t{r.y} + r.h - frame_.y) / factor_);
    // A negative width or height puts the edges in reverse order; swapping them keeps the
    // resulting size from being negative.
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    return {left, top, right - left, bottom - top};
}

bool ReducedImage::layout() {
    // Cleared first so that an early return leaves the image not ready and makes buildPixels
    // refuse.
    laidOut_ = false;
    if (!isSourceValid() || (configured_.w == 0 && configured_.h == 0) || target_.w <= 0 ||
        target_.h <= 0) {
        return false;
    }
    if (!getSourceRect(sourceRect_)) {
        return false;
    }
    frame_ = getFrameRect();
    // The larger need of the two axes wins, and the added 1 keeps the configured size below the
    // target. For 2000 x 1000 against 512 x 512 the axes give 4 and 2, so factor 4 and 500 x 250.
    // A side of exactly 512 already gives factor 2.
    factor_ = std::max({configured_.h / target_.h + 1, configured_.w / target_.w + 1, 1});
    origin_ = {frame_.x / factor_, frame_.y / factor_};
    // map reads frame_, factor_ and origin_, so these three lines must come after they are set.
    mappedConfigured_ = map(configured_);
    mappedFrame_ = map(frame_);
    mappedSource_ = map(sourceRect_);
    laidOut_ = true;
    return true;
}

// Subtracting the origin turns reduced coordinates into pixel positions in the buffer. An empty
// box means that nothing falls inside it.
Box ReducedImage::destinationBox(Point topLeft, Point bottomRight, Size size) const {
    Box box{topLeft.x - origin_.x, topLeft.y - origin_.y, bottomRight.x - topLeft.x,
            bottomRight.y - topLeft.y};
    if (!clipBoxToSize(box, size)) {
        return {};
    }
    return box;
}

bool ReducedImage::buildPixels(DibCore &pixels, std::uint32_t clearValue) const {
    if (!laidOut_) {
        return false;
    }
    const Size size = mappedFrame_.size();
    // An existing buffer is reused if it is valid, top-down and of the right size; the fill below
    // still wipes its old contents.
    if ((!pixels.isValid() || pixels.stride <= 0 || pixels.size() != size) &&
        !pixels.create(size.w, size.h, true)) {
        return false;
    }
    pixels.fillAll(clearValue);
    return true;
}

bool ReducedImage::reduceScale(const DibCore &src, const Box &srcBox, DibCore &dst,
                               const Box &dstBox) const {
    const std::int32_t channels = src.bytesPerPixel;
    if (srcBox.isEmpty() || dstBox.isEmpty() || channels != dst.bytesPerPixel ||
        (channels != 1 && channels != 4) || !src.isValid() || !dst.isValid()) {
        return false;
    }
    // Equal sizes count as enlarging, so an unscaled four-channel box at quality 2 takes the
    // area-averaging path.
    const bool enlarging = dstBox.w >= srcBox.w && dstBox.h >= srcBox.h;
    // A mask at quality 2 is always area averaged; four channels only when enlarged, a
    // reduction goes to the platform's super-sampling resize below.
    if (reduceQuality_ == 2 && (enlarging || channels == 1)) {
        // The adapter takes a mutable image, hence the cast; src serves only as the scaler's
        // input.
        DibBMPIF from(const_cast<DibCore *>(&src), src.isTopDown());
        DibBMPIF to(&dst, dst.isTopDown());
        if (channels == 4) {
            return scaleImageHQ32(appServices().cpuLevel, &from, &to, srcBox, dstBox);
        }
        ExScaleImageHQ8 scaler(&from, &to);
        return scaler.scale(srcBox, dstBox);
    }
    const int interpolation = reduceQuality_ == 2   ? interSuper
                              : reduceQuality_ == 0 ? interNearest
                                                    : interLinear;
    const double xFactor = static_cast<double>(dstBox.w) / srcBox.w;
    const double yFactor = static_cast<double>(dstBox.h) / srcBox.h;
    // The source goes in whole with srcBox as its region, while the destination pointer already
    // stands at the corner of dstBox, so only the box's size is passed for it.
    return resize8u(src.getPixelPtr(0, 0), {src.width, src.height}, src.stride,
                    {srcBox.x, srcBox.y, srcBox.w, srcBox.h}, dst.getPixelPtr(dstBox.x, dstBox.y),
                    dst.stride, {dstBox.w, dstBox.h}, xFactor, yFactor, interpolation,
                    channels) == imageOk;
}

bool ReducedImage::drawTo(const Box &rect, BMPIF &destination, const Box &destinationBox,
                          bool clip) {
    if (!isReady()) {
        return false;
    }
    Box part = map(rect);
    // The reference, not the part, is what corresponds to the full destination box. It sets the
    // scale, so drawing a small part lands it in its proper place instead of stretching it over
    // the box.
    Box reference = clip ? mappedConfigured_ : mappedSource_;
    if (clip && !intersectBox(part, reference)) {
        return false;
    }
    // Both boxes move from reduced coordinates to buffer positions by the same offset, which keeps
    // their relation to each other.
    part.x -= origin_.x;
    part.y -= origin_.y;
    reference.x -= origin_.x;
    reference.y -= origin_.y;
    std::unique_ptr<BMPIF> source = createAdapter();
    if (source == nullptr) {
        return false;
    }
    BMPIF &from = *source;
    const bool fourChannels = from.getBytesPerPixel() == 4;
    if (drawQuality_ == 2) {
        // Four channels drawn smaller on either axis go through the super-sampling resize
        // below; drawn at least as large, and one channel always, through area averaging.
        const bool smaller = destinationBox.w < reference.w || destinationBox.h < reference.h;
        if (!fourChannels) {
            return drawScaled<ExScaleImageHQ8>(from, part, reference, destination, destinationBox);
        }
        if (!smaller) {
            return appServices().cpuLevel >= 2
                       ? drawScaled<ExScaleImageHQ32Simd>(from, part, reference, destination,
                                                          destinationBox)
                       : drawScaled<ExScaleImageHQ32>(from, part, reference, destination,
                                                      destinationBox);
        }
    }
    // The platform resize over direct rows: super-sampling at quality 2, point sampling at
    // quality 0, linear otherwise.
    if (!from.hasDirectRows() || !destination.hasDirectRows()) {
        return false;
    }
    const std::int32_t interpolation = drawQuality_ == 2   ? interSuper
                                       : drawQuality_ == 0 ? interNearest
                                                           : interLinear;
    return fourChannels ? drawScaled<ScaleImageResize32>(from, part, reference, destination,
                                                         destinationBox, interpolation)
                        : drawScaled<ScaleImageResize8>(from, part, reference, destination,
                                                        destinationBox, interpolation);
}

// No scaling takes place: both adapters must offer direct rows and the same pixel size, and the
// pixels go to the same position they had in the other image.
bool ReducedImage::copyFrom(ReducedImage &other) {
    if (!other.isReady()) {
        return false;
    }
    std::unique_ptr<BMPIF> from = other.createAdapter();
    std::unique_ptr<BMPIF> to = createAdapter();
    if (from == nullptr || to == nullptr || !from->hasDirectRows() || !to->hasDirectRows() ||
        from->getBytesPerPixel() != to->getBytesPerPixel() || !from->isValid()) {
        return false;
    }
    PlainRowFn fn = nullptr;
    switch (from->getBytesPerPixel()) {
    case 1:
        fn = copyPixels<1>;
        break;
    case 2:
        fn = copyPixels<2>;
        break;
    case 4:
        fn = copyPixels<4>;
        break;
    default:
        return false;
    }
    const Box all = from->getRect();
    return copyImageRect(*to, all.position(), *from, all, fn);
}

bool ReducedPaperImage::configure(Size target, const Box &configured, const DibCore *source) {
    if (sameFrame(target, configured)) {
        return true;
    }
    // The new frame is stored before the source is taken because layoutAndBuild computes the
    // factor from it.
    setFrame(target, configured);
    if (!setSource(source)) {
        return true; // same source object: left not ready, owners scale directly
    }
    return layoutAndBuild();
}

// Compares addresses only, so changed pixels in the same image must be announced through update.
// The pointer is borrowed: the image has to outlive its use here.
bool ReducedPaperImage::setSource(const DibCore *source) {
    if (source == source_) {
        return false;
    }
    source_ = source;
    invalidate();
    return true;
}

bool ReducedPaperImage::getSourceRect(Box &out) const {
    if (!isSourceValid()) {
        return false;
    }
    out = Box::fromSize(source_->size());
    return true;
}

Box ReducedPaperImage::getFrameRect() const {
    return source_ != nullptr ? Box::fromSize(source_->size()) : Box{};
}

// The adapter works on reduced_ itself, so it must not be used after this object is gone. The sign
// of the stride tells it the row order.
std::unique_ptr<BMPIF> ReducedPaperImage::createAdapter() {
    return std::make_unique<DibBMPIF>(&reduced_, reduced_.stride > 0);
}

bool ReducedPaperImage::build() {
    return buildPixels(reduced_, 0);
}

bool ReducedPaperImage::update(Box &rect) {
    // rect is clipped in place, so the caller sees afterwards which part of the source was
    // covered.
    if (!isSourceValid() || !reduced_.isValid() || !intersectBox(rect, sourceRect_)) {
        return false;
    }
    if (factor_ != 1) {
        // Whole blocks of factor x factor source pixels, each reduced pixel from its own block:
        // a rectangle reduced alone then gives the pixels a reduction of the whole gives. The
        // source's last part block, which the reduced frame leaves out, is left out here too.
        const std::int32_t f = factor_;
        // The near edges round down and the far edges round up to whole blocks. With factor 3, a
        // frame at 0 and 100 wide, x 4 and width 4 give blocks 1 to 3, which is source columns 3
        // to 8.
        const std::int32_t left = (rect.x - frame_.x) / f;
        const std::int32_t top = (rect.y - frame_.y) / f;
        const std::int32_t right = std::min((rect.x + rect.w - frame_.x + f - 1) / f, frame_.w / f);
        const std::int32_t bottom =
            std::min((rect.y + rect.h - frame_.y + f - 1) / f, frame_.h / f);
        // A change that touches only the left-out remainder has no reduced pixel to refresh, which
        // counts as success. In the same example column 99 gives left 33 and right 33.
        if (right <= left || bottom <= top) {
            return true;
        }
        const Box blocks{frame_.x + left * f, frame_.y + top * f, (right - left) * f,
                         (bottom - top) * f};
        const Box mapped = map(blocks);
        const Box dst = destinationBox(mapped.position(),
                                       {mapped.x + mapped.w, mapped.y + mapped.h}, reduced_.size());
        return !dst.isEmpty() && reduceScale(*source_, blocks, reduced_, dst);
    }
    // At factor 1 the pixels are copied unscaled; clipTransfer adjusts both the position and the
    // source box before the copy.
    Point at{rect.x - origin_.x, rect.y - origin_.y};
    Box from = rect;
    if (!clipTransfer(reduced_.size(), source_->size(), at, from)) {
        return false;
    }
    reduced_.copyRect(at, *source_, from);
    return true;
}

} // namespace morvane
