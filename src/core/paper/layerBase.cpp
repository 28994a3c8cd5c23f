/*
 * Holds the pixels, attributes, reduced preview and thumbnail of one layer and keeps them in step.
 * create stores the rectangle and attributes, lets the virtual makeImage choose the plane set for
 * the layer type, then attaches a preview and clears the thumbnail. A changed area reaches the
 * thumbnail through updateThumbnail, which refreshes the preview and draws it at thumbPlacement_.
 * The preview reads image_, so it has to be dropped or attached again whenever the image is
 * replaced. Extra planes are optional and made on demand.
 */
#include "core/paper/layerBase.h"

#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpifAdapters.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/layerList.h"
#include "core/view/reducedBlockImage.h"

#include <algorithm>
#include <climits>

namespace morvane {

namespace {

// Serial numbers of every layer made in the process, the first one 0.
std::int32_t serialCounter = 0;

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
    : index_(index), serial_(serialCounter++), owner_(owner) {}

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
    // The caller gets a pointer to this layer's own thumbnail, so it is good only while the layer
    // lives.
    info.thumbnail = &thumbnail_;
    info.type = type();
    info.color = color();
    info.isFolder = isFolder() ? 1 : 0;
    info.collapsed = isCollapsed() ? 1 : 0;
    info.hasTexture = hasTexture() ? 1 : 0;
    // The caller sets request beforehand. The sum is made in 64 bits and capped, so 3 GiB is
    // reported as 2147483647 instead of turning negative.
    if ((info.request & LayerInfo::kMemory) != 0) {
        std::uint64_t bytes = hasImage() ? image_->usedBytes() : 0;
        bytes += hasExtraPlanes() ? extra_->usedBytes() : 0;
        info.memory = static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, INT32_MAX));
    }
    return true;
}

bool LayerBase::setInfo(const LayerInfo &info) {
    attrs_ = info.attrs;
    name_ = info.name;
    return true;
}

// A source without a texture is copied whole; copying a texture is the only step that can fail
// (layer textures are not carried yet).
bool LayerBase::copyAttributes(const LayerBase &source) {
    attrs_ = source.attrs_;
    name_ = source.name_;
    // An expanded source leaves the present state of this layer as it is.
    if (source.isCollapsed()) {
        setCollapsed(true);
    }
    return true;
}

std::int32_t LayerBase::writableChannels() const {
    return (attrs_.colorProtect != 0 ? 0 : colorChannels()) |
           (attrs_.alphaProtect != 0 ? 0 : alphaChannels());
}

