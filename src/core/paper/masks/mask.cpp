/*
 * Holds a mask's 8-bit block image with two pictures derived from it, a thumbnail and a reduced
 * image. createImage builds them in order: the image over rect_, the reduced image attached to its
 * plane, then a cleared thumbnail. A whole fill refreshes both pictures itself, while the
 * rectangle edits change the image alone, so updateThumbnail has to follow them. MaskBase runs
 * these sequences and Mask supplies the allocation steps.
 */
#include "core/paper/masks/mask.h"

#include "core/base/appException.h"
#include "core/paper/masks/maskList.h"
#include "core/view/reducedBlockImage.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

std::int32_t nextSerial() {
    // Serials start at 1 and grow with each mask built, so a copy made with its source's index
    // still has a serial of its own.
    static std::int32_t counter = 0;
    return ++counter;
}

std::int32_t clampToInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Nearest-neighbour scaling of a mask image's whole rectangle onto dst; only destination
// pixels whose source lies inside clip are written.
void scaleMaskInto(const BlkPlaneA8 &src, const Box &srcRect, Channel &dst, const Box &dstBox,
                   const Box &clip) {
    if (srcRect.isEmpty() || dstBox.isEmpty())
        return;
    const BlkImgChannel *plane = src.plane(0);
    if (!plane)
        return;
    for (std::int32_t v = 0; v < dstBox.h; ++v) {
        const std::int32_t dy = dstBox.y + v;
        if (dy < 0 || dy >= dst.height)
            continue;
        // Each destination row samples the source at its centre, in integers: from 100 rows to 40,
        // v 0 reads row 100 / 80 = 1 and v 39 reads row 7900 / 80 = 98. The result stays below
        // srcRect.h, so no clamp is needed.
        const auto sy = static_cast<std::int32_t>(
            srcRect.y + (std::int64_t{2 * v + 1} * srcRect.h) / (std::int64_t{2} * dstBox.h));
        // Destination pixels with a source outside the clip keep their value, which lets a small
        // edit refresh part of a thumbnail.
        if (sy < clip.y || sy >= clip.y + clip.h)
            continue;
        std::uint8_t *row = dst.getPixelPtr(0, dy);
        for (std::int32_t u = 0; u < dstBox.w; ++u) {
            const std::int32_t dx = dstBox.x + u;
            if (dx < 0 || dx >= dst.width)
                continue;
            const auto sx = static_cast<std::int32_t>(
                srcRect.x + (std::int64_t{2 * u + 1} * srcRect.w) / (std::int64_t{2} * dstBox.w));
            if (sx < clip.x || sx >= clip.x + clip.w)
                continue;
            std::uint8_t value = 0;
            if (plane->readRow(Point{sx, sy}, 1, &value, 1) == 1)
                row[dx] = value;
        }
    }
}

} // namespace

MaskBase::MaskBase(std::int32_t index, MaskList *owner)
    : index_(index), serial_(nextSerial()), owner_(owner) {}

MaskBase::~MaskBase() = default;

Size MaskBase::paperSize() const {
    return owner_ ? owner_->paperSize() : Size{};
}

BlkImgChannel *MaskBase::plane() const {
    return image_ ? image_->plane(0) : nullptr;
}

bool MaskBase::hasImage() const {
    return image_ && image_->isValid();
}

bool MaskBase::getPixel(Point point, std::uint32_t &value) const {
    return hasImage() && image_->getPixel(point, value);
}

bool MaskBase::fill(std::uint32_t value) {
    if (!hasImage() || !image_->fill(value))
        return false;
    if (hasReducedImage()) {
        Box r = rect_;
        reduced_->update(r);
    }
    // The thumbnail has 8-bit samples, so only the low byte of value is used.
    if (thumbnail_.isValid())
        thumbnail_.fillAll(value & 0xFF);
    return true;
}

bool MaskBase::fillRect(const Box &rect, std::uint32_t value, std::uint32_t planeMask) {
    return hasImage() && image_->fillBox(rect, value, planeMask);
}

