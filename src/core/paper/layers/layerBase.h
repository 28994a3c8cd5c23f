#pragma once

#include "core/base/blendParams.h"
#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/materials/materialItem.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/layers/layerTexture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace morvane {

class BMPIF;
class BlkPlanes;
class BlkPlaneBGRA8;
class BlkImgChannel;
class BlkPlaneGA8;
class LayerList;
class PlaneArrayN;
class ReducedLayerImage;

// Layer types.
inline constexpr std::int32_t kLayerTypeBase = 0;
inline constexpr std::int32_t kLayerTypeNormal = 1;
inline constexpr std::int32_t kLayerTypeSingleColor = 2;
inline constexpr std::int32_t kLayerTypeFolder = 3;

// "レイヤ", "単色レイヤ", ... by type; "unknown LayerType" outside 0..3.
const char *layerTypeName(std::int32_t type);
// A layer's, a single-colour layer's or a folder's type.
inline bool isLayerType(std::int32_t type) {
    return type >= kLayerTypeNormal && type <= kLayerTypeFolder;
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
    // Copies the attribute block, the name, the collapsed state and the texture (a copy of
    // it; none when the source has none). False when the texture cannot be copied.
    virtual bool copyAttributes(const LayerBase &source);

    // The image's pixel B, G, R, A at a point; false outside it.
    virtual bool getPixel(Point point, std::uint32_t &out) const;
    // Every plane set to its byte of the colour (B, G, R, A from low to high).
    virtual bool fill(std::uint32_t color);
    // The chosen channels (1 B, 2 G, 4 R, 8 A) of a rectangle set to the colour's bytes.
    virtual bool fillChannels(const Box &rect, std::uint32_t color, std::uint32_t channels);

    // Frees the old images, stores the rectangle (a folder's is the paper's) and attributes,
    // makes the image, its preview and the 32 x 32 thumbnail with the paper placed in it. A
    // layer whose create failed has no image. Without previewNow the preview is left for the
    // caller to make (updatePreview) once it has written the image, before the thumbnail.
    bool create(Size paperSize, const Box &rect, const LayerAttrs &attributes,
                bool previewNow = true);
    // The image of the type over the layer rectangle: four planes, a single colour with an
    // alpha plane, or a placeholder for folders.
    virtual bool makeImage() = 0;
    // Fills the image with the neutral colour of the blend mode with alpha 0, clears the
    // extra planes and fills the thumbnail placement with the same colour. Without
    // reducePreview the preview is left for the caller's thumbnail update over the whole layer
    // once it has written the image.
    bool initImage(bool reducePreview = true);
    // Deletes the image, the extra planes and the preview drawn from them.
    void freeImages();
    // Points the reduced preview at the image over the paper rectangle; false without image.
    // Folders have none and answer true. The preview's pixels (up to 1 MB whatever the layer
    // holds) are made from the image when first drawn from, not here: a paper of many layers
    // holds previews only for the layers that were changed or shown large since.
    virtual bool updatePreview(Size paperSize);
    // Whether the layer has a preview, made already or made when first asked for.
    bool hasPreview() const;
    // The preview, made from the image now when it is not made yet; null for none, or when
    // memory is short.
    ReducedLayerImage *preview() const;
    // Frees the preview's pixels; the layer keeps its preview, made again when next drawn from.
    void releasePreview();
    // What a layer over rect holds whatever its pixels: the records of its four planes'
    // blocks over the whole rectangle (which covers the paper), its thumbnail and its objects.
    // Its blocks of pixels and a preview made from them come on top.
    static std::uint64_t bytesBeforePixels(const Box &rect);
    // The most a layer's preview holds, on any paper.
    static std::uint64_t previewBytes();
    // For a layer whose image a file reader has written whole: gives it its preview, draws the
    // thumbnail from it and frees the preview's pixels again, so that a file of many layers
    // holds none of them afterwards.
    bool thumbnailFromImage(Size paperSize);
    // A cleared 32 x 32 thumbnail with the paper of the new size placed in it.
    bool resizeThumbnail(Size paperSize);
    // Brings the preview up to date over the changed paper rectangles and redraws the
    // thumbnail from it, or without a preview by point sampling of the image. The thumbnail
    // is drawn whole: a part scaled alone takes its own ratio and leaves seams at its edges, so
    // a layer painted in pieces would show another thumbnail than the same pixels opened from
    // a file. Short of memory it is false and the thumbnail stays as it was: a command that
    // changed the pixels before it has still succeeded. False when no rectangle meets the
    // layer.
    bool updateThumbnail(std::span<const Box> rects);
    bool updateThumbnail(const Box &rect) { return updateThumbnail(std::span(&rect, 1)); }
    // Draws the layer scaled into image, re-created at the largest size of the layer's
    // shape within maxSize.
    bool renderTo(Dib32 &image, Size maxSize);
    // Brings the preview up to date for the layer rectangle (unless told not to) and fills the
    // thumbnail placement with the colour.
    bool resetPreview(std::uint32_t color, bool reducePreview = true);
    bool hasImage() const;
    // Bytes of one pixel of the image's block grid (1 for every plane set); 0 without image.
    std::int32_t pixelSize() const;
    std::int32_t planeCount() const;
    // Same canvas, attributes, pixels, extra planes and thumbnail as the source; unless
    // keepName the name becomes "<source name> (コピー)".
    bool duplicateFrom(const LayerBase &source, bool keepName);
    // Extra planes (plane 1 is the watercolour border) over the layer rectangle, kept when
    // they already match; false for folders.
    virtual bool createExtraPlanes();
    // A flat copy of the extra planes over a rectangle (true with nothing handed out when
    // there are none); false for folders.
    virtual bool extractExtraPlanes(Box &rect, std::unique_ptr<PlaneArrayN> &out);
    // A copy of plane index of the image (normal and single-colour layers only).
    bool extractPlane(std::int32_t index, std::unique_ptr<BlkImgChannel> &out) const;
    // Plane index of the extra planes (1 is the watercolour border), or null.
    BlkImgChannel *planeAt(std::int32_t index) const;
    // Copies rect of an 8-bit image with direct rows into extra plane index with rect's corner
    // at point, block by block. False without that plane, for folders and for other images.
    bool copyExtraPlane(BMPIF &image, std::int32_t index, const Box &rect, Point point);
    // Bakes the watercolour border of the extra planes into a normal layer's colours and
    // drops the extra planes. True with nothing to do; false for other layer types except a
    // single-colour layer, which has nothing to bake.
    bool flattenBorderPlane();
    // A new four-plane image at point holding rect (cut to the layer) of the image with the
    // watercolour border and the texture baked in (a single-colour layer gives its colour);
    // null without image, outside the layer or when the copy fails.
    std::unique_ptr<BlkPlaneBGRA8> copyFlattened(Point point, Box rect);
    // Copies the source's extra planes over a rectangle (true when it has none).
    bool copyExtraPlanesFrom(const LayerBase &source, Point point, const Box &rect);
    // Pastes the source's picture as this layer's alpha: dark pixels become opaque.
    bool alphaFromLuminance(const LayerBase &source);
    // Merges the source's image into this one by both layers' opacity and blend mode; this
    // layer's opacity then becomes 255. Both must be layers of type 1, 2 or 3.
    bool mergeFrom(const LayerBase &source);
    // Turns blocks whose bytes are all equal into uniform blocks; the bytes given back.
    std::uint64_t compact();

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
    // --- The layer texture (layerTextureAdapter.cpp) ---
    bool hasTexture() const { return texture_ != nullptr; }
    PatternParams *texture() const { return texture_.get(); }
    ActiveTexture *activeTexture() const { return activeTexture_.get(); }
    // What the compositor reads of the texture, or null without one.
    const LayerTextureSource *textureSource() const { return textureSource_.get(); }
    // Attaches a texture (none detaches it and deletes the active texture); the current one
    // is handed to previous when given, else deleted. False when the texture cannot be
    // sampled (it is attached all the same).
    bool setTexture(std::unique_ptr<PatternParams> texture,
                    std::unique_ptr<PatternParams> *previous);
    std::unique_ptr<PatternParams> takeTexture();
    // Attaches a copy of the source's texture or tone; false when it has none.
    bool copyTextureFrom(const LayerBase &source);
    // Multiplies the alpha of image (this layer's own image when null) by the texture over the
    // layer rectangle; false without an enabled texture or for an image without alpha.
    bool applyTexture(BlkPlanes *image);
    bool hasExtraPlanes() const;
    BlkPlanes *image() const { return image_.get(); }
    BlkPlaneGA8 *extraPlanes() const { return extra_.get(); }
    // Exchanges the extra-plane list (the watercolour border beside the image) with planes.
    void swapExtraPlanes(std::unique_ptr<BlkPlaneGA8> &planes) { extra_.swap(planes); }
    const Dib32 &thumbnail() const { return thumbnail_; }
    const Box &thumbPlacement() const { return thumbPlacement_; }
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
    std::unique_ptr<BlkPlanes> image_;
    std::unique_ptr<BlkPlaneGA8> extra_;
    Box thumbPlacement_;
    Dib32 thumbnail_;
    // Made on demand (preview()) once updatePreview asked for one over previewPaper_.
    mutable std::unique_ptr<ReducedLayerImage> preview_;
    bool previewWanted_ = false;
    Size previewPaper_{};
    LayerList *owner_;
    std::unique_ptr<PatternParams> texture_;
    std::unique_ptr<ActiveTexture> activeTexture_;
    std::unique_ptr<LayerTextureSource> textureSource_;
};

