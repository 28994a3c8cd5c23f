#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvane {

class Channel;
class CmdStream;
class Dib32;
class EditTarget;
class Paper;
class PatternParams;
class ProgressSink;
struct MaskInfo;
struct OutlineDrawParams;
class XDib32;
struct LayerInfo;
struct LayerRow;

// What the three saves hand to a file writer: the recording to store with the paper (or
// none), the paper, what to write (7 the paper, 15 the paper with its recording, 12 a
// script), the caller's options and a thumbnail (or none).
struct SaveRequest {
    static constexpr std::uint32_t kPaper = 7;
    static constexpr std::uint32_t kPaperWithRecording = 15;
    static constexpr std::uint32_t kScript = 12;

    const CmdStream *recorder = nullptr;
    const Paper *paper = nullptr;
    std::uint32_t contents = 0;
    std::uint32_t options = 0;
    const Dib32 *thumbnail = nullptr;
    // The progress dialog the writer reports to; none without one.
    ProgressSink *progress = nullptr;
};

// How many layers show (a folder counts its visible members) and the index of the lowest of
// them; a count of -1 where the question names no folder.
struct VisibleCount {
    std::int32_t count = 0;
    std::int32_t index = 0;
    bool operator==(const VisibleCount &) const = default;
};

// The visible layers from a row up (their count: -1 no such layer, 0 nothing visible) and the
// rectangle they cover.
struct VisibleBounds {
    std::int32_t count = 0;
    Box rect;
};

// Whether a layer is clipped onto the one below and whether it could be.
struct ClipState {
    bool canClip = false;
    bool clipped = false;
};

// The builders of the clipboard blocks (paper image, paper and layer attributes, layer image,
// a layer's extra channel). Each returns the block, empty on failure, with its code.
class ClipBlockBuilder {
public:
    virtual ~ClipBlockBuilder() = default;
    virtual std::vector<std::uint8_t> paperImage(const Paper &paper, std::intptr_t argument,
                                                 std::int32_t &code) = 0;
    virtual std::vector<std::uint8_t> paperAttributes(const Paper &paper, std::int32_t &code) = 0;
    // The descriptor record is the caller's, or none.
    virtual std::vector<std::uint8_t> layerAttributes(const Paper &paper, std::int32_t layer,
                                                      const void *descriptor,
                                                      std::int32_t &code) = 0;
    // The first mask of the paper goes with the image, or none.
    virtual std::vector<std::uint8_t> layerImage(const Paper &paper, std::int32_t layer,
                                                 std::int32_t mask, std::int32_t &code) = 0;
    virtual std::vector<std::uint8_t> layerChannel(const Paper &paper, std::int32_t layer,
                                                   std::int32_t mask, std::int32_t channel,
                                                   std::int32_t &code) = 0;
};

// The file code behind the saves (the paper file, script and PSD writers). Each returns a
// code of the object and file error table, 0 on success.
class PaperSaveWriter {
public:
    virtual ~PaperSaveWriter() = default;
    virtual std::int32_t savePaper(const SaveRequest &request) = 0;
    virtual std::int32_t saveScript(const SaveRequest &request) = 0;
    virtual std::int32_t savePsd(const SaveRequest &request, std::int32_t a, std::int32_t b) = 0;
};

// How the document, the views, the tools and the tool windows read and drive a document's
// paper without reaching into its command manager. Changes of the paper's content are
// commands; the few writes here touch view state only.
class PaperIF {
public:
    // The "not supported" code of the object and file error table.
    static constexpr std::int32_t kNotSupported = 20;

    virtual ~PaperIF() = default;

    virtual bool isValid() const = 0;

