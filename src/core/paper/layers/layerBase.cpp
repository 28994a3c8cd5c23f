/*
 * Implements the pixel storage, attributes, preview and thumbnail that the layer kinds share, and
 * the few steps in which normal, single-colour and folder layers differ. create sets the rectangle
 * and attributes first and then lets the kind's makeImage build its block planes over that
 * rectangle; extra planes for the border are added only on demand. The reduced preview is made
 * lazily from the image, and the thumbnail is drawn from it, or straight from the pixels when no
 * preview can be had. The preview points at the image, so it has to go before the image does.
 */
#include "core/paper/layers/layerBase.h"

#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/blockWalk.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/scaleImageBL.h"
#include "core/base/scaleImageNN.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blkPlanesBorder.h"
#include "core/paper/layers/layerList.h"
#include "core/view/reducedBlockImage.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace morvane {

namespace {

// Serial numbers of every layer made in the process, the first one 0. Atomic: a file reader
// makes layers on several threads at once.
std::atomic<std::int32_t> serialCounter{0};

constexpr std::int32_t kBlockSize = 64;
constexpr std::int32_t kThumbnailSide = 32;

} // namespace

const char *layerTypeName(std::int32_t type) {
    switch (type) {
    case kLayerTypeBase:
        return "(LayerBase)";
    case kLayerTypeNormal:
        return "レイヤ";
    case kLayerTypeSingleColor:
        return "単色レイヤ";
    case kLayerTypeFolder:
        return "レイヤフォルダ";
    default:
        return "unknown LayerType";
    }
}

LayerBase::LayerBase(std::int32_t index, LayerList *owner)
    : index_(index), serial_(serialCounter.fetch_add(1, std::memory_order_relaxed)), owner_(owner) {
}

LayerBase::~LayerBase() = default;

std::uint32_t LayerBase::color() const {
    std::uint32_t neutral = 0;
    BlendModeTable::neutralColor(neutral, attrs_.blendMode);
    return neutral;
}

bool LayerBase::getInfo(LayerInfo &info) const {
    info.attrs = attrs_;
    info.name = name_;
    info.rect = rect_;
    info.thumbPlacement = thumbPlacement_;
    // This points at the layer's own thumbnail, so it is good only while the layer lives, and it
    // shows later changes.
    info.thumbnail = &thumbnail_;
    info.type = type();
    info.color = color();
    info.isFolder = isFolder() ? 1 : 0;
    info.collapsed = isCollapsed() ? 1 : 0;
    info.hasTexture = hasTexture() ? 1 : 0;
    if ((info.request & LayerInfo::kMemory) != 0) {
        std::uint64_t bytes = hasImage() ? image_->usedBytes() : 0;
        bytes += hasExtraPlanes() ? extra_->usedBytes() : 0;
        // The sum is made in 64 bits and capped for the 32-bit field: 3 GiB in use is reported as
        // 2147483647.
        info.memory = static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, INT32_MAX));
    }
    return true;
}

// Only the name and the attributes are taken over; the rectangle, colour, type and other fields
// that getInfo fills in are ignored here.
bool LayerBase::setInfo(const LayerInfo &info) {
    // The name's copy is the one step that can fail (for memory); it leaves the layer as it was.
    name_ = info.name;
    attrs_ = info.attrs;
    return true;
}

// Copying the texture is the only step that can fail; a source without one leaves this layer
// without one too.
bool LayerBase::copyAttributes(const LayerBase &source) {
    attrs_ = source.attrs_;
    name_ = source.name_;
    // Collapsing is carried over in one direction only: an expanded source does not expand a
    // collapsed layer.
    if (source.isCollapsed()) {
        setCollapsed(true);
    }
    // Copying a layer onto itself stops here, before its texture would be copied from itself.
    if (&source == this) {
        return true;
    }
    if (source.hasTexture()) {
        return copyTextureFrom(source);
    }
    setTexture(nullptr, nullptr);
    return true;
}

std::int32_t LayerBase::writableChannels() const {
    // Each protection flag takes its channels out of the mask, so with both set the result is 0
    // and nothing may be written.
    return (attrs_.colorProtect != 0 ? 0 : colorChannels()) |
           (attrs_.alphaProtect != 0 ? 0 : alphaChannels());
}

