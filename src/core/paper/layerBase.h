#pragma once

#include "core/base/box.h"
#include "core/paper/layerInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

class LayerList;

// Layer types.
inline constexpr std::int32_t kLayerTypeBase = 0;
inline constexpr std::int32_t kLayerTypeNormal = 1;
inline constexpr std::int32_t kLayerTypeSingleColor = 2;
inline constexpr std::int32_t kLayerTypeFolder = 3;

// "レイヤ", "単色レイヤ", ... by type; "unknown LayerType" outside 0..3.
const char *layerTypeName(std::int32_t type);
// Type 1, 2 or 3.
inline bool isLayerType(std::int32_t type) {
    return type >= 1 && type <= 3;
}

// One row of the paper's layer stack. The concrete classes are `Layer` (type 1),
// `SingleColorLayer` (type 2) and `LayerFolder` (type 3); the layer list owns them.
class LayerBase {
public:
    LayerBase(std::int32_t index, LayerList *owner);
    virtual ~LayerBase();
    LayerBase(const LayerBase &) = delete;
    LayerBase &operator=(const LayerBase &) = delete;

    virtual std::int32_t type() const { return kLayerTypeBase; }
    virtual bool isFolder() const { return false; }
    virtual bool isCollapsed() const { return false; }
    // Stores the collapsed state of a folder; whether it changed. Others: false.
    virtual bool setCollapsed(bool) { return false; }
    // The layer colour of a single-colour layer, else the neutral colour of the blend mode.
    virtual std::uint32_t color() const;
    virtual void setColor(std::uint32_t) {}
    // Attributes, name, rectangles, thumbnail, type, colour and the memory when requested.
    virtual bool getInfo(LayerInfo &info) const;
    virtual bool setInfo(const LayerInfo &info);
    // Copies the attribute block, the name and the collapsed state (and the texture).
    virtual bool copyAttributes(const LayerBase &source);

    virtual std::int32_t alphaPlaneIndex() const = 0;
    virtual std::int32_t colorChannels() const = 0;
    virtual std::int32_t alphaChannels() const = 0;
    std::int32_t writableChannels() const;

    // Serial numbers come from one counter shared by every layer of the process.
    std::int32_t serial() const { return serial_; }
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    const std::string &name() const { return name_; }
    void setName(const char *text) { name_ = text != nullptr ? text : ""; }
    void setName(std::string text) { name_ = std::move(text); }
    LayerAttrs &attrs() { return attrs_; }
    const LayerAttrs &attrs() const { return attrs_; }
    bool visible() const { return attrs_.visible != 0; }
    bool clipped() const { return attrs_.clipping != 0; }
    std::int32_t depth() const { return attrs_.depth; }
    void setDepth(std::int32_t depth) { attrs_.depth = depth; }
    std::uint8_t borderValue() const { return attrs_.borderValue; }
    const Box &rect() const { return rect_; }
    LayerList *owner() const { return owner_; }
    void setOwner(LayerList *owner) { owner_ = owner; }
    bool hasTexture() const { return false; }
    virtual bool hasExtraPlanes() const { return false; }
    // The bounds of the pixels whose alpha is not 0; false when there are none.
    virtual bool contentBounds(Rect &out) const;
    // Canvas reaching left of or above the paper, or beyond its right or bottom edge.
    bool isOutsidePaper() const;

protected:
    std::int32_t index_;
    std::int32_t serial_;
    std::string name_;
    LayerAttrs attrs_;
    Box rect_;
    Box thumbPlacement_;
    LayerList *owner_;
};

// A raster layer: four 8-bit planes B, G, R, A.
class Layer : public LayerBase {
public:
    using LayerBase::LayerBase;
    std::int32_t type() const override { return kLayerTypeNormal; }
    std::int32_t alphaPlaneIndex() const override { return 3; }
    std::int32_t colorChannels() const override { return kColorChannels; }
    std::int32_t alphaChannels() const override { return kAlphaChannel; }
};

// One colour for the whole layer; only its alpha is painted.
class SingleColorLayer : public Layer {
public:
    using Layer::Layer;
    std::int32_t type() const override { return kLayerTypeSingleColor; }
    std::uint32_t color() const override { return color_; }
    void setColor(std::uint32_t color) override;
    bool copyAttributes(const LayerBase &source) override;

private:
    std::uint32_t color_ = 0;
};

// A folder row; its children are the rows that follow it with a greater depth.
class LayerFolder : public Layer {
public:
    using Layer::Layer;
    std::int32_t type() const override { return kLayerTypeFolder; }
    bool isFolder() const override { return true; }
    bool isCollapsed() const override { return collapsed_; }
    bool setCollapsed(bool collapsed) override;

private:
    bool collapsed_ = false;
};

} // namespace morvane
