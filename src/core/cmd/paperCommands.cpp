#include "core/cmd/paperCommands.h"

#include "core/base/blockPool.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/cmd/maskUndoRecord_p.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/cmd/pixelUndoRecord_p.h"

#include <new>

namespace morvane {

namespace {

template <class Record> std::unique_ptr<UndoRecord> makeRecord(const UndoRecordSetup &setup) {
    return std::make_unique<Record>(setup);
}

// Undoes the change the description tells of through a record of its kind that lives only
// for this call, so it needs no memory of its own; false when the record refuses the
// description or cannot undo it.
template <class Record> bool undoInPlace(CmdMngr &manager, UndoInfo &info) {
    const UndoRecordSetup setup{0, &manager.undoStack(), &manager.paper(), &manager.layerCache()};
    Record record(setup);
    if (!record.capture(info))
        return false;
    record.bound = true;
    // An undo short of memory changes nothing and the record still holds what it took: the
    // block pool gives its spare slabs back and the undo is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UndoResult result;
        try {
            if (record.undo(result))
                return true;
        } catch (const std::bad_alloc &) {
        }
        BlockPool::instance().releaseUnused();
    }
    return false;
}

bool putBack(CmdMngr &manager, UndoInfo &info) {
    switch (info.kind()) {
    case kUndoKindPaper:
        return undoInPlace<PaperUndoRecord>(manager, info);
    case kUndoKindLayer:
        return undoInPlace<LayerUndoRecord>(manager, info);
    case kUndoKindMask:
        return undoInPlace<MaskUndoRecord>(manager, info);
    case kUndoKindPixel:
        return undoInPlace<PixelUndoRecord>(manager, info);
    default:
        return false;
    }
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

std::int32_t fileUndo(CmdMngr &manager, UndoInfo &info) {
    // The change is made; a record whose capture throws leaves it without one.
    manager.markPaperChanging();
    info.takeAfterState(manager.paper());
    // Told before the record takes the changes, and also when the history is off.
    manager.reportChange(changeReportOf(info));
    const std::int32_t serial = manager.undoStack().push(info);
    manager.setCommandUndoSerial(serial > 0 ? serial : 0);
    // -1: the history is off and nothing is filed.
    if (serial != 0)
        return CmdMngr::kDone;
    if (putBack(manager, info)) {
        manager.layerCache().invalidate();
        return kNoUndoRecord;
    }
    // The change stands and cannot be taken back: it is kept with its packet, so that the
    // recording still gives this paper, and the history, which no longer leads back to the
    // paper before it, goes.
    return CmdMngr::kUndoIncomplete;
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