bool LayerBase::isOutsidePaper() const {
    if (owner_ == nullptr) {
        return false;
    }
    // The sums are made in 64 bits because a far-off layer could overflow 32: x 2147483600 plus w
    // 100 is beyond INT32_MAX. A layer that ends exactly at the paper's edge is still inside.
    return rect_.x < 0 || rect_.y < 0 || std::int64_t{rect_.x} + rect_.w > owner_->paperWidth() ||
           std::int64_t{rect_.y} + rect_.h > owner_->paperHeight();
}

bool LayerBase::getPixel(Point point, std::uint32_t &out) const {
    return image_ != nullptr && image_->getPixel(point, out);
}

bool LayerBase::fill(std::uint32_t color) {
    return image_ != nullptr && image_->fill(color);
}

bool LayerBase::fillChannels(const Box &rect, std::uint32_t color, std::uint32_t channels) {
    return image_ != nullptr && image_->fillBox(rect, color, channels);
}

// The rectangle and attributes are set before makeImage because the kinds create their planes over
// rect_. When makeImage fails the layer is left without images but with the new rectangle and
// attributes; when only the thumbnail fails, the image stays although the result is false.
bool LayerBase::create(Size paperSize, const Box &rect, const LayerAttrs &attributes,
                       bool previewNow) {
    freeImages();
    // A folder holds no pixels of its own and covers the paper, whatever canvas it is made
    // with: one converted from a layer keeps nothing of the layer's canvas, and the paper file
    // reads every folder back over the paper.
    rect_ = isFolder() ? Box::fromSize(paperSize) : rect;
    attrs_ = attributes;
    if (!makeImage()) {
        freeImages();
        return false;
    }
    if (previewNow) {
        updatePreview(paperSize);
    }
    return resizeThumbnail(paperSize);
}

bool LayerBase::resizeThumbnail(Size paperSize) {
    // A thumbnail that already has the right size is used again, so the allocation, and with it
    // the failure, happens only when it is missing or of another size.
    if (!(thumbnail_.isValid() && thumbnail_.width == kThumbnailSide &&
          thumbnail_.height == kThumbnailSide) &&
        !thumbnail_.create(kThumbnailSide, kThumbnailSide, true)) {
        return false;
    }
    fitBoxNoEnlarge(thumbPlacement_, {kThumbnailSide, kThumbnailSide}, paperSize);
    thumbnail_.fillAll(0);
    return true;
}

bool LayerBase::extractExtraPlanes(Box &rect, std::unique_ptr<PlaneArrayN> &out) {
    // Having no extra planes counts as success and leaves out untouched, so a caller has to look
    // at out as well as at the result.
    if (extra_ == nullptr) {
        return true;
    }
    return extra_->kind() == kBlkPlaneGA8Kind && extra_->extractPlanes(rect, out);
}

bool LayerBase::initImage(bool reducePreview) {
    // The alpha byte is masked off, so the layer starts fully transparent: a neutral colour of
    // 0xFFFFFFFF is filled in as 0x00FFFFFF.
    const std::uint32_t neutral = color() & 0x00FFFFFF;
    if (image_ == nullptr || !image_->fill(neutral)) {
        return false;
    }
    if (extra_ != nullptr && !extra_->fill(0)) {
        return false;
    }
    resetPreview(neutral, reducePreview);
    return true;
}

void LayerBase::freeImages() {
    // The preview reads the image; it must not outlive it.
    preview_.reset();
    previewWanted_ = false;
    image_.reset();
    extra_.reset();
}

// Without a preview this only notes that one is wanted and for which paper size; preview() makes
// it at first use. A preview that exists is pointed at the current image and size at once.
bool LayerBase::updatePreview(Size paperSize) {
    if (!hasImage()) {
        return false;
    }
    previewWanted_ = true;
    previewPaper_ = paperSize;
    if (preview_ != nullptr) {
        return preview_->configure(ReducedImage::kTarget, Box::fromSize(paperSize), image_.get());
    }
    return true;
}

ReducedLayerImage *LayerBase::preview() const {
    // An existing preview is handed out only when it is ready, and a missing one is made only
    // after updatePreview asked for it.
    if (preview_ != nullptr || !previewWanted_ || !hasImage()) {
        return preview_ != nullptr && preview_->isReady() ? preview_.get() : nullptr;
    }
    return failOnMemoryFailure<ReducedLayerImage *>(nullptr, [&]() -> ReducedLayerImage * {
        auto made = std::make_unique<ReducedLayerImage>(ReducedImage::kTarget,
                                                        Box::fromSize(previewPaper_), 1);
        made->setQuality(0, 2);
        Box all = rect_;
        if (!made->attach(image_.get()) || !made->update(all)) {
            return nullptr;
        }
        // The preview is stored only after attaching and the first full update have succeeded.
        // After a failure the member stays empty and previewWanted_ stays set, so the next call
        // tries again.
        preview_ = std::move(made);
        return preview_.get();
    });
}