bool MaskBase::applyRect(const Box &rect, std::uint32_t value, FillPixelFn fn) {
    return hasImage() && image_->applyBox(rect, value, fn);
}

bool MaskBase::xorRect(const Box &rect, std::uint32_t value) {
    return hasImage() && image_->xorBox(rect, value);
}

// The name and thumbnail are lent as pointers to members, valid only as long as this mask keeps
// them. Without an image the rectangle is empty, and memory is written only when the request flag
// asks for it.
bool MaskBase::getInfo(MaskInfo &info) const {
    info.name = &name_;
    info.rect = hasImage() ? rect_ : Box{};
    const bool thumb = thumbnail_.isValid();
    info.thumbBox = thumb ? thumbBox_ : Box{0, 0, kThumbSide, kThumbSide};
    info.thumbnail = thumb ? &thumbnail_ : nullptr;
    if (info.requestFlags & MaskInfo::kWantMemory)
        info.memory = hasImage() ? clampToInt(static_cast<std::int64_t>(image_->usedBytes())) : 0;
    return true;
}

bool MaskBase::setInfo(const MaskInfo &info) {
    if (info.name)
        name_ = *info.name;
    return true;
}

void MaskBase::freeImage() {
    // The reduced image goes first because it is attached to a plane that the block image owns.
    reduced_.reset();
    image_.reset();
}

std::int32_t MaskBase::pixelSize() const {
    return hasImage() ? image_->bytesPerSample() : 0;
}

bool MaskBase::hasReducedImage() const {
    return reduced_ && reduced_->isReady();
}

bool MaskBase::createImage(Size paper, const Box &rect) {
    freeImage();
    // createPlanes takes its size from rect_, so this must be set before the call; if that fails,
    // the mask has the new rectangle but no image.
    rect_ = rect;
    if (!createPlanes())
        return false;
    // The result is ignored on purpose of control flow: a mask works without a reduced image, and
    // users of it ask hasReducedImage first.
    prepareReducedImage(paper);
    return updateThumbnailFrame(paper);
}

bool MaskBase::updateThumbnailFrame(Size paper) {
    if ((!thumbnail_.isValid() || thumbnail_.width != kThumbSide ||
         thumbnail_.height != kThumbSide) &&
        !thumbnail_.create(kThumbSide, kThumbSide, true))
        return false;
    fitBoxNoEnlarge(thumbBox_, Size{kThumbSide, kThumbSide}, paper);
    thumbnail_.fillAll(0);
    return true;
}

bool MaskBase::updateThumbnail(const Box &rect) {
    if (!hasImage() || !thumbnail_.isValid())
        return false;
    if (hasReducedImage()) {
        Box r = rect;
        reduced_->update(r);
    }
    Box clip = rect;
    // An edit outside the mask's rectangle leaves nothing to redraw and counts as success.
    if (!intersectBox(clip, rect_))
        return true;
    scaleMaskInto(*image_, rect_, thumbnail_, thumbBox_, clip);
    return true;
}

bool MaskBase::renderPreview(Channel &image, Size size) const {
    if (!hasImage() || size.w <= 0 || size.h <= 0 || rect_.isEmpty())
        return false;
    Box box{0, 0, size.w, size.h};
    const float maskAspect = static_cast<float>(rect_.w) / static_cast<float>(rect_.h);
    const float boxAspect = static_cast<float>(size.w) / static_cast<float>(size.h);
    // The side that would overflow the mask's proportions is shortened: a 200 x 100 mask in 64 x
    // 64 gives 64 x 32. A very flat mask, such as 300 x 1, would round down to height 0, which the
    // minimum of 1 below prevents.
    if (maskAspect > boxAspect)
        box.h = static_cast<std::int32_t>(std::int64_t{size.w} * rect_.h / rect_.w);
    else if (maskAspect < boxAspect)
        box.w = static_cast<std::int32_t>(std::int64_t{rect_.w} * size.h / rect_.h);
    // The image is only as large as the mask scaled into the size: every pixel is the mask's,
    // and whoever shows it centres it on a background of its own.
    box.w = std::max(box.w, 1);
    box.h = std::max(box.h, 1);
    if ((!image.isValid() || image.width != box.w || image.height != box.h) &&
        !image.create(box.w, box.h, true))
        return false;
    scaleMaskInto(*image_, rect_, image, box, rect_);
    return true;
}

