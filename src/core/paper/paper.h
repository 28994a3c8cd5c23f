#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/paper/dirtyRectList.h"
#include "core/paper/layerList.h"
#include "core/view/reducedImage.h"

#include <cstdint>

namespace morvane {

class BMP;
struct PaperLimits;

// The canvas of one document: resolution, size, paper colour, the layer stack with the current
// layer, the composite image of the stack, the small preview image with its placement and the
// queue of preview rectangles still to be redrawn. The command manager owns the one paper of a
// document and its limits record.
class Paper {
public:
    static constexpr std::int32_t kDefaultResolution = 72;
    static constexpr std::int32_t kMinResolution = 36;
    static constexpr std::int32_t kMaxResolution = 1200;
    static constexpr std::int32_t kQueueSlots = 4;
    static constexpr std::int32_t kIdleRows = 200;
    static constexpr std::int32_t kMaxThumbnail = 256;

    explicit Paper(const PaperLimits *limits);
    Paper(const Paper &) = delete;
    Paper &operator=(const Paper &) = delete;

    // The start of every new paper, on a paper without layers: resolution (0 gives 72, else
    // clamped to 36..1200), size clamped to the limits, one empty raster layer with the first
    // default name, the composite filled with the paper colour, an empty update queue.
    bool setup(Size size, std::int32_t resolution);
    // A paper holding a bitmap: its size, its resolution from the pixels per metre, and the
    // bitmap copied into the bottom layer.
    bool setupFromImage(BMP &bitmap);
    // A new size (at least 8 x 8, no upper clamp): composite, layer list and queue follow.
    bool setSize(Size size);
    // Clamps the index to the layers and stores it; a change compacts the layer left (when
    // asked) and the new one. The stored index.
    std::int32_t setCurrentLayer(std::int32_t index, bool compactPrevious);
    // The layer commands treat as current: a current layer hidden in a collapsed folder makes
    // that folder current. -1 without rows.
    std::int32_t effectiveLayerIndex();

    // Points the reduced composite at the whole paper (512 x 512 at most).
    bool resetReducedImage();
    // Places the paper in the preview image (centred, scaled down keeping its aspect), fills
    // the preview with the paper colour and redraws it.
    bool layoutPreview();
    // Redraws a paper rectangle in the preview, or queues it when deferred.
    bool updatePreview(const Box &rect, bool deferred);
    // Redraws at most 200 rows of the first queued rectangle; false when nothing was drawn.
    bool previewIdleStep();
    // The preview's placement area as a thumbnail of at most 256 x 256.
    bool renderPreviewTo(Dib32 &target);

    std::int32_t resolution() const { return resolution_; }
    Size size() const { return {width_, height_}; }
    std::uint32_t paperColor() const { return paperColor_; }
    void setPaperColor(std::uint32_t color);
    std::int32_t currentLayer() const { return currentLayer_; }
    LayerList &layers() { return layers_; }
    const LayerList &layers() const { return layers_; }
    Dib32 &composite() { return composite_; }
    const ReducedPaperImage &reducedImage() const { return reduced_; }
    Dib32 &previewImage() { return preview_; }
    const Box &previewPlacement() const { return placement_; }
    DirtyRectList &updateQueue() { return queue_; }
    const PaperLimits *limits() const { return limits_; }
    std::int32_t currentMask() const { return currentMask_; }
    std::int32_t secondMask() const { return secondMask_; }

private:
    bool fitComposite();
    void resetQueue();
    // Draws a paper area into the preview at the placement.
    bool drawPreviewArea(const Box &area);

    const PaperLimits *limits_;
    std::int32_t resolution_ = kDefaultResolution;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint32_t paperColor_ = 0xFFFFFFFF;
    std::int32_t currentLayer_ = 0;
    LayerList layers_;
    Dib32 composite_;
    ReducedPaperImage reduced_;
    std::int32_t currentMask_ = 0;
    std::int32_t secondMask_ = 0;
    Box placement_;
    Dib32 preview_;
    DirtyRectList queue_;
};

// Sets the chosen channels (1 B, 2 G, 4 R, 8 A) of a rectangle, clipped to the image and
// written back, to the colour's bytes; false when nothing is left.
bool fillChannelsClipped(Dib32 &image, Box &rect, std::uint32_t color, std::uint32_t channels);

} // namespace morvane
