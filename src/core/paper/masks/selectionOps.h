#pragma once

#include "core/base/bmpif.h"
#include "core/paper/shapes/shapeRasterizer.h"

#include <cstdint>
#include <memory>

namespace morvane {

class Mask;
class MaskList;

// The codes of the selection group.
enum SelectionCode : std::uint8_t {
    kSelectAll = 0,
    kSelectNone = 1,
    kSelectDeleteMask = 2,
    kSelectInvert = 3,
    // A mask copied into a new slot, or combined onto an existing one.
    kMaskToNew = 4,
    kMaskOnto = 5,
    kMaskMove = 6,
    kSelectOffset = 7,
    kMaskRename = 8,
    kSelectFromLuminance = 9,
    kSelectFromOpacity = 10,
    kSelectGrow = 11,
    kSelectCropToPaper = 12,
    kSelectFromTransparency = 13,
    kSelectBox = 16,
    kSelectEllipse = 17,
    kSelectPolygon = 18,
    kSelectFree = 19,
    kSelectSeed = 20,
    kSelectColourRange = 21,
    kSelectText = 24,
};

enum class ShapeKind { Rectangle, Ellipse, Polygon };

// The head of a selection command's body: the layer and mask it works on, the combine mode
// and, for the shape selections, the no-antialiasing byte.
struct SelectionParams {
    std::uint16_t layerIndex = 0;
    std::uint16_t maskIndex = 0;
    std::uint8_t mode = 0;
    std::uint8_t noAntialias = 0;
    friend bool operator==(const SelectionParams &, const SelectionParams &) = default;
};

// The shape of a selection command (box, ellipse, polygon and free selections) or of a
// shape fill (box and gradient rectangles, ellipse, polygon and free fills); false for other
// codes.
bool selectionShapeKind(std::int32_t code, ShapeKind &out);
bool fillShapeKind(std::int32_t code, ShapeKind &out);
std::unique_ptr<ShapeRasterizer> makeShapeRasterizer(ShapeKind kind, const Rect &clip);

// Renders a selection shape into the one-byte work mask: the mask rectangle cut to limit is
// the clip; the mask is cleared to 0 once the points are accepted; with antialiasing each byte
// is the coverage times the row weight, rounded, else the shape is solid 255. bounds receives
// the shape's box. 1 drawn, 0 nothing (empty clip, rejected points, no row), -1 for an unknown
// code or a mask that is not a one-byte image with direct rows.
std::int32_t rasterizeSelectionMask(std::int32_t code, BMPIF &workMask, const Rect &limit,
                                    const Point *points, std::int32_t count, bool antialias,
                                    Box &bounds);

// Makes a mask from the work mask over rect by the combine mode (1 new, 2 replace, 3 add, 4
// subtract, 5 intersect) and puts it at index. Mode 1 inserts it (at the head for 0, before the
// mask at index, at the tail for index = count) and sets index to its position; the other
// modes replace the mask at index, whose name it takes, handing the old mask to replaced (or
// deleting it). The list is renumbered. False, with the list unchanged, when no mask comes of
// the combination or the index names no place for it.
bool copyMaskAt(MaskList &masks, std::int32_t &index, std::int32_t mode,
                std::unique_ptr<Mask> *replaced, BMPIF &workMask, const Box &rect);

// Selection from luminance: dark paint selected. An opaque pixel gives 255 minus its grey, a
// transparent one 0, others are first mixed over white by their alpha.
void luminanceToSelectionRow(std::uint8_t *dst, const std::uint8_t *bgra, std::int32_t n);
// Selection of the transparent part: 255 where the alpha is 0, else 0.
void transparentToSelectionRow(std::uint8_t *dst, const std::uint8_t *alpha, std::int32_t n);

} // namespace morvane