    // The paper colour (0x00RRGGBB in the low 24 bits).
    virtual std::uint32_t paperColour() const = 0;
    // The layer a watercolour bleed can follow on: the last command drew a stroke with a
    // bleeding watercolour pen and changed something; none otherwise.
    virtual std::optional<std::int32_t> bleedLayer() const = 0;
    // The two values a textured stroke begins with: the pen texture sampler's and the stroke
    // span's.
    virtual std::uint32_t penTextureValue() const = 0;
    virtual std::uint32_t spanValue() const = 0;
    // The pixels of a layer (the composite image when the layer is negative) inside the mask's
    // bounds, cut to the limit when given, copied through the mask into the target, which is
    // made that size; false when the mask has no image, the area is empty or the image cannot
    // be made.
    virtual bool copyMaskedArea(std::int32_t layer, std::int32_t mask, Dib32 &target,
                                const Box *limit) = 0;
    // A layer's rectangle; a mask's rectangle; none when there is no such layer or mask.
    virtual std::optional<Box> layerRect(std::int32_t layer) const = 0;
    virtual std::optional<Box> maskRect(std::int32_t mask) const = 0;
    // The bounds of the occupied part of a layer's image, of a mask's image; none when it has
    // none.
    virtual std::optional<Box> layerContentRect(std::int32_t layer) const = 0;
    virtual std::optional<Box> maskImageRect(std::int32_t mask) const = 0;
    // The mask's image; null when the mask holds none.
    virtual BlkPlaneA8 *maskImage(std::int32_t mask) = 0;
    // The topmost visible layer whose pixel at a paper point is not fully transparent; -1 when
    // none.
    virtual std::int32_t layerAtPoint(Point point) const = 0;
    // The visible layers of the paper. With plainBottomOnly the count is 0 unless the lowest of
    // them is a folder or in blend mode 0.
    virtual VisibleCount visibleLayers(bool plainBottomOnly) const = 0;
    // The same inside a folder: 0 for fewer than two members or when the lowest visible one is
    // neither a folder nor in blend mode 0; -1 when the index is not a folder.
    virtual VisibleCount visibleLayersInFolder(std::int32_t folder) const = 0;
    // Every layer's visibility byte into out; the number of layers, 0 when there are none.
    virtual std::int32_t saveVisibility(std::vector<std::uint8_t> &out) const = 0;
    // None when there is no such layer.
    virtual std::optional<ClipState> clipState(std::int32_t layer) const = 0;
    // The nearest hidden folder among the layer's enclosing folders (a folder itself
    // included); none when every one shows.
    virtual std::optional<std::int32_t> hiddenFolder(std::int32_t layer) const = 0;
    // The layer's enclosing folder at a depth (the layer itself at its own depth); -1 when
    // none.
    virtual std::int32_t folderAtDepth(std::int32_t layer, std::int32_t depth) const = 0;
    // The visible rectangle of a layer, of a folder's visible members or of a clipping base
    // with its clipped layers.
    virtual VisibleBounds visibleBounds(std::int32_t layer) const = 0;
    // The outermost collapsed folder holding the layer (itself when it is one); -1 when none.
    virtual std::int32_t outermostCollapsedFolder(std::int32_t layer) const = 0;
    // The layer's texture object; null without one or without the layer.
    virtual PatternParams *layerTexture(std::int32_t layer) const = 0;
    // The number of layers whose rectangle reaches beyond the paper.
    virtual std::int32_t layersOutsidePaper() const = 0;
    // Binds an edit target to the objects it names and makes its copies; false when it names
    // none.
    virtual bool prepareEditTarget(EditTarget &target) = 0;
    // Switches a prepared target between cutting and copying.
    virtual bool bindEditTarget(EditTarget &target, bool cut) = 0;

    // A folder's collapsed state in the layer window; false when the layer is no folder.
    virtual bool setFolderCollapsed(std::int32_t layer, bool collapsed) = 0;
    // Opens every collapsed folder holding the layer.
    virtual bool expandToLayer(std::int32_t layer) = 0;
    // The layer window's row table (a collapsed folder's row stands for its members), rebuilt
    // when asked or when the layer count changed; null when it cannot be built.
    virtual const std::vector<LayerRow> *rowTable(bool rebuild) = 0;
    // Makes a layer the active one, the index kept to the layers: a choice of the layer window
    // and the tools, not a command, so nothing is recorded. The index made active.
    virtual std::int32_t setActiveLayer(std::int32_t index) = 0;

