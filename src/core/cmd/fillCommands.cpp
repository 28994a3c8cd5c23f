// Group 16: fills and erases of one layer's pixels: the shapes (codes 0 to 3), the gradient
// fill of a rectangle (7), the area fills at a point (4 and 8), the fill and erase of the
// selection (5 and 6) and image data painted into a layer (16). The fill operation saves the
// pixels it is about to change; they go into the undo record. Every fill paints through the
// stroke engine's matiere-tone span, so the brush's roughness and the current pattern show in
// fills as they do in strokes.
#include "core/brush/matiereSpanProcessor.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/pixelUndoRecord.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/cmd/strokeCommands.h"
#include "core/cmd/textBodies.h"
#include "core/paper/shapes/seedFill.h"

#include <vector>

namespace morvane {

namespace {

std::int32_t bodySizeOf(std::uint8_t code) {
    std::size_t size = 0;
    switch (code) {
    case kFillBox:
    case kFillEllipse:
    case kFillGradient:
        size = FillShapeBody::kSize;
        break;
    case kFillPolygon:
    case kFillFree:
        size = FillPolygonBody::kSize;
        break;
    case kFillSeed:
    case kFillColourRange:
        size = FillSeedBody::kSize;
        break;
    case kFillSelection:
    case kEraseSelection:
        size = FillBody::kSize;
        break;
    case kFillText:
        size = TextImageBody::kSize;
        break;
    default:
        return -1;
    }
    return static_cast<std::int32_t>(size);
}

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
std::int32_t runFill(CmdMngr &manager, const CmdParam &command, const FillParams &params,
                     SpanProcessor *span, Box &changed, FillUndoData &undo) {
    Paper &paper = manager.paper();
    LayerCacheCtx &cache = manager.layerCache();
    const std::span<const std::uint8_t> body = command.bodyBytes();
    switch (command.code) {
    case kFillBox:
    case kFillEllipse:
    case kFillGradient: {
        const std::optional<FillShapeBody> shape = FillShapeBody::decode(body);
        if (!shape)
            return CmdMngr::kBadParameter;
        const Point corners[2] = {shape->first, shape->second};
        return paper.fillShape(command.code, params, corners, 2, span, cache, changed, &undo);
    }
    case kFillPolygon:
    case kFillFree: {
        const std::optional<FillPolygonBody> outline = FillPolygonBody::decode(body);
        std::optional<PolygonPointsExtra> polygon;
        if (outline)
            polygon = PolygonPointsExtra::decode(command.extraBytes(),
                                                 static_cast<std::int32_t>(outline->count));
        if (!polygon)
            return CmdMngr::kBadParameter;
        return paper.fillShape(command.code, params, polygon->points.data(),
                               static_cast<std::int32_t>(polygon->points.size()), span, cache,
                               changed, &undo);
    }
    case kFillSeed:
    case kFillColourRange: {
        const std::optional<FillSeedBody> search = FillSeedBody::decode(body);
        if (!search)
            return CmdMngr::kBadParameter;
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
    case kFillSelection:
    case kEraseSelection:
        // Option bit 0 (a plain fill) makes the paper paint without the span.
        return paper.fillLayerArea(params, command.code == kEraseSelection, span, cache, changed,
                                   &undo);
    case kFillText: {
        const std::optional<TextImageBody> text = TextImageBody::decode(body);
        if (!command.extra || !text ||
            !text->image.fits(static_cast<std::size_t>(command.extraLength)))
            return CmdMngr::kBadParameter;
        return paper.fillCoverageImage(text->image, command.extra, span, cache, changed, &undo)
                   ? 1
                   : -1;
    }
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace

std::int32_t fillCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    const std::int32_t size = bodySizeOf(command.code);
    if (size < 0)
        return CmdMngr::kBadCode;
    FillParams params;
    if (command.bodyLength != size || !command.body ||
        !FillParams::read(command.body, static_cast<std::size_t>(size), params))
        return CmdMngr::kBadParameter;
    Paper &paper = manager.paper();
    UndoInfo info(kUndoKindPixel, pixelOp(command.code));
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
        result = runFill(manager, command, params, &processor, changed, undo);
    } else {
        result = runFill(manager, command, params, &processor, changed, undo);
    }
    if (result == CmdMngr::kBadParameter || result == CmdMngr::kBadCode)
        return result;
    if (result == 0)
        return CmdMngr::kIgnored;
    if (result != 1)
        return CmdMngr::kFailed;
    manager.setChangedRect(changed);
    // A fill that left the layer as it was (protected channels) has nothing to put back.
    if (undo.layerIndex < 0)
        undo.rect = Box{};
    info.layer = params.layerIndex;
    info.rect = undo.rect;
    info.obj1 = std::make_unique<FillUndoData>(std::move(undo));
    return fileUndo(manager, info);
}

} // namespace morvane
