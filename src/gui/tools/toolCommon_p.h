#pragma once

#include "core/base/box.h"
#include "gui/tools/areaOutline.h"
#include "gui/view/zarelView.h"

#include <cstdint>

class QPainter;

namespace morvane {

class DocSender;
class PaperIF;

// Steps the tool families share: what they send through, the paper they read, the keys they
// look at and the handler entries common to the outline modes.
namespace ToolCommon {

// The current tool's sub-mode for the view's mode (a hooked tool's own).
std::int32_t subMode(const CZarelView &view);
bool shiftDown();
bool ctrlDown();
bool altDown();
// The view's document paper; null without one.
PaperIF *paper(CZarelView &view);
bool paperHasSelection(CZarelView &view);
// 2 replace, 3 add (Shift), 4 subtract (Alt), 5 intersect (both); 2 without a selection.
std::uint8_t combineMode(CZarelView &view);
// The current tool is a box tool drawn from its centre (boxFromCenter for rectangles,
// circleFromCenter for ellipses).
bool fromCentre();
// The byte of an opacity in percent: the largest byte whose percent is p, 255 for 100.
std::uint8_t percentToAlpha(std::int32_t percent);
// The paper pixel under a window point, rounded down.
Point paperPixel(CZarelView &view, Point window);
bool insidePaper(CZarelView &view, Point paperPixel);
// The can-edit-now test with its refusal shown; false when refused or without a document.
bool editable(DocSender &doc, std::uint32_t flags);
// Repaints the whole client area at once after a one-click tool sent its command.
void repaintAfterClick(CZarelView &view);

// The outline modes' shared entries (shapes, fill and erase, selection).
bool outlineDoubleClick(CZarelView &view, const ViewMouse &mouse);
bool outlineRightPress(CZarelView &view, const ViewMouse &mouse);
bool outlineEndReset(CZarelView &view, const Point *point);
bool outlineKeyDown(CZarelView &view, std::uint32_t key, std::int32_t repeat, std::uint32_t data);
// After a zoom or rotation: the open polygon back on its paper positions, the view redrawn.
bool outlineNotify(CZarelView &view, std::int32_t code, std::uint32_t bits, const ModeChange *);
// The outline of a kind into the window image the painter draws on.
bool drawOutline(CZarelView &view, QPainter &painter, OutlineKind kind);

} // namespace ToolCommon

} // namespace morvane
