#pragma once

#include "core/base/box.h"

#include <cstdint>

class QFont;

namespace morvane {

class Dib32;
class DibDC32;

// Colours as the list windows give them, 0x00BBGGRR.
using ListColour = std::uint32_t;

// The icon cell sizes of the material lists: small 24, standard 32, large 48 pixels square.
std::int32_t iconCellSide(std::int32_t kind);

// A one-pixel outline of the rectangle in the colour.
void drawFrameRect(DibDC32 &target, const Box &box, ListColour colour);

// The mark of an icon drawn smaller than the tip: at the cell's top, 7 (small icons) or 9
// pixels left of its right edge.
void drawReducedMark(Dib32 &target, const Box &cell, std::int32_t iconKind);

// Icon n of a strip of square icons side by side (side the strip's height) over (x, y) of the
// image, blended by its alpha as premultiplied colour and rounded to nearest, clipped to clip.
// Nothing when the strip has no icon n.
void pasteStripIcon(Dib32 &image, const Dib32 &strip, std::int32_t n, std::int32_t x,
                    std::int32_t y, const Box &clip);

// The label font of the icon lists: a sans-serif face 8 pixels high.
const QFont &listLabelFont();

} // namespace morvane
