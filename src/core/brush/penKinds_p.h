#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class PenBufCore;
class PenTarget;
class PenTipEngine;
struct PenDab;
struct PenDabPoint;

// A brush kind (0..11) decides how a dab is put on the target through two routines: a prepare
// routine run once per stroke with its first point, and a draw routine run for every dab after
// the engine has filled its dab record. Prepare routines answer false to stop the stroke; draw
// routines answer false only on a failure (a dab that covers nothing is a success).
using PenKindPrepareFn = bool (*)(PenTipEngine &engine, const PenDabPoint &first);
using PenKindDrawFn = bool (*)(PenTipEngine &engine, PenDab &dab, PenTarget &target);

inline constexpr std::int32_t kPenKindCount = 12;

// The prepare routine of every kind, then the draw routine of every kind.
struct PenKindRoutines {
    PenKindPrepareFn prepare[kPenKindCount];
    PenKindDrawFn draw[kPenKindCount];
};
const PenKindRoutines &penKindRoutines();

// The routines of the engine's kind; a kind outside 0..11 fails.
bool runPenKindPrepare(PenTipEngine &engine, const PenDabPoint &first);
bool runPenKindDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);

// Shared steps of the kinds.

// Half extents (16.16) grown by whole pixels, saturating for extents from hostile settings.
Point grownBy(Point half, std::int32_t pixels);

// Narrows rect to the pixels whose centres lie inside the stamp's box; false when nothing is
// left.
bool trimDabRows(const PenDab &dab, PenTarget &target, Rect &rect);
// Centres buffer 0 on point for radii rx, ry (16.16) and loads it as the current source;
// buffer 1 is bound too. False when a buffer is missing or a step fails.
bool startCapture(PenTipEngine &engine, const PenDabPoint &point, std::int32_t rx, std::int32_t ry);
// A capture with margin pixels of room around (hx, hy): the target reserves its work area
// first.
bool startMarginCapture(PenTipEngine &engine, const PenDabPoint &point, Point half,
                        std::int32_t margin, std::int32_t type);
// Buffers of type, bound and centred; buffer 0 is loaded only when load is set. True.
bool startOptionalCapture(PenTipEngine &engine, std::int32_t type, const PenDabPoint &point,
                          std::int32_t rx, std::int32_t ry, bool load);
// Sets up, allocates and loads buffer at the dab centre for radii rx, ry (16.16).
bool loadAround(PenBufCore &buffer, const PenDab &dab, std::int32_t rx, std::int32_t ry);

// The dab's stamp coverage painted with the dab colour.
bool coverageDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);
// The same over rect with the colours taken from source at the same pixels.
bool sourceDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target, PenBufCore &source,
                Rect rect);
// The current source's pixels, from where the dab sits inside it, painted under the stamp
// (pull, smudge, clear watercolour).
bool bufferDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);
// Reloads buffer 0 around the dab with room for a box blur of radius max(1, margin), blurs it
// and paints it (blur).
bool blurredDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target, std::int32_t margin);
// Box-blurs source under the dab with radius g and paints it.
bool filteredDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target, PenBufCore &source,
                  std::int32_t g);

} // namespace morvane
