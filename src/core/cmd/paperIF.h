#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class Channel;
class CmdStream;
class Dib32;
class Paper;
struct MaskInfo;
struct OutlineDrawParams;
class PlaneArray1;
class PlaneArray4;
class XDib32;
struct LayerInfo;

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
};

// Records of the compound queries of PaperIF::query ("in" is the first argument).
struct MaskedAreaQuery {     // query 3, in
    std::int32_t layer = -1; // negative: the composite image
    std::int32_t mask = 0;
    Dib32 *target = nullptr;
    const Box *limit = nullptr;
};
struct LayerAtPointQuery { // query 13, in
    std::int32_t result = -1;
    Point point;
};
struct LayerRectCopy { // query 17, in: a flattened copy of part of a layer
    std::int32_t layer = -1;
    Point at;                             // where the copy is placed
    Box rect;                             // the part of the layer, cut to the layer
    std::unique_ptr<BlkPlaneBGRA8> image; // the copy, the caller's
};
struct ClipState { // query 19, out
    std::uint8_t canClip = 0;
    std::uint8_t clipped = 0;
};
struct HiddenFolder { // query 20, out
    std::uint16_t hidden = 0;
    std::uint16_t folder = 0;
};
struct RowRange { // queries 23 (in: first, count; count becomes the layers united), 25 (out:
                  // a, b), 26 (in: a, b; a becomes the answer)
    std::int16_t a = 0;
    std::int16_t b = 0;
    std::uint8_t answer = 0;
};
struct VisibleCount { // queries 16 and 24, in
    std::uint16_t count = 0;
    std::uint16_t index = 0;
};
struct CacheImageTransfer { // layer operation 3: a plane set into the layer cache's image
    BlkPlanes *image = nullptr;
    const Box *rect = nullptr; // none: the set's own rectangle
    PlaneArray4 **out = nullptr;
    std::uint8_t clipToSource = 0;
};
struct CachePlaneTransfer { // layer operation 4: planes into the cache's slots first..
    std::int32_t first = 0;
    std::int32_t count = 0;
    BlkPlanes *planes = nullptr;
    PlaneArray1 **out = nullptr;
    const Box *rect = nullptr; // none: the set's own rectangle
};
struct ShapeCacheKeys { // query 42, out: the keys to mark in the listing
    std::uint32_t mask = 0;
    std::uint32_t value = 0;
};
struct MemberCount { // query 28, out
    std::uint16_t mustBeZero = 0;
    std::uint16_t count = 0;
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
    // The numbered queries; false for a code without an answer. Integer arguments are
    // std::int32_t, rectangles Box, compound arguments the records above; the edit-target
    // queries 40 and 41 take an EditTarget, 41 with the i32 cut flag (1 cut, 0 copy) as out.
    virtual bool query(std::int32_t code, void *in, void *out) = 0;
    // The numbered layer operations; false for a code without one.
    virtual bool layerOperation(std::int32_t code, std::intptr_t argument, void *out) = 0;
    virtual Size paperSize() const = 0;
    virtual std::int32_t resolution() const = 0;
    // The preview image and where the paper lies in it.
    virtual Dib32 *previewImage(Box &placement) = 0;
    virtual XDib32 *compositeImage() = 0;
    virtual std::int32_t activeLayer() const = 0;
    virtual std::int32_t layerCount() const = 0;
    virtual bool layerInfo(std::int32_t index, LayerInfo &info) const = 0;
    // The layer's pixel at a paper point (0xAARRGGBB); false when there is no such layer.
    virtual bool layerPixel(std::int32_t index, Point point, std::uint32_t &out) const = 0;
    // The current-layer cache's flat image and its working planes (slot 0 to 4, none beyond).
    virtual PlaneArray4 *layerCacheImage() = 0;
    virtual PlaneArray1 *layerCacheSlot(std::int32_t slot) = 0;
    // Bytes held by a layer's or a mask's planes; 0 when there is none.
    virtual std::uint32_t layerMemory(std::int32_t index) const = 0;
    virtual std::uint32_t maskMemory(std::int32_t index) const = 0;
    // The area the last stroke step redrew, and the area of the whole last stroke (or of the
    // bleed after it); false when it is empty.
    virtual bool stepRect(Box &out) const = 0;
    virtual bool strokeRect(Box &out) const = 0;
    // The smallest and largest half extent, in whole pixels, of the dabs the last stroke
    // placed (0 before any); false when the largest is below the smallest.
    virtual bool penSizeRange(std::int32_t &low, std::int32_t &high) const = 0;
    // The last command's changed rectangle; false when it is empty.
    virtual bool changedRect(Box &out) const = 0;
    // The last command's update flags (bit 0: the picture is unchanged).
    virtual std::uint32_t *updateFlags() = 0;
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
    // False, with (0, 0), when the slot has no state.
    virtual bool outlineOffset(std::int32_t slot, Point &out) const {
        (void)slot;
        out = {};
        return false;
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