// Takes opacity, mode, border plane (plane 1 of the layer's extra planes, or null) and border
// value from a layer; everything else stays.
void setFromLayer(BlendParams &params, const LayerBase &layer);

// A raster layer: four 8-bit planes B, G, R, A.
class Layer : public LayerBase {
public:
    using LayerBase::LayerBase;
    std::int32_t type() const override { return kLayerTypeNormal; }
    std::int32_t alphaPlaneIndex() const override { return 3; }
    std::int32_t colorChannels() const override { return kColorChannels; }
    std::int32_t alphaChannels() const override { return kAlphaChannel; }
    bool makeImage() override;
};

// One colour for the whole layer; only its alpha is painted.
class SingleColorLayer : public Layer {
public:
    using Layer::Layer;
    std::int32_t type() const override { return kLayerTypeSingleColor; }
    std::uint32_t color() const override { return color_; }
    void setColor(std::uint32_t color) override;
    bool copyAttributes(const LayerBase &source) override;
    // The alpha of the image with the layer colour.
    bool getPixel(Point point, std::uint32_t &out) const override;
    bool makeImage() override;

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
    // A folder has no pixels: white, and fills succeed without effect.
    bool getPixel(Point point, std::uint32_t &out) const override;
    bool fill(std::uint32_t) override { return true; }
    bool fillChannels(const Box &, std::uint32_t, std::uint32_t) override { return true; }
    bool makeImage() override;
    bool createExtraPlanes() override { return false; }
    bool updatePreview(Size) override { return true; }
    bool extractExtraPlanes(Box &, std::unique_ptr<PlaneArrayN> &) override { return false; }

private:
    bool collapsed_ = false;
};

} // namespace morvane