// An estimate of what a layer costs before it holds any pixels. The fixed part is 32 x 32 x 4 =
// 4096 bytes of thumbnail plus 8192, 12288 in all; the block tables of four planes over the
// rectangle's grid are added to it. If the grid cannot be set, only the fixed part is returned.
std::uint64_t LayerBase::bytesBeforePixels(const Box &rect) {
    constexpr std::uint64_t kPlanes = 4;
    // The layer, its planes with their row tables, its name: a generous round figure.
    constexpr std::uint64_t kObjects = 8192;
    std::uint64_t bytes = std::uint64_t{kThumbnailSide} * kThumbnailSide * 4 + kObjects;
    BlockBase grid(kBlockSize, 1);
    if (grid.setRect(rect)) {
        bytes += kPlanes * static_cast<std::uint64_t>(grid.cols) *
                 static_cast<std::uint64_t>(grid.rows) * sizeof(ImgBlock);
    }
    return bytes;
}

std::uint64_t LayerBase::previewBytes() {
    return std::uint64_t{ReducedImage::kTarget.w} * ReducedImage::kTarget.h * 4;
}

void LayerBase::releasePreview() {
    preview_.reset();
}

bool LayerBase::thumbnailFromImage(Size paperSize) {
    updatePreview(paperSize);
    const bool drawn = updateThumbnail(rect_);
    // Only the preview's memory is given back: previewWanted_ stays set, so preview() can make it
    // again later.
    releasePreview();
    return drawn;
}

namespace {

// Point sampling of four-byte pixels, for the thumbnail drawn without a preview.
class PointSampler32 final : public ScaleImageNN {
public:
    using ScaleImageNN::ScaleImageNN;
    void copyPixel(std::uint8_t *to, const std::uint8_t *from) override {
        std::memcpy(to, from, 4);
    }
    void putSample(std::uint8_t *dst, const std::uint8_t *src) override {
        std::memcpy(dst, src, 4);
    }
};

} // namespace

// Redraws the thumbnail after changes in rects, which are in paper coordinates. It does nothing
// and returns false when no rectangle touches the layer. The true result also covers the case
// where the preview found nothing to update and the picture was left alone.
bool LayerBase::updateThumbnail(std::span<const Box> rects) {
    const bool meetsLayer = std::any_of(rects.begin(), rects.end(), [&](const Box &rect) {
        Box onLayer = rect;
        return intersectBox(onLayer, rect_);
    });
    if (!thumbnail_.isValid() || !meetsLayer) {
        return false;
    }
    return failOnMemoryFailure(false, [&] {
        DibBMPIF target(&thumbnail_, thumbnail_.stride > 0);
        // A preview made now is made from the image as it is and shows every change.
        const bool made = preview_ == nullptr;
        if (ReducedLayerImage *reduced = preview()) {
            bool updated = made;
            for (const Box &rect : rects) {
                Box part = rect;
                // A fresh preview skips the update through !made. For an older one the update
                // stands to the left of ||, so it runs for each rectangle even after one has
                // already reported a change.
                updated = (!made && reduced->update(part)) || updated;
            }
            // The thumbnail shows the paper: a change outside it leaves the picture alone.
            if (!updated || reduced->drawTo(rect_, target, thumbPlacement_, true)) {
                return true;
            }
        }
        // Reached when no preview could be had or drawing from it failed: the pixels are then
        // sampled directly from the block planes.
        if (!hasImage()) {
            return false;
        }
        BlkPlaneBMPIF source(image_.get());
        PointSampler32 scaler(&source, &target);
        return clipScaleBoxes(scaler, &source, rect_, rect_, &target, thumbPlacement_);
    });
}

