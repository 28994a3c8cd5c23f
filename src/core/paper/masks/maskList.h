#pragma once

#include "core/base/box.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskOutline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class BMPIF;
class MaskTraceScratch;
class PlaneArray1;
class ProgressSink;

// Masks built apart from a list (resize and resolution change) or handed out of it.
struct OwnedMaskList {
    std::vector<std::unique_ptr<Mask>> masks;
    std::int32_t count() const { return static_cast<std::int32_t>(masks.size()); }
};

// Combination operations as the commands number them.
enum MaskOp : std::int32_t {
    kMaskNew = 1,
    kMaskReplace = 2,
    kMaskAdd = 3,
    kMaskSubtract = 4,
    kMaskIntersect = 5,
};

// Renders the transform's source rectangle of a mask's 8-bit flat working image into a new
// block image through a 3 x 3 matrix or onto four 16.16 corners; reports the rectangle
// written. The layer transform renderers of the tools provide it.
class MaskRenderer {
public:
    virtual ~MaskRenderer() = default;
    virtual bool renderByMatrix(BlkPlanes &dst, PlaneArrayN &src, const Box &srcRect, Box &out,
                                const double matrix[9], std::int32_t mode) = 0;
    virtual bool renderByCorners(BlkPlanes &dst, PlaneArrayN &src, const Box &srcRect, Box &out,
                                 const Point corners[4], std::int32_t mode) = 0;
};

// The masks of one paper, owned in list order. Entry 0 is the selection ("選択範囲"); the
// stored masks follow it, named "マスク 1", "マスク 2", ... from a counter that never goes
// back. The list also holds the traced border of the current mask for the marching ants.
// Masks are never edited in place: operations build a new mask, and replaceAt puts it in,
// handing the old one to the caller's undo record.
class MaskList {
public:
    static constexpr const char *kSelectionName = "選択範囲";
    static constexpr const char *kDefaultName = "マスク";

    // Reads the size of the paper the masks belong to, which changes with the paper.
    using PaperSizeFn = std::function<Size()>;

    // The paper's size is read through paperSize; without it the size set with setPaperSize
    // is used.
    explicit MaskList(PaperSizeFn paperSize = {});
    ~MaskList();
    MaskList(const MaskList &) = delete;
    MaskList &operator=(const MaskList &) = delete;

    Size paperSize() const;
    void setPaperSize(Size size) { size_ = size; }
    std::int32_t count() const { return static_cast<std::int32_t>(masks_.size()); }
    // The mask at a position, null outside 0..count-1.
    Mask *at(std::int32_t index) const;

    // --- list level ---------------------------------------------------------------------
    // A new mask with that index value (kind 1 only), with an image over rect when given.
    std::unique_ptr<Mask> createMask(std::int32_t index, std::int32_t kind, const Box *rect);
    // The same for kind 1; memory and other failures are logged and give null.
    std::unique_ptr<Mask> newMask(std::int32_t index, const Box *rect);
    // A new named mask (cleared image when rect is given) after the clamped position; its
    // position or -1.
    std::int32_t addMask(std::int32_t index, const Box *rect);
    // The selection of a new paper: the first mask, named "選択範囲", counter reset.
    std::int32_t createSelectionMask();
    std::string makeNewName();
    void resetNameCounter() { nameCounter_ = 0; }
    void setNameCounter(std::int32_t counter) { nameCounter_ = counter; }
    std::int32_t nameCounter() const { return nameCounter_; }
    // 0 at the head, count at the tail; the position or -1 (the mask is then deleted).
    std::int32_t insertAt(std::int32_t index, std::unique_ptr<Mask> mask);
    // The previous mask goes to out when given, else is deleted; false (the new mask deleted)
    // for an invalid position.
    bool replaceAt(std::int32_t index, std::unique_ptr<Mask> mask, std::unique_ptr<Mask> *out);
    // Takes the mask out of the list and hands it out (deleted without out).
    bool detachAt(std::int32_t index, std::unique_ptr<Mask> *out);
    // Moves the mask at from so that it lands at to; its new position, or -1 when the two are
    // equal or either lies outside the list. The loaded outline stays with its mask.
    std::int32_t moveMask(std::int32_t from, std::int32_t to);
    // Gives the mask at index the next default name ("マスク <n>"); false without a mask.
    bool renameToDefault(std::int32_t index);
    // Swaps every mask with the other list's mask at the same position; false for lists of
    // different counts.
    bool exchangeAll(OwnedMaskList &other);
    // A copy of the mask at from, named "<name> (コピー)", inserted at to; its position or -1.
    std::int32_t duplicate(std::int32_t from, std::int32_t to);
    // A copy of the mask at index (not inserted).
    std::unique_ptr<Mask> copyMask(std::int32_t index);
    // Cuts the mask to the paper rectangle; the old mask goes to out.
    bool cropToPaper(std::int32_t index, std::unique_ptr<Mask> *out);
    // Advances the ants of a view slot (every slot when negative) while an outline is loaded.
    bool tickOutline(std::int32_t slot);
    // The positions of the masks that have an image (from 1 when skipSelection), followed by
    // -1 entries up to count + 2; the number of positions.
    std::int32_t collectImageIndices(std::vector<std::int32_t> &out, bool skipSelection) const;
    // Each mask's position becomes its index.
    std::int32_t renumber();

