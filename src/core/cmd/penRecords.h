#pragma once

#include "core/cmd/cmdContext.h"

#include <cstdint>

namespace morvane {

class PenMethodObj;
struct PenMethodParams;
class PenShapeObj;

// The pen records a brush and its tip give the live context; invalid parts when the brush or
// its tip is not valid. The image of an image tip is referred to, not copied.
PenRecordSource penRecordSourceOf(const PenMethodObj &brush);

// The other way: one pen-tip record of the context (density curve, tip size or tip options)
// into the tip, or one brush record (kind, strengths, options or stroke parameters) into the
// brush's parameters. Values out of the engine's ranges are limited. False for a record that
// is neither.
bool readTipRecord(const CmdContext &context, CtxRec rec, PenShapeObj &tip);
bool readBrushRecord(const CmdContext &context, CtxRec rec, PenMethodParams &params);

} // namespace morvane
