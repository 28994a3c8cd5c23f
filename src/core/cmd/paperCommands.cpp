#include "core/cmd/paperCommands.h"

#include "core/base/byteFields.h"
#include "core/cmd/maskUndoRecord.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/cmd/pixelUndoRecord.h"

namespace morvane {

namespace {

template <class Record> std::unique_ptr<UndoRecord> makeRecord(const UndoRecordSetup &setup) {
    return std::make_unique<Record>(setup);
}

} // namespace

void installPaperCommands(CmdMngr &manager) {
    UndoStack::setRecordMaker(kUndoKindPaper, &makeRecord<PaperUndoRecord>);
    UndoStack::setRecordMaker(kUndoKindMask, &makeRecord<MaskUndoRecord>);
    UndoStack::setRecordMaker(kUndoKindPixel, &makeRecord<PixelUndoRecord>);
    manager.setGroupHandler(kGroupPaper, paperCommand);
    manager.setGroupHandler(kGroupSelection, selectionCommand);
    manager.setGroupHandler(kGroupFill, fillCommand);
    manager.setGroupHandler(kGroupFilter, filterCommand);
}

bool readPolygonPoints(const CmdParam &command, std::int64_t count, std::vector<Point> &out) {
    constexpr std::int64_t kMaxPoints = 1 << 20;
    if (count < 3 || count > kMaxPoints || !command.extra ||
        std::int64_t{command.extraLength} != count * 8)
        return false;
    out.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {getI32(command.extra + 8 * i), getI32(command.extra + 8 * i + 4)};
    return true;
}

void fileUndo(CmdMngr &manager, UndoInfo &info) {
    info.takeAfterState(manager.paper());
    const std::int32_t serial = manager.undoStack().push(info);
    manager.setCommandUndoSerial(serial > 0 ? serial : 0);
}

std::int32_t paperCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    switch (command.code) {
    case kPaperNew:
        return newPaper(manager, command);
    case kPaperFromBitmap:
        return newPaperFromBitmap(manager, command);
    case kPaperLoad:
        return manager.loadPaperFile(command);
    case kPaperFromClip:
        return newPaperFromClipboard(manager, command);
    case kPaperLoadPsd:
        return manager.loadPsdFile(command);
    case kPaperColour:
    case kPaperResolution:
    case kPaperCropAll:
    case kPaperColourToLayer:
    case kPaperReserved20:
    case kPaperReserved21:
    case kPaperLayerToSelection:
    case kPaperSelectionToLayer:
        return paperAttrCommand(manager, command);
    case kPaperCanvasSize:
    case kPaperResample:
    case kPaperTrim:
        return paperGeometryCommand(manager, command);
    case kPaperVisibility:
        return setLayerVisibility(manager, command);
    case kPaperSessionBegin:
    case kPaperRecordingEnd:
        return CmdMngr::kDone;
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
