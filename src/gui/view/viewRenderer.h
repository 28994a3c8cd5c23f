#pragma once

#include "core/base/blockAdapters.h"
#include "core/base/bmpifAdapters.h"
#include "core/view/viewLayout.h"
#include "gui/base/blkImgDC32.h"
#include "gui/base/blockDibDC.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace morvane {

class DibCore;
class ScaleImage;
struct RotScaleParams;

// The display engine of a canvas view: the geometry of ViewLayout over the paper's composite
// image, and the drawing into the view's back buffer (a 32-bit image in window coordinates).
// The plain path shows the paper's pixels stretched to the zoom; the smooth path shows the
// smooth image, a copy of the paper at display size kept in 64-pixel blocks, smoothed when the
// paper is reduced or shown at a fractional scale and carrying the rotation when the display
// is rotated. In delayed mode its blocks are rendered while painting, under a time budget,
// and what a paint leaves undrawn waits in the pending rectangle for idle time.
class ViewRenderer : public ViewLayout {
public:
    static constexpr std::int32_t kDefaultBudgetMs = 250;

    ViewRenderer();
    ~ViewRenderer() override;

    // --- overrides of the layout --------------------------------------------------------
    bool setZoomLevel(std::int32_t level, const Point *anchor) override;
    bool prepareRotatedImage() override;
    bool getBoxSize(Size &out) override;
    bool sourceReady() override;
    bool querySourceSize(Size &out) override;
    bool reset() override;
    // The paper's pixels under the update: each window pixel shows the paper pixel that holds
    // its top-left corner (the mapping paperPointAt rounds down to). The update becomes the
    // painted area.
    bool drawPaper(DibCore &target, Rect &update) override;

    // --- binding ------------------------------------------------------------------------
    // Points the engine at a paper composite (not owned); the tile's grid follows its size.
    bool bindPaperImage(DibCore *image, Size size);
    // The smooth image is made again on next use.
    void invalidateSmoothImage();

    // --- drawing ------------------------------------------------------------------------
    // Fills the parts of the update outside the visible paper with the background; the
    // pieces (above, below, left, right) go to out and their count is the result.
    std::int32_t fillOutsidePaper(DibCore &target, const Rect &update, Rect out[4]);
    // Smooth drawing behind an exception guard; false means the caller draws plainly.
    bool drawSmooth(DibCore &target, Rect &update);
    bool drawSmoothCore(DibCore &target, Rect &update);
    bool prepareSmoothImage();
    bool renderSmoothImage();
    // Renders every stale block the smooth-image rectangle touches (clipped in place).
    bool renderSmoothBlocks(Box &rect, std::uint32_t flags);
    // The scaler of the current quality; flags bit 4 asks for the fast bilinear one.
    std::unique_ptr<ScaleImage> chooseScaler(std::uint32_t flags);
    // 0 nearest, 1 linear, 2 cubic resize; 3 area averaging. The factor is always 1.
    std::unique_ptr<ScaleImage> makeScaler(std::int32_t type, std::int32_t &factor);
    // A changed paper rectangle: keeps the smooth image current, then repaints (flags bit 2)
    // or invalidates the window area it covers.
    bool paperRectChanged(DibCore *image, const Box &r, std::uint32_t flags);
    bool setSmoothMode(bool on, std::int32_t newQuality);
    // One quality step down for the length of a drag; false when antialias is off.
    bool dropSmoothImage();
    // The smooth image is needed: rotated, or smoothed at a reduced or fractional scale.
    bool smoothNeeded() const;
    bool smoothHasArea() const { return smoothImage.isValid() && !smoothImage.rect.isEmpty(); }
    // The smooth image was laid out for the present zoom and angle.
    bool smoothCurrent() const;

    BlockDibDC tile;
    DibCore *paperImage = nullptr;
    std::unique_ptr<DibRefBMPIF> paperReader;
    BlkImgDC32 smoothImage;
    BlkImgBMPIF smoothWriter{&smoothImage};
    bool delayedDisplay = false;
    bool antialias = false;
    std::int32_t quality = 0;
    std::int32_t smoothRotation = 0;
    std::int32_t smoothScale = 0;
    bool pendingValid = false;
    Rect pendingRect{};
    // Milliseconds of block rendering one paint may spend before it leaves the rest pending.
    std::int32_t budgetMs = kDefaultBudgetMs;
    // Called with the paper rectangle a drawing is about to read, before it reads: the
    // owner brings that part of a composite made on demand up to date. Optional.
    std::function<void(const Box &)> beforePaperRead;

private:
    // Renders one stale block, or with a clip only its pixels inside the clip (kept exactly as
    // a whole render makes them), and of those, where the sampler can tell, only the ones that
    // read the `changed` paper rectangle; uniform background for a whole block wholly outside
    // the paper when outsideUniform. True when the block was rendered by this call.
    bool renderBlock(BlockPoint p, ScaleImage &scaler, const RotScaleParams *params,
                     bool outsideUniform, const Box *clip = nullptr, const Box *changed = nullptr);
    // How far, in smooth pixels, a changed paper pixel reaches through the current scaler.
    std::int32_t changeReach() const;
    // Hands beforePaperRead the paper pixels a render of the smooth block may read: the block
    // mapped back to the paper and grown by the widest filter's reach; rotated, the paper.
    void prepareBlockSource(BlockPoint p);
    // Brings a changed rectangle of the current smooth image up to date at once: the part
    // inside it of each block that was current, whole blocks that were stale. `changed` is the
    // paper rectangle whose change it shows. The union of the touched blocks.
    Box renderChangedArea(const Box &rect, std::uint32_t flags, const Box &changed);
    // Copies one block of the smooth image to the target at a window position, inside clip.
    void drawSmoothBlock(DibCore &target, BlockPoint p, Point at, const Rect &clip);
    // Marks the smooth blocks touching a smooth-image rectangle stale; the union of their areas.
    Box markStaleBlocks(const Box &rect);
    // The visible paper with the target's bounds, the clip of every paper drawing.
    Rect drawClip(const DibCore &target) const;
};

} // namespace morvane
