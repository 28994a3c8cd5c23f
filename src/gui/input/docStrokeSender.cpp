/*
 * Passes a stroke's begin, move and end on to the document and hands back its answers, and resets
 * the document's redraw state for a new scale.
 */
#include "gui/input/docStrokeSender.h"

#include "gui/doc/zarelDoc.h"

#include <array>

namespace morvane {

bool DocStrokeSender::cmdStrokeBegin(std::int32_t layer, const StrokePoint &p,
                                     const StrokeFilterParams &params) {
    // The fields are told apart by position only, so their order matters; a negative one wraps, -1
    // to 0xFFFFFFFF.
    const std::array<std::uint32_t, 5> setting{
        static_cast<std::uint32_t>(params.type), static_cast<std::uint32_t>(params.sub),
        static_cast<std::uint32_t>(params.opt0), static_cast<std::uint32_t>(params.opt1),
        static_cast<std::uint32_t>(params.extra)};
    return doc_.cmdStrokeBegin(layer, p, setting);
}

bool DocStrokeSender::cmdStrokeMove(std::int32_t layer, const StrokePoint &p) {
    return doc_.cmdStrokeMove(layer, p);
}

bool DocStrokeSender::cmdStrokeEnd(std::int32_t layer, const StrokePoint &p) {
    return doc_.cmdStrokeEnd(layer, p);
}

void DocStrokeSender::prepareStrokeRedraw(std::int32_t scale) {
    doc_.strokeScale = scale;
    doc_.strokePointCount = 0;
}

} // namespace morvane
