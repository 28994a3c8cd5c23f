#include "core/paper/layerBase.h"

#include "core/paper/layerList.h"

namespace morvane {

namespace {
std::int32_t serialCounter = 0;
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
    return 0xFFFFFF;
}

bool LayerBase::getInfo(LayerInfo &info) const {
    info.attrs = attrs_;
    info.name = name_;
    info.rect = rect_;
    info.thumbPlacement = thumbPlacement_;
    info.type = type();
    info.color = color();
    info.isFolder = isFolder() ? 1 : 0;
    info.collapsed = isCollapsed() ? 1 : 0;
    info.hasTexture = hasTexture() ? 1 : 0;
    return true;
}

bool LayerBase::setInfo(const LayerInfo &info) {
    attrs_ = info.attrs;
    name_ = info.name;
    return true;
}

bool LayerBase::copyAttributes(const LayerBase &source) {
    attrs_ = source.attrs_;
    name_ = source.name_;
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
    return rect_.x < 0 || rect_.y < 0 || std::int64_t{rect_.x} + rect_.w > owner_->paperWidth() ||
           std::int64_t{rect_.y} + rect_.h > owner_->paperHeight();
}

bool LayerBase::contentBounds(Rect &out) const {
    out = {0, 0, 8, 8};
    return false;
}

void SingleColorLayer::setColor(std::uint32_t color) {
    color_ = color;
}

bool SingleColorLayer::copyAttributes(const LayerBase &source) {
    Layer::copyAttributes(source);
    if (source.type() == kLayerTypeSingleColor) {
        color_ = source.color();
    }
    return true;
}

bool LayerFolder::setCollapsed(bool collapsed) {
    const bool changed = collapsed_ != collapsed;
    collapsed_ = collapsed;
    return changed;
}

} // namespace morvane
