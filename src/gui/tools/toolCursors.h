#pragma once

#include "core/base/box.h"

#include <QCursor>

#include <cstdint>

namespace morvane {

class CZarelView;

// The cursors the tools pick by the pointer's place and the keys held. Cursor numbers: 1..44
// the application's table, above that the program's cursor of that resource number, 0 none
// (the tool table's cursor stands).
namespace ToolCursors {

inline constexpr std::int32_t kGuideRotate = 280;
inline constexpr std::int32_t kGridMove = 281;
// The guide tool away from guides and intersections.
inline constexpr std::int32_t kGuideTool = 5;

// The guide under a window point: Ctrl turns it (280); otherwise the move cursor of the
// guide's slope in four steps (table cursors 42, 43, 41, 44). 0 when the guides are hidden or
// none is hit.
std::int32_t guideCursorAt(CZarelView &view, Point window);
// A grid intersection under a window point (281) while the grid shows lines; else 0.
std::int32_t gridCursorAt(CZarelView &view, Point window);
// The automatic selection over a paper with a selection: 139 add (Shift), 140 subtract (Alt),
// 225 intersect (both), else 138. 0 for another tool, a temporary tool or no selection.
std::int32_t autoSelectCursor(CZarelView &view);
// The selection tools over a paper with a selection: 135 add, 136 subtract, 224 intersect,
// 137 inside the selection (a press moves it), else 134. 0 for another mode, a temporary tool
// or no selection.
std::int32_t selectCursor(CZarelView &view, Point window);

// The selected-layer move and the key split of mode 6: 247 where a press would split off the
// selected part, else 246; with Alt in the selected-layer move 248 and 249 (copying). 0 for
// another tool, a temporary tool, or keys that would call one.
std::int32_t moveCursor(CZarelView &view, Point window);

// The cursor of a number; the arrow for 0.
QCursor cursorOf(std::int32_t number);
// The view shows the cursor of a number, or for 0 the cursor of its tool as the keys choose.
void show(CZarelView &view, std::int32_t number);

} // namespace ToolCursors

} // namespace morvane