bool LayerBase::isOutsidePaper() const {
    if (owner_ == nullptr) {
        return false;
    }
    // Widening keeps x + w from overflowing. An x of 10 and a width of 100 on paper 100 wide give
    // 110, which is outside.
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

bool LayerBase::create(Size paperSize, const Box &rect, const LayerAttrs &attributes) {
    freeImages();
    // Both must be set before makeImage, which sizes the image from rect_.
    rect_ = rect;
    attrs_ = attributes;
    if (!makeImage()) {
        freeImages();
        return false;
    }
    updatePreview(paperSize);
    return resizeThumbnail(paperSize);
}

bool LayerBase::resizeThumbnail(Size paperSize) {
    // The bitmap is reused when it already has the right size; its placement and contents are
    // renewed either way.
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
    // Having no extra planes counts as success and leaves rect and out untouched, so the caller
    // has to look at out as well.
    if (extra_ == nullptr) {
        return true;
    }
    return extra_->kind() == 12 && extra_->extractPlanes(rect, out);
}

bool LayerBase::initImage() {
    // The mask clears the top byte, which holds alpha: a neutral colour of 0xFFFFFFFF is filled as
    // 0x00FFFFFF, so the layer starts transparent but with the colour that suits its blend mode.
    const std::uint32_t neutral = color() & 0x00FFFFFF;
    if (image_ == nullptr || !image_->fill(neutral)) {
        return false;
    }
    if (extra_ != nullptr && !extra_->fill(0)) {
        return false;
    }
    resetPreview(neutral);
    return true;
}

void LayerBase::freeImages() {
    // The preview reads the image; it must not outlive it.
    preview_.reset();
    image_.reset();
    extra_.reset();
}

bool LayerBase::updatePreview(Size paperSize) {
    if (!hasImage()) {
        return false;
    }
    const Box paper = Box::fromSize(paperSize);
    if (preview_ != nullptr) {
        return preview_->configure(ReducedImage::kTarget, paper, image_.get());
    }
    preview_ = std::make_unique<ReducedLayerImage>(ReducedImage::kTarget, paper, 1);
    preview_->setQuality(0, 2);
    return preview_->attach(image_.get());
}

bool LayerBase::updateThumbnail(const Box &rect) {
    if (!hasPreview() || !thumbnail_.isValid()) {
        return false;
    }
    // update gets a copy, so drawTo still works on the rectangle the caller passed.
    Box part = rect;
    if (!preview_->update(part)) {
        return false;
    }
    DibBMPIF target(&thumbnail_, thumbnail_.stride > 0);
    return preview_->drawTo(rect, target, thumbPlacement_, true);
}

bool LayerBase::hasPreview() const {
    return preview_ != nullptr && preview_->isReady();
}

bool LayerBase::resetPreview(std::uint32_t color) {
    if (hasPreview()) {
        Box all = rect_;
        preview_->update(all);
    }
    if (!thumbnail_.isValid()) {
        return false;
    }
    // After initImage the whole picture has one colour, so filling the placement does the work of
    // drawing the preview.
    Box placement = thumbPlacement_;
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

bool LayerBase::createExtraPlanes() {
    // Planes that already cover rect_ are kept with their contents; only a new set starts at 0.
    if (hasExtraPlanes() && extra_->box() == rect_) {
        return true;
    }
    auto planes = std::make_unique<BlkPlaneGA8>(kBlockSize);
    if (!planes->create(rect_, true) || !planes->fill(0)) {
        return false;
    }
    // Replacing extra_ only after create and fill have succeeded keeps the old planes on failure.
    extra_ = std::move(planes);
    return true;
}

bool LayerBase::copyExtraPlanesFrom(const LayerBase &source, Point point, const Box &rect) {
    if (!source.hasExtraPlanes()) {
        return true;
    }
    if (source.type() != type() || !createExtraPlanes()) {
        return false;
    }
    Box from = rect;
    return extra_->copyFrom(*source.extra_, point, from);
}

// The source must be another layer, because create frees this layer's images before anything is
// copied. An owner is needed for the paper size. A failure after create leaves the layer partly
// filled, so a false result means its contents cannot be used as a copy.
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
    if (!copyAttributes(source) ||
        !copyExtraPlanesFrom(source, source.rect_.position(), source.rect_)) {
        return false;
    }
    if (source.thumbnail_.isValid() && thumbnail_.isValid()) {
        thumbnail_.copyRect({0, 0}, source.thumbnail_,
                            {0, 0, source.thumbnail_.width, source.thumbnail_.height});
    }
    if (preview_ != nullptr && source.hasPreview()) {
        preview_->copyFrom(*source.preview_);
    }
    if (!keepName) {
        // copyAttributes has already set the plain name, so "Ink" becomes "Ink (コピー)" here.
        name_ = source.name_ + " (コピー)";
    }
    return true;
}

bool LayerBase::alphaFromLuminance(const LayerBase &source) {
    if (!hasImage() || !source.hasImage()) {
        return false;
    }
    BlkPlaneBMPIF picture(source.image());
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
    if (hasImage() && image_->planeNonZeroBounds(alphaPlaneIndex(), bounds) && !bounds.isEmpty()) {
        out = bounds.toRect();
        return true;
    }
    // Even without visible pixels the caller gets an 8 by 8 rectangle; only the return value tells
    // it from real bounds.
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
    // The colour may have been set before any image existed, so a new image has to be given it.
    image->setColor(color_);
    image_ = std::move(image);
    return true;
}

void SingleColorLayer::setColor(std::uint32_t color) {
    color_ = color;
    // The kind is tested first because the cast itself checks nothing. A new colour affects the
    // whole layer, so the full rectangle is redrawn.
    if (image_ != nullptr && image_->kind() == 10) {
        static_cast<BlkPlaneXXXA8 &>(*image_).setColor(color);
        updateThumbnail(rect_);
    }
}

bool SingleColorLayer::getPixel(Point point, std::uint32_t &out) const {
    if (!Layer::getPixel(point, out)) {
        return false;
    }
    // Alpha comes from the stored pixel and the colour from the layer: 0x80123456 with color_
    // 0x00FF0000 gives 0x80FF0000.
    out = (out & 0xFF000000) | (color_ & 0x00FFFFFF);
    return true;
}

bool SingleColorLayer::copyAttributes(const LayerBase &source) {
    Layer::copyAttributes(source);
    // For other types color() gives the neutral colour of the blend mode, which must not replace
    // the colour of this layer.
    if (source.type() == kLayerTypeSingleColor) {
        setColor(source.color());
    }
    return true;
}

bool LayerFolder::makeImage() {
    auto image = std::make_unique<BlkPlaneDummyBGRA8>(kBlockSize);
    if (!image->create(rect_, true)) {
        return false;
    }
    image_ = std::move(image);
    return true;
}

// A folder answers without asking its image, so this succeeds at any point, with 0 in the top
// byte.
bool LayerFolder::getPixel(Point, std::uint32_t &out) const {
    out = 0xFFFFFF;
    return true;
}

bool LayerFolder::setCollapsed(bool collapsed) {
    const bool changed = collapsed_ != collapsed;
    collapsed_ = collapsed;
    return changed;
}

} // namespace morvane