bool LayerBase::renderTo(Dib32 &image, Size maxSize) {
    if (!hasImage() || rect_.w <= 0 || rect_.h <= 0 || maxSize.w <= 0 || maxSize.h <= 0) {
        return false;
    }
    Box fitted;
    fitBox(fitted, maxSize, rect_.size());
    // Only the fitted size is used, not the position, so the picture starts at 0, 0 and the image
    // is made exactly as large as the scaled layer.
    const Box whole{0, 0, fitted.w, fitted.h};
    if (whole.isEmpty() || !ensureImageSize(image, whole.size(), true)) {
        return false;
    }
    DibBMPIF target(&image, image.stride > 0);
    if (ReducedLayerImage *reduced = preview()) {
        // The preview's result is final here; unlike in updateThumbnail, a failed draw does not
        // fall back to the pixels.
        return reduced->drawTo(rect_, target, whole, false);
    }
    BlkPlaneBMPIF source(image_.get());
    ScaleImageBL32 scaler(&source, &target);
    return scaler.scale(rect_, whole);
}

bool LayerBase::extractPlane(std::int32_t index, std::unique_ptr<BlkImgChannel> &out) const {
    if ((type() != kLayerTypeNormal && type() != kLayerTypeSingleColor) || !hasImage()) {
        return false;
    }
    const BlkImgChannel *plane = image_->plane(index);
    if (plane == nullptr) {
        return false;
    }
    // The plane is built aside and handed over only when the copy succeeded, so out keeps its old
    // value on failure.
    auto copy = std::make_unique<BlkImgChannel>(plane->blockSize);
    if (!copyFrom(*copy, *plane)) {
        return false;
    }
    out = std::move(copy);
    return true;
}

// Draws the border into the layer's own pixels and then drops the extra planes. A single-colour
// layer returns true with its extra planes kept, so success does not mean that they are gone.
bool LayerBase::flattenBorderPlane() {
    if (type() == kLayerTypeSingleColor) {
        return true;
    }
    if (type() != kLayerTypeNormal) {
        return false;
    }
    if (!hasExtraPlanes() || extra_->kind() != kBlkPlaneGA8Kind) {
        return true;
    }
    if (!hasImage() ||
        !copyWithValue(*image_, *extra_, rect_.position(), rect_, attrs_.borderValue)) {
        return false;
    }
    // Released only after the border has been drawn into the image; on a failed copy the layer
    // still has its border planes.
    extra_.reset();
    return true;
}

std::unique_ptr<BlkPlaneBGRA8> LayerBase::copyFlattened(Point point, Box rect) {
    const bool singleColor = type() == kLayerTypeSingleColor;
    // The intersection also cuts rect itself down to the layer, and point is where the corner of
    // that cut rectangle lands. For a layer at 0, 0 and a request of 50 x 50 at -10, 0, the copy
    // is 40 wide and its first column is the layer's column 0.
    if ((type() != kLayerTypeNormal && !singleColor) || !hasImage() || !intersectBox(rect, rect_)) {
        return nullptr;
    }
    // Made where the pixels lie on the paper, so that the border and the texture meet them
    // there, and moved to point at the end.
    auto copy = std::make_unique<BlkPlaneBGRA8>(kBlockSize);
    if (!copy->create(rect, true)) {
        return nullptr;
    }
    Point at = rect.position();
    Box from = rect;
    if (singleColor) {
        // The colour planes hold no pixels of their own: the colour, then the painted alpha.
        BlkImgChannel &alpha = *copy->plane(3);
        const BlkImgChannel &source = *image_->plane(3);
        // The flag stops further copying after the first piece that fails, and it is checked
        // beside the walk's own result so that a failed piece cannot be lost.
        bool piecesCopied = true;
        const bool walked = copy->fillBox(rect, color(), 7) &&
                            copy->transferPlanes(*image_, at, from, [&](Point d, const Box &s) {
                                piecesCopied = piecesCopied && alpha.copyRectFrom(d, s, source);
                                return piecesCopied;
                            });
        if (!walked || !piecesCopied) {
            return nullptr;
        }
    } else if (!copy->copyRectFrom(*image_, at, from)) {
        return nullptr;
    }
    // A failed border or texture step leaves the copy without it.
    if (hasExtraPlanes()) {
        copyWithValue(*copy, *extra_, rect.position(), rect, attrs_.borderValue);
    }
    if (hasTexture()) {
        applyTexture(copy.get());
    }
    if (point == rect.position()) {
        return copy;
    }
    // The pixels are copied a second time into planes created at point, since the first copy lies
    // at the paper position.
    auto moved = std::make_unique<BlkPlaneBGRA8>(kBlockSize);
    at = point;
    from = rect;
    if (!moved->create(Box::set(point, rect.size()), true) ||
        !moved->copyRectFrom(*copy, at, from)) {
        return nullptr;
    }
    return moved;
}