    virtual Size paperSize() const = 0;
    virtual std::int32_t resolution() const = 0;
    // The preview image and where the paper lies in it.
    virtual Dib32 *previewImage(Box &placement) = 0;
    // The composite's pixel at a paper point (0xAARRGGBB), composited if it was not yet; false
    // outside the paper. A reader of one pixel waits for its tile only.
    virtual bool compositePixel(Point point, std::uint32_t &out) = 0;
    virtual std::int32_t activeLayer() const = 0;
    virtual std::int32_t layerCount() const = 0;
    virtual bool layerInfo(std::int32_t index, LayerInfo &info) const = 0;
    // The layer's held pixels scaled into an image of the largest size of the layer's shape
    // within maxSize, drawn as its thumbnail in the layer window is; false when there is no
    // such layer or it has no image.
    virtual bool layerThumbnail(std::int32_t index, Size maxSize, Dib32 &image) const = 0;
    // The layer's pixel at a paper point (0xAARRGGBB); false when there is no such layer.
    virtual bool layerPixel(std::int32_t index, Point point, std::uint32_t &out) const = 0;
    // The layer over the paper rectangle as the caller's own four-plane set: what lies beyond
    // the paper is cut off, what the layer does not cover is transparent. Null when there is
    // no such layer or the copy cannot be made.
    virtual std::unique_ptr<BlkPlaneBGRA8> layerOverPaper(std::int32_t index) const = 0;
    // The area the last stroke step redrew, and the area of the whole last stroke (or of the
    // bleed after it); false when it is empty.
    virtual bool stepRect(Box &out) const = 0;
    virtual bool strokeRect(Box &out) const = 0;
    // The smallest and largest half extent, in whole pixels, of the dabs the last stroke
    // placed (0 before any); false when the largest is below the smallest.
    virtual bool penSizeRange(std::int32_t &low, std::int32_t &high) const = 0;
    // The dabs the last stroke step drew (0 for a step that drew none).
    virtual std::int32_t pointsDrawn() const = 0;
    // The last command's changed rectangle; false when it is empty.
    virtual bool changedRect(Box &out) const = 0;
    virtual std::int32_t currentMask() const = 0;
    virtual std::int32_t secondMask() const = 0;
    virtual std::int32_t maskCount() const = 0;
    // Name, rectangle and thumbnail of a mask; false when there is no such mask.
    virtual bool maskInfo(std::int32_t index, MaskInfo &info) const = 0;
    // Whether the current mask, or the mask at index, selects anything: bounds (when given)
    // receive the bounds of its selected pixels.
    virtual bool hasSelection(Box *bounds) const = 0;
    virtual bool maskHasPixels(std::int32_t index, Box *bounds) const = 0;
    // The selection's mode flag, as the tool word set it.
    virtual bool maskRowMode() const = 0;
    // The current mask's value at a paper point; 0 outside it or without one.
    virtual std::uint32_t selectionValueAt(Point point) const = 0;
    // The whole mask at index drawn into an 8-bit image of the size, its aspect kept; false
    // when there is no such mask or it has no image.
    virtual bool maskPreview(std::int32_t index, Channel &image, Size size) const = 0;

    // The selection outline of each view slot: the offset at which the view shows it while it
    // is moved, the phase of its ants, drawing it, and forgetting a view's state (a negative
    // slot: every view's; the number of states forgotten). The interface alone has no
    // outline.
    virtual void setOutlineOffset(std::int32_t slot, Point offset) {
        (void)slot;
        (void)offset;
    }
    // Steps the ants of a slot (every slot when negative); false without an outline.
    virtual bool advanceOutline(std::int32_t slot) {
        (void)slot;
        return false;
    }
    // Draws a slot's ants into the view's image; false when there is nothing to draw.
    virtual bool drawOutline(std::int32_t slot, Dib32 &target, const Box &clip,
                             OutlineDrawParams &params) {
        (void)slot;
        (void)target;
        (void)clip;
        (void)params;
        return false;
    }
    virtual std::int32_t resetOutline(std::int32_t slot) {
        (void)slot;
        return 0;
    }

    // A clipboard block of a kind (0 paper image, 1 paper attributes, 2 and 3 layer
    // attributes, 4 layer image, 5 and 6 a layer's extra channel); empty with code 25 for a
    // kind, layer or channel that does not exist. The code goes to error when given.
    virtual std::vector<std::uint8_t> clipboardBlock(ClipBlockBuilder &builder, std::int32_t kind,
                                                     std::intptr_t argument, std::int32_t *error) {
        (void)builder;
        (void)kind;
        (void)argument;
        if (error)
            *error = kNotSupported;
        return {};
    }

    // The saves; the interface alone supports none of them.
    virtual std::int32_t savePaper(PaperSaveWriter &writer, std::uint32_t options) {
        (void)writer;
        (void)options;
        return kNotSupported;
    }
    virtual std::int32_t saveScript(PaperSaveWriter &writer, std::uint32_t options) {
        (void)writer;
        (void)options;
        return kNotSupported;
    }
    virtual std::int32_t savePsd(PaperSaveWriter &writer, std::uint32_t options, std::int32_t a,
                                 std::int32_t b) {
        (void)writer;
        (void)options;
        (void)a;
        (void)b;
        return kNotSupported;
    }
};

} // namespace morvane
