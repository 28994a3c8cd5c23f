// The paper commands that give the paper a new size: the canvas grown or cut around an anchor
// (paper code 8), resampled (9) or trimmed to a rectangle (10). Every layer and mask is made
// anew before any is exchanged; the replaced ones go to the undo record.
#include "core/base/paperLimits.h"
#include "core/cmd/commandBody_p.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/cmd/progressDialogs.h"
#include "core/paper/layers/layerPtrList.h"

#include <algorithm>

namespace morvane {

namespace {

// Where the old paper's origin lands on the new one for an anchor of the size command: the
// differences halved toward zero where the anchor sits in the middle.
Point anchorOffset(std::int32_t anchor, std::int32_t dw, std::int32_t dh) {
    switch (anchor) {
    case 1:
        return {dw / 2, 0};
    case 2:
        return {dw, 0};
    case 3:
        return {0, dh / 2};
    case 4:
        return {dw / 2, dh / 2};
    case 5:
        return {dw, dh / 2};
    case 6:
        return {0, dh};
    case 7:
        return {dw / 2, dh};
    case 8:
        return {dw, dh};
    default:
        return {0, 0};
    }
}

// Whether the new paper of a trim, {-origin, size} in the old paper's coordinates, keeps a
// part of the old one. The senders never send one that does not: the margin dialog cannot
// cut a whole side away, and the trimming tool cuts its box to the paper (with Shift it grows
// the paper around a box drawn over it).
bool keepsPartOfPaper(Point origin, Size size, Size paper) {
    const std::int64_t left = -std::int64_t{origin.x}, top = -std::int64_t{origin.y};
    return left < paper.w && left + size.w > 0 && top < paper.h && top + size.h > 0;
}

std::int32_t changeGeometry(CmdMngr &manager, const CmdParam &command,
                            const PaperGeometryBody &body) {
    Paper &paper = manager.paper();
    const Size oldSize = paper.size();
    // A recorded size beyond this program's limits is held to them.
    const PaperLimits &limits = manager.paperLimits();
    const Size size{std::clamp(body.size.w, PaperLimits::kMinSide, limits.maxWidth),
                    std::clamp(body.size.h, PaperLimits::kMinSide, limits.maxHeight)};
    std::uint8_t op = PaperUndoRecord::kResize;
    Point offset;
    const char *title = nullptr;
    switch (command.code) {
    case kPaperCanvasSize:
        offset = anchorOffset(body.anchor, size.w - oldSize.w, size.h - oldSize.h);
        title = "用紙サイズの変更";
        break;
    case kPaperResample:
        op = PaperUndoRecord::kResample;
        title = "用紙解像度の変更";
        break;
    case kPaperTrim:
        if (!keepsPartOfPaper(body.origin, size, oldSize))
            return CmdMngr::kBadParameter;
        op = PaperUndoRecord::kTrim;
        offset = body.origin;
        title = "用紙の切り取り(トリミング)";
        break;
    default:
        return CmdMngr::kBadCode;
    }
    UndoInfo info(op);
    info.takeBeforeState(paper);
    std::unique_ptr<LayerPtrList> layers;
    std::unique_ptr<OwnedMaskList> masks;
    // Every layer and mask is made anew under the dialog before any is exchanged, so the
    // paper is changed whole or not at all.
    const std::unique_ptr<ProgressSink> progress = openProgressDialog(title);
    const bool done =
        op == PaperUndoRecord::kResample
            ? paper.changeResolution(size, &layers, &masks, progress.get(), &manager.layerCache())
            : paper.resizeCanvas(size, offset, &layers, &masks, progress.get());
    if (!done)
        return CmdMngr::kFailed;
    LayerCacheCtx &cache = manager.layerCache();
    const Box whole{0, 0, paper.size().w, paper.size().h};
    cache.invalidate();
    paper.loadDrawMask(paper.currentMask(), cache, &whole);
    info.changes = {undoChange::PaperGeometry{std::move(layers), std::move(masks), offset, oldSize,
                                              paper.size(), op == PaperUndoRecord::kResample}};
    return fileUndo(manager, info);
}

} // namespace

std::int32_t paperGeometryCommand(CmdMngr &manager, const CmdParam &command) {
    return withBody<PaperGeometryBody>(manager, command, changeGeometry);
}

} // namespace morvane