// Tells whether a preview exists or could be made, without making one. A true result is no
// promise: preview() can still return null when memory runs out.
bool LayerBase::hasPreview() const {
    return preview_ != nullptr ? preview_->isReady() : previewWanted_ && hasImage();
}

bool LayerBase::resetPreview(std::uint32_t color, bool reducePreview) {
    // A preview not made yet is made from the image as it is then.
    if (reducePreview && preview_ != nullptr && preview_->isReady()) {
        Box all = rect_;
        preview_->update(all);
    }
    if (!thumbnail_.isValid()) {
        return false;
    }
    Box placement = thumbPlacement_;
    // Only the placement is painted, so the thumbnail's area around the picture keeps its zero
    // fill from resizeThumbnail.
    thumbnail_.fillBoxClipped(placement, color);
    return true;
}

bool LayerBase::hasImage() const {
    return image_ != nullptr && image_->isValid();
}

std::int32_t LayerBase::pixelSize() const {
    return hasImage() ? image_->bytesPerSample() : 0;
}

std::int32_t LayerBase::planeCount() const {
    return hasImage() ? image_->planeCount : 0;
}

bool LayerBase::hasExtraPlanes() const {
    return extra_ != nullptr && extra_->isValid();
}

// The index counts within the extra planes, not within the image's colour and alpha planes; null
// when there are none.
BlkImgChannel *LayerBase::planeAt(std::int32_t index) const {
    return hasExtraPlanes() ? extra_->plane(index) : nullptr;
}

bool LayerBase::copyExtraPlane(BMPIF &image, std::int32_t index, const Box &rect, Point point) {
    BlkImgChannel *plane = planeAt(index);
    // A constant plane takes no pixels.
    if (isFolder() || plane == nullptr || plane->getKind() != kBlkImgChannelKind ||
        !image.isValid())
        return false;
    Box from = rect;
    return plane->importFromImage(point, image, from);
}

// Planes that already cover the layer's rectangle are kept with their contents. If the box
// differs, new planes filled with 0 take their place and the old contents are lost.
bool LayerBase::createExtraPlanes() {
    if (hasExtraPlanes() && extra_->box() == rect_) {
        return true;
    }
    auto planes = std::make_unique<BlkPlaneGA8>(kBlockSize);
    if (!planes->create(rect_, true) || !planes->fill(0)) {
        return false;
    }
    // Replaced only once the new planes are complete, so a failure leaves the old ones in place.
    extra_ = std::move(planes);
    return true;
}

bool LayerBase::copyExtraPlanesFrom(const LayerBase &source, Point point, const Box &rect) {
    // A source without extra planes is a success that changes nothing: extra planes this layer
    // already has are not cleared.
    if (!source.hasExtraPlanes()) {
        return true;
    }
    // The type is compared first, so a mismatch returns before any planes are created.
    if (source.type() != type() || !createExtraPlanes()) {
        return false;
    }
    Box from = rect;
    return extra_->copyFrom(*source.extra_, point, from);
}

// Rebuilds this layer as a copy of source, at the same place on the paper. The source must be
// another layer, since create frees this layer's images before anything is copied. A failure after
// create leaves the layer partly filled, so the result must be checked before it is used.
bool LayerBase::duplicateFrom(const LayerBase &source, bool keepName) {
    if (owner_ == nullptr || !source.hasImage() ||
        !create(owner_->paperSize(), source.rect_, source.attrs_)) {
        return false;
    }
    Point at = source.rect_.position();
    Box from = source.rect_;
    if (!image_->copyFrom(*source.image_, at, from)) {
        return false;
    }
    // This follows create because create frees the images and sets only the rectangle and
    // attributes; the name, the texture and the extra planes are brought over here.
    if (!copyAttributes(source) ||
        !copyExtraPlanesFrom(source, source.rect_.position(), source.rect_)) {
        return false;
    }
    if (source.thumbnail_.isValid() && thumbnail_.isValid()) {
        thumbnail_.copyRect({0, 0}, source.thumbnail_,
                            {0, 0, source.thumbnail_.width, source.thumbnail_.height});
    }
    // The copy's preview is made from its image when first drawn from, as the source's was.
    if (!keepName) {
        name_ = source.name_ + " (コピー)";
    }
    return true;
}

namespace {
// Rows of the picture held at once while its darkness becomes a single-colour layer's ink.
constexpr std::int32_t kLuminanceRows = 128;
} // namespace