// other must be a different mask, because createImage frees this one's image before any pixel is
// copied. The name changes last, so a failed copy keeps the old one.
bool MaskBase::copyFrom(const MaskBase &other) {
    if (!other.hasImage() || !createImage(other.paperSize(), other.rect_))
        return false;
    Point at = other.rect_.position();
    Box from = other.rect_;
    if (!image_->copyRectFrom(*other.image_, at, from))
        return false;
    // The thumbnail's bytes are taken over directly instead of being scaled again from the image.
    if (other.thumbnail_.isValid() && thumbnail_.isValid()) {
        const std::int32_t w = std::min(thumbnail_.width, other.thumbnail_.width);
        const std::int32_t h = std::min(thumbnail_.height, other.thumbnail_.height);
        for (std::int32_t y = 0; y < h; ++y)
            std::copy_n(other.thumbnail_.getPixelPtr(0, y), w, thumbnail_.getPixelPtr(0, y));
    }
    if (hasReducedImage()) {
        Box r = rect_;
        reduced_->update(r);
    }
    name_ = other.name_ + " (コピー)";
    return true;
}

std::uint64_t MaskBase::compact() {
    return hasImage() ? image_->compact() : 0;
}

bool MaskBase::contentBounds(Box &out) const {
    return hasImage() && image_->planeNonZeroBounds(0, out);
}

bool Mask::createPlanes() {
    try {
        auto planes = std::make_unique<BlkPlaneA8>(64);
        if (!planes->create(rect_, true))
            return false;
        // The member is replaced only once the planes have been created, so a failure here does
        // not leave a half-built image behind.
        image_ = std::move(planes);
        return true;
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
}

bool Mask::prepareReducedImage(Size paper) {
    BlkImgChannel *source = plane();
    if (!source || paper.w <= 0 || paper.h <= 0) {
        reduced_.reset();
        return false;
    }
    try {
        reduced_ = std::make_unique<ReducedMaskImage>(Box::fromSize(paper));
        reduced_->setQuality(0, 1);
        // If attaching fails the object stays, but hasReducedImage also asks isReady and so does
        // not count it.
        return reduced_->attach(source);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        reduced_.reset();
        return false;
    }
}

// Builds a new mask for owner with src's content shifted by offset. It returns null, with the
// partly built mask released, if any required step fails.
std::unique_ptr<Mask> Mask::copyOf(MaskList &owner, Point offset, const Mask &src) {
    if (!src.hasImage() || src.kind() != kMaskKind)
        return nullptr;
    Box content;
    // When no content bounds are found, the whole rectangle is copied instead.
    if (!src.contentBounds(content))
        content = src.rect();
    const Box moved{static_cast<std::int32_t>(std::int64_t{content.x} + offset.x),
                    static_cast<std::int32_t>(std::int64_t{content.y} + offset.y), content.w,
                    content.h};
    const Size paper = owner.paperSize();
    // The rectangle covers the paper and both places of the content. On 100 x 100 paper, content
    // at x 10, 20 wide, moved by -50 lands at x -40, so the mask spans x -40..99, a width of 140.
    const Box rect = unionOfBoxes(unionOfBoxes(content, moved), Box::fromSize(paper));
    if (!isBlockImageRect(rect))
        return nullptr;
    auto mask = std::make_unique<Mask>(src.index(), &owner);
    if (!mask->createImage(paper, rect))
        return nullptr;
    // The pixels go to the moved place alone; their former place is part of the rectangle but
    // receives no copy.
    Point at = moved.position();
    Box from = content;
    if (!mask->image()->copyRectFrom(*src.image(), at, from))
        return nullptr;
    // copyRectFrom writes the block image only, so the thumbnail and reduced image are brought up
    // to date here.
    mask->updateThumbnail(rect);
    mask->setName(src);
    mask->compact();
    return mask;
}

} // namespace morvane
