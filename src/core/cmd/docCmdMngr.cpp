/*
 * Forwards the desktop's calls to the one CmdMngr it owns, which is set up and given its stroke
 * hooks at construction, before a caller can reach it. The undo helpers add a little of their own:
 * they search the redo list, tie the limit to the on/off switch and reset the command counter.
 */
#include "core/cmd/docCmdMngr.h"

#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/pixelUndoRecord_p.h"
#include "core/cmd/strokeCommands.h"
#include "core/cmd/strokeEngineHooks.h"

#include <type_traits>

namespace morvane {

// The header only forward-declares CmdMngr and so states LoadBody itself; a size that drifts apart
// stops the build here.
static_assert(std::is_same_v<DocCmdMngr::LoadBody, CmdMngr::LoadBody>);

DocCmdMngr::DocCmdMngr() : manager_(std::make_unique<CmdMngr>()) {
    manager_->setup(1, 0x100000, 500, 500);
    manager_->setEngineHooks(&StrokeEngineHooks::instance());
}

// Defaulted here because deleting the manager needs the complete CmdMngr type, which the header
// lacks.
DocCmdMngr::~DocCmdMngr() = default;

PaperIF &DocCmdMngr::paperIF() {
    return *manager_;
}

Paper &DocCmdMngr::paper() {
    return manager_->paper();
}

const PaperLimits &DocCmdMngr::paperLimits() const {
    return manager_->paperLimits();
}

LayerCacheCtx &DocCmdMngr::layerCache() {
    return manager_->layerCache();
}

PenTipEngine &DocCmdMngr::penTipEngine() {
    return manager_->strokes().engine().engine();
}

bool DocCmdMngr::command(const CmdParam &command, const CmdContext &live) {
    return manager_->command(command, live);
}

DocCmdMngr::LoadBody DocCmdMngr::paperFileBody(File *file, DocViewLoadCallback *viewState) {
    return CmdMngr::paperFileBody(file, viewState);
}

DocCmdMngr::LoadBody DocCmdMngr::psdFileBody(const char *path, DocViewLoadCallback *viewState) {
    return CmdMngr::psdFileBody(path, viewState);
}

bool DocCmdMngr::isRecording() const {
    return manager_->isRecording();
}

bool DocCmdMngr::stopRecording() {
    return manager_->stopRecording();
}

std::uint32_t DocCmdMngr::commandCount() const {
    return manager_->commandCount();
}

CmdContext &DocCmdMngr::context() {
    return manager_->context();
}

const ChangeReport &DocCmdMngr::lastChange() const {
    return manager_->lastChange();
}

bool DocCmdMngr::undo() {
    // The details are dropped; callers get success or failure here and read what changed from
    // lastChange().
    UndoResult result;
    return manager_->undo(result);
}

bool DocCmdMngr::redo() {
    UndoResult result;
    return manager_->redo(result);
}

const UndoStack &DocCmdMngr::undoStack() const {
    return manager_->undoStack();
}

bool DocCmdMngr::strokeAwaitsRedo() const {
    const UndoStack &history = manager_->undoStack();
    // A search result of 0 is a hit, since only negative values mean that no such record was
    // found.
    return history.findPixelRecord(UndoStack::kRedoList, PixelUndoRecord::kStroke) >= 0 ||
           history.findPixelRecord(UndoStack::kRedoList, PixelUndoRecord::kBleed) >= 0;
}

void DocCmdMngr::setUndoLimit(std::uint32_t limit) {
    manager_->undoStack().setLimit(limit);
    // A limit of 0 disables the history and a later non-zero limit enables it again.
    manager_->undoStack().setEnabled(limit > 0);
}

std::int32_t DocCmdMngr::clearUndo() {
    return manager_->clearUndo();
}

void DocCmdMngr::releaseUndo() {
    manager_->positions().clearRedo();
    manager_->undoStack().clearUndo();
    manager_->undoStack().clearRedo();
    // The counter belongs to the class, not to this manager, so the reset is not confined to this
    // document.
    CmdMngr::commandCounter() = 0;
}

std::int32_t DocCmdMngr::penTextureSide(std::int32_t maxBrushSize) {
    return CmdMngr::penTextureSide(maxBrushSize);
}

} // namespace morvane