bool LayerBase::alphaFromLuminance(const LayerBase &source) {
    if (!hasImage() || !source.hasImage()) {
        return false;
    }
    // The planes' paste reads whole rows of the picture: a row cache over the source planes
    // gives them.
    BlkPlaneCachedBMPIF picture(source.image());
    picture.minRows = kLuminanceRows;
    // The row buffer is set up before the paste starts, so a failure here leaves this layer's
    // alpha as it was.
    if (!picture.beginRows(kLuminanceRows))
        return false;
    // The picture's corner is placed at this layer's corner, wherever the source lies on the
    // paper.
    Point at = rect_.position();
    Box from = source.rect_;
    return image_->alphaFromImage(at, picture, from);
}

std::uint64_t LayerBase::compact() {
    std::uint64_t freed = 0;
    if (hasImage()) {
        freed += image_->compact();
    }
    if (hasExtraPlanes()) {
        freed += extra_->compact();
    }
    return freed;
}

bool LayerBase::contentBounds(Rect &out) const {
    Box bounds;
    // Only the alpha plane counts, so pixels with colour but alpha 0 are not content.
    if (hasImage() && image_->planeNonZeroBounds(alphaPlaneIndex(), bounds) && !bounds.isEmpty()) {
        out = bounds.toRect();
        return true;
    }
    out = {0, 0, 8, 8};
    return false;
}

bool Layer::makeImage() {
    auto image = std::make_unique<BlkPlaneBGRA8>(kBlockSize);
    if (!image->create(rect_, true)) {
        return false;
    }
    image_ = std::move(image);
    return true;
}

bool SingleColorLayer::makeImage() {
    auto image = std::make_unique<BlkPlaneXXXA8>(kBlockSize);
    if (!image->create(rect_, true)) {
        return false;
    }
    // The planes get the colour before they become the layer's image, so a colour set while there
    // was no image still takes effect.
    image->setColor(color_);
    image_ = std::move(image);
    return true;
}

void SingleColorLayer::setColor(std::uint32_t color) {
    color_ = color;
    // The kind is checked before the cast; without an image the colour is only remembered, and
    // makeImage passes it on later.
    if (image_ != nullptr && image_->kind() == kBlkPlaneXXXA8Kind) {
        static_cast<BlkPlaneXXXA8 &>(*image_).setColor(color);
        updateThumbnail(rect_);
    }
}

bool SingleColorLayer::getPixel(Point point, std::uint32_t &out) const {
    if (!Layer::getPixel(point, out)) {
        return false;
    }
    // The alpha comes from the painted plane and the colour from the layer: alpha 0x80 with colour
    // 0x00FF3020 reads as 0x80FF3020.
    out = (out & 0xFF000000) | (color_ & 0x00FFFFFF);
    return true;
}

bool SingleColorLayer::copyAttributes(const LayerBase &source) {
    Layer::copyAttributes(source);
    // A source of another kind leaves this layer's colour alone. For a single-colour source,
    // setColor also recolours the planes and redraws the thumbnail.
    if (source.type() == kLayerTypeSingleColor) {
        setColor(source.color());
    }
    return true;
}

bool LayerFolder::makeImage() {
    // A folder gets dummy planes, so hasImage and the calls that depend on it can treat it like
    // the other kinds.
    auto image = std::make_unique<BlkPlaneDummyBGRA8>(kBlockSize);
    if (!image->create(rect_, true)) {
        return false;
    }
    image_ = std::move(image);
    return true;
}

bool LayerFolder::getPixel(Point, std::uint32_t &out) const {
    // Every point of a folder reads as white with alpha 0, and the call succeeds outside the
    // rectangle too.
    out = 0xFFFFFF;
    return true;
}

bool LayerFolder::setCollapsed(bool collapsed) {
    const bool changed = collapsed_ != collapsed;
    collapsed_ = collapsed;
    return changed;
}

// Fills in the layer's own values only: scaling by parent folders and binding a texture are left
// to the caller. borderPlane points into the layer's extra planes, so params must not be used
// after flattenBorderPlane, createExtraPlanes or freeImages has replaced or dropped them.
void setFromLayer(BlendParams &params, const LayerBase &layer) {
    const LayerAttrs &attrs = layer.attrs();
    params.opacity = attrs.opacity;
    params.mode = attrs.blendMode;
    params.borderPlane = layer.hasExtraPlanes() ? layer.extraPlanes()->plane(1) : nullptr;
    params.borderValue = attrs.borderValue;
}

} // namespace morvane