    // --- combination ------------------------------------------------------------------------
    // dst op= src over rect (in src's coordinates, clipped to both images); reversed turns
    // subtraction around (dst = src - dst).
    static bool combineImages(Mask &dst, const Mask &src, std::int32_t op, const Box &rect,
                              bool reversed);
    // A new mask over rect (or the larger canvas, 0 beyond rect) with the 8-bit image's
    // pixels of rect.
    std::unique_ptr<Mask> maskFromImage(std::int32_t index, std::int32_t kind, BMPIF &image,
                                        const Box &rect, bool finish, const Box *canvas = nullptr);
    std::unique_ptr<Mask> setFromImage(std::int32_t index, std::int32_t op, BMPIF &image,
                                       const Box &rect);
    // The image over rect combined with the mask at index (which must have an image).
    std::unique_ptr<Mask> combineWithImage(std::int32_t index, std::int32_t op, BMPIF &image,
                                           const Box &rect);
    std::unique_ptr<Mask> combineMasks(std::int32_t src, std::int32_t dst, std::int32_t op);
    bool applyMaskTo(std::int32_t src, std::int32_t dst, std::int32_t op,
                     std::unique_ptr<Mask> *out);

    // --- growing and shrinking --------------------------------------------------------------
    // The mask dilated (grow) or eroded by an ellipse of radii rx (1..kMaxRadius) and ry
    // (0..kMaxRadius); null for other radii or a mask without content.
    static constexpr std::int32_t kMaxRadius = 500;
    std::unique_ptr<Mask> growShrink(std::int32_t index, std::int32_t rx, std::int32_t ry,
                                     bool grow);

    // --- outline ----------------------------------------------------------------------------
    // Traces the border of the mask (inside limit when given) through slot 0 of the layer
    // cache; false leaves no outline.
    bool loadDrawMask(std::int32_t index, MaskTraceScratch &scratchSource, const Box *limit);
    MaskOutline &outline() { return outline_; }
    std::int32_t outlineIndex() const { return outlineIndex_; }

    // --- geometry ---------------------------------------------------------------------------
    // Every mask moved by offset onto a paper of newSize; null on failure.
    std::unique_ptr<OwnedMaskList> resizeAll(Size newSize, Point offset, ProgressSink *progress);
    // Every mask scaled to a paper of newSize; null on failure.
    std::unique_ptr<OwnedMaskList> changeResolutionAll(Size newSize, ProgressSink *progress);
    // dst's image from src's: translated when the sizes match, else area-averaged.
    static bool transferImage(Mask &dst, const Mask &src);
    // The mask at maskIndex, whose flat working image is maskImage, rendered into the
    // quadrilateral (or through the six-value matrix) on a new mask over the corners' bounds
    // united with the paper.
    std::unique_ptr<Mask> transformMask(std::int32_t maskIndex, PlaneArray1 *maskImage,
                                        MaskRenderer &renderer, std::int32_t mode,
                                        const Box &srcRect, const Point corners[4],
                                        const double *matrix, Box &out);

private:
    PaperSizeFn paperSize_;
    Size size_;
    std::vector<std::unique_ptr<Mask>> masks_;
    std::int32_t nameCounter_ = 0;
    std::string defaultName_ = kDefaultName;
    std::int32_t outlineIndex_ = -1;
    MaskOutline outline_;
};

} // namespace morvane
