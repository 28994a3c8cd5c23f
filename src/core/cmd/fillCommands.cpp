// Group 16: fills and erases of one layer's pixels: the shapes (codes 0 to 3), the gradient
// fill of a rectangle (7), the area fills at a point (4 and 8), the fill and erase of the
// selection (5 and 6) and image data painted into a layer (16). The fill operation saves the
// pixels it is about to change; they go into the undo record. Every fill paints through the
// stroke engine's matiere-tone span, so the brush's roughness and the current pattern show in
// fills as they do in strokes.
#include "core/brush/matiereSpanProcessor.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/pixelUndoRecord_p.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/cmd/strokeCommands.h"
#include "core/cmd/textBodies.h"
#include "core/paper/shapes/seedFill.h"

#include <variant>
#include <vector>

namespace morvane {

namespace {

// A fill command's body, decoded once by its code.
using FillCommandBody =
    std::variant<FillBody, FillShapeBody, FillPolygonBody, FillSeedBody, TextImageBody>;

// The layer the command paints into.
struct LayerOf {
    std::int32_t operator()(const TextImageBody &b) const { return b.image.layerIndex; }
    template <class Body> std::int32_t operator()(const Body &b) const { return b.head.layerIndex; }
};

std::uint8_t pixelOp(std::uint8_t code) {
    switch (code) {
    case kFillGradient:
        return 12;
    case kFillText:
        return 13;
    case kFillSeed:
        return 8;
    case kFillColourRange:
        return 9;
    case kFillSelection:
        return 10;
    case kEraseSelection:
        return 11;
    default:
        return static_cast<std::uint8_t>(code + 4); // the shapes 0 to 3
    }
}

SeedFillSettings areaSettings(const FillSeedBody &body) {
    SeedFillSettings settings;
    settings.antialias = (body.antialias & 1) != 0;
    settings.tolerance = body.tolerance;
    settings.target = body.target <= 2 ? body.target : 0;
    settings.referenceRow = static_cast<std::int16_t>(body.referenceRow);
    return settings;
}

// Runs the fill; 1 done, 0 nothing to paint, -7 a bad body, -1 failure.
std::int32_t runFill(CmdMngr &manager, const CmdParam &command, const FillCommandBody &body,
                     SpanProcessor *span, Box &changed, FillUndoData &undo) {
    Paper &paper = manager.paper();
    LayerCacheCtx &cache = manager.layerCache();
    if (const auto *shape = std::get_if<FillShapeBody>(&body)) {
        const Point corners[2] = {shape->first, shape->second};
        return paper.fillShape(command.code, shape->head, corners, 2, span, cache, changed, &undo);
    }
    if (const auto *outline = std::get_if<FillPolygonBody>(&body)) {
        const std::optional<PolygonPointsExtra> polygon = PolygonPointsExtra::decode(
            command.extraBytes(), static_cast<std::int32_t>(outline->count));
        if (!polygon)
            return CmdMngr::kBadParameter;
        return paper.fillShape(command.code, outline->head, polygon->points.data(),
                               static_cast<std::int32_t>(polygon->points.size()), span, cache,
                               changed, &undo);
    }
    if (const auto *search = std::get_if<FillSeedBody>(&body)) {
        const FillParams &params = search->head;
        const SeedFillSettings settings = areaSettings(*search);
        const Point seed = search->seed;
        const std::int32_t found =
            command.code == kFillSeed
                ? paper.seedFillArea(params, seed, settings, cache, changed)
                : paper.regionFillArea(params.layerIndex, {seed.x >> 16, seed.y >> 16}, settings,
                                       cache, changed);
        if (found != 1)
            return found == 0 ? 0 : -1;
        return paper.paintWorkMask(params, cache, span, changed, &undo);
    }
    if (const auto *area = std::get_if<FillBody>(&body)) {
        // Option bit 0 (a plain fill) makes the paper paint without the span.
        return paper.fillLayerArea(area->head, command.code == kEraseSelection, span, cache,
                                   changed, &undo);
    }
    const CoverageImageParams &image = std::get<TextImageBody>(body).image;
    if (!command.extra || !image.fits(static_cast<std::size_t>(command.extraLength)))
        return CmdMngr::kBadParameter;
    return paper.fillCoverageImage(image, command.extra, span, cache, changed, &undo) ? 1 : -1;
}

std::int32_t fill(CmdMngr &manager, const CmdParam &command, const FillCommandBody &body) {
    Paper &paper = manager.paper();
    UndoInfo info(pixelOp(command.code));
    info.takeBeforeState(paper);
    Box changed;
    FillUndoData undo;
    MatiereToneSpan &span = manager.strokes().engine().span();
    MatiereSpanProcessor processor(span);
    std::int32_t result = 0;
    if (command.code == kFillGradient) {
        // The gradient fill paints the gradient's colours and never the pattern; the span is
        // put back whatever happens to the fill.
        SpanFillGuard guard(span);
        result = runFill(manager, command, body, &processor, changed, undo);
    } else {
        result = runFill(manager, command, body, &processor, changed, undo);
    }
    if (result == CmdMngr::kBadParameter)
        return result;
    if (result == 0)
        return CmdMngr::kIgnored;
    if (result != 1)
        return CmdMngr::kFailed;
    manager.setChangedRect(changed);
    // A fill that left the layer as it was (protected channels) has nothing to put back.
    if (undo.layerIndex < 0)
        undo.rect = Box{};
    info.rect = undo.rect;
    info.changes = {undoChange::FilledPixels{std::visit(LayerOf{}, body), std::move(undo)}};
    return fileUndo(manager, info);
}

} // namespace

std::int32_t fillCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    return withFillBody<std::int32_t>(
        command.code,
        [&](auto type) {
            using Body = typename decltype(type)::type;
            return withBody<Body>(manager, command,
                                  [](CmdMngr &m, const CmdParam &c, const Body &body) {
                                      return fill(m, c, FillCommandBody{body});
                                  });
        },
        CmdMngr::kBadCode);
}

} // namespace morvane
