#pragma once

#include "core/base/blockPool.h"
#include "core/base/paperLimits.h"
#include "core/cmd/changeReport.h"
#include "core/cmd/cmdParam.h"
#include "core/cmd/cmdStream.h"
#include "core/cmd/paperIF.h"
#include "core/cmd/positionHistory.h"
#include "core/cmd/undoStack.h"
#include "core/materials/patternWork.h"
#include "core/materials/penTextureSampler.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace morvane {

class CmdMngr;
struct ColourBody;
class DocViewLoadCallback;
struct GradientBody;
struct LayerStateBody;
struct PenShapeBody;
class StrokeCommands;
class File;
struct LoadedRecording;

// A command handler: the manager, its private copy of the command (which it may change: the
// recording takes the copy) and the live context. Results: 2 done, 3 done without a complete
// undo record, negative codes for failures (-1 failed, -2 nothing to do, -7 bad body, -8 no
// handler, -10 no memory for a name, -12 the paper is not ready).
using CmdHandler = std::int32_t (*)(CmdMngr &manager, CmdParam &command, const CmdContext &live);

// How environment records reach the stroke engine (its pen tip, brush, colours and gradient
// mapper), which the stroke commands bring. Each returns false when the record cannot be
// applied; the defaults accept everything and change nothing.
class CmdEngineHooks {
public:
    virtual ~CmdEngineHooks() = default;
    // After the pen texture was rebuilt: the pen-tip stamp rebuilds its alpha.
    virtual void penTextureChanged(CmdMngr &) {}
    virtual bool applyLayerState(CmdMngr &, const LayerStateBody &) { return true; }
    virtual bool applyColor(CmdMngr &, const ColourBody &) { return true; }
    virtual bool applyGradient(CmdMngr &, const GradientBody &) { return true; }
    // The recorded context's density curve, tip size or tip options.
    virtual bool applyPenTip(CmdMngr &, CtxRec) { return true; }
    virtual bool applyPenShape(CmdMngr &, const PenShapeBody &) { return true; }
    // The recorded context's kind, strength, options or stroke parameters of the brush.
    virtual bool applyBrush(CmdMngr &, CtxRec) { return true; }
    virtual void finalRefresh(CmdMngr &) {}
};

// The command manager of a document: runs every command on its paper, keeps the environment
// its commands run in, the recording of the commands in effect, where each begins, and the
// undo history bound to those positions.
class CmdMngr : public CmdStream, public PaperIF {
public:
    // Result codes of the command path and its handlers.
    static constexpr std::int32_t kDone = 2;
    static constexpr std::int32_t kUndoIncomplete = 3;
    static constexpr std::int32_t kFailed = -1;
    static constexpr std::int32_t kIgnored = -2;
    static constexpr std::int32_t kNoEnvironment = -4;
    static constexpr std::int32_t kWriteFailed = -5;
    static constexpr std::int32_t kApplyFailed = -6;
    static constexpr std::int32_t kBadParameter = -7;
    static constexpr std::int32_t kBadCode = -8;
    static constexpr std::int32_t kBadGroup = -9;
    // The name buffer of a named command could not be allocated.
    static constexpr std::int32_t kNoNameBuffer = -10;
    static constexpr std::int32_t kUndoOutOfStep = -11;
    // The paper is not in a state for the command (a transform without its layer, a stroke
    // point without an open stroke, a filter whose target cannot be prepared).
    static constexpr std::int32_t kNotReady = -12;

    CmdMngr();
    ~CmdMngr() override;

    // The only entry for running a command, live or replayed. True when it ran (also when its
    // undo record could not be made or bound).
    bool command(const CmdParam &command, const CmdContext &live);

    bool isValid() const override;
    bool isRecording() const override { return valid_ && recordingMode_ == 1; }
    // A new, empty recording of at least `bytes` bytes in the given mode (1 records).
    bool setup(std::int32_t mode, std::uint32_t bytes, std::uint32_t limit,
               std::uint32_t redoLimit);
    // Records on from the end of the recording already held.
    bool startRecording();
    // Stops recording and empties the recording.
    bool stopRecording();

    // The body of the paper file load command (group 4 code 2): the open file and the view
    // state that the file's grid and guides go to, as in-process addresses. Never recorded.
    // A body of its own size, so that making one cannot fail for want of memory.
    static constexpr std::int32_t kLoadBodySize = 44;
    using LoadBody = std::array<std::uint8_t, kLoadBodySize>;
    static LoadBody paperFileBody(File *file, DocViewLoadCallback *viewState);
    // Reads a paper file through the installed reader into a new paper and swaps it in; a
    // recording in the file is continued. Loading while recording discards the recording and
    // the undo history, but only once the file was read: a failed load changes nothing. 2
    // when read (a warning when read with errors), -1 when not (after a warning), -7 for a
    // body that does not fit or a file that is not a disk file, -8 for another code.
    std::int32_t loadPaperFile(const CmdParam &command);
    // The body of the PSD load command (group 4 code 4): the address of the file's path (a
    // zero-terminated string that outlives the command) and the view state. Never recorded.
    static LoadBody psdFileBody(const char *path, DocViewLoadCallback *viewState);
    // Reads a PSD file through the installed reader into a new paper and swaps it in; the
    // recording and the undo history are discarded once the file was read, so a failed load
    // changes nothing. 2 when read, -1 when not (after a warning), -7 for a body that does
    // not fit, -8 for another code.
    std::int32_t loadPsdFile(const CmdParam &command);

    // Writes a packet: header, body (at most one page) and extra data. Nothing is written
    // while not recording (true); on failure the write position is where it was.
    bool writePacket(const CmdParam &command, const std::uint8_t *body, std::uint32_t bodyLength,
                     const std::uint8_t *extra, std::uint32_t extraLength);
    // Adds the position entry of the command just written.
    bool setLastPos(const CmdParam &command);
    // writePacket with the command's body and extra data, then setLastPos.
    bool recordPacket(const CmdParam &command);
    // Binds the command's undo record to its position: the result, 3 without a record, -11
    // when they do not match.
    std::int32_t bindUndo(const CmdParam &command, std::int32_t result);
    // Undoes the newest command and moves the recording's end back. Either the step is made
    // and its record and position move to the redo side, or (false) nothing changes; never
    // throws.
    bool undo(UndoResult &result);
    // Redoes the newest undone command and moves the recording's end forward; all or nothing
    // like undo.
    bool redo(UndoResult &result);
    // Empties the redo positions and both undo lists; the number of records deleted.
    std::int32_t clearUndo();
    // Records and applies what changed in the live context; 2, or the first failure.
    std::int32_t writeEnvironment(const CmdContext &live);
    // Cuts the recording back to where a failed command began.
    bool restorePositions(const PositionEntry &entry);
    // Invalidates what the packets of a stretch of the recording defined.
    bool dropDefinitions(std::uint32_t position, std::int64_t length);

    // Plugs the handler of one command, or of every command of a group that has none of its
    // own, in (null takes it out). Groups 32 to 35 write their packets themselves.
    void setHandler(std::uint8_t group, std::uint8_t code, CmdHandler handler);
    void setGroupHandler(std::uint8_t group, CmdHandler handler);
    // The handler's private copy of the running command's body, which it may rewrite: the
    // recording takes the copy.
    std::uint8_t *bodyCopy() { return body_.data(); }
    // Records the command's name: its CP932 bytes and a zero, padded to a multiple of 4, become
    // the copy's extra data, and the 8-byte name slot at slotOffset of the body copy holds
    // their length in its first 4 bytes (the rest 0). Without a name the slot is zeroed. False
    // when the slot lies outside the body or memory runs out.
    bool recordName(CmdParam &copy, std::uint32_t slotOffset);
    void setEngineHooks(CmdEngineHooks *hooks) { hooks_ = hooks ? hooks : &defaultHooks_; }

    // A new, empty paper under this manager's limits, for a command to build and swap in.
    std::unique_ptr<Paper> newPaperObject() { return std::make_unique<Paper>(&limits_); }
    // Puts a built paper in place of the current one. The selection's mode and texture carry
    // over; the layer cache and the undo history, which describe the old paper, are dropped.
    void replacePaper(std::unique_ptr<Paper> paper);

    // What handlers use.
    Paper &paper() { return *paper_; }
    const Paper &paper() const { return *paper_; }
    LayerCacheCtx &layerCache() { return layerCache_; }
    UndoStack &undoStack() { return undoStack_; }
    // The stroke commands with the stroke engine they drive.
    StrokeCommands &strokes() { return *strokes_; }
    PositionHistory &positions() { return positions_; }
    const PositionHistory &positions() const { return positions_; }
    const PaperLimits &paperLimits() const { return limits_; }
    std::vector<std::uint8_t> &nameBuffer() { return nameBuffer_; }
    // Said by the running command as it begins a change of the paper that an exception could
    // cut off half done (a stroke drawing, the record of a change made being filed): an
    // exception out of the handler after it costs the undo history, which may no longer lead
    // back to the paper. Before it an exception leaves the paper, and the history, as they
    // were: handlers do all that can fail before they change anything.
    void markPaperChanging() { paperChanging_ = true; }
    void setCommandUndoSerial(std::int32_t serial) { undoSerial_ = serial; }
    std::int32_t commandUndoSerial() const { return undoSerial_; }
    void setChangedRect(const Box &rect) { changed_ = rect; }
    // What the last command, undo or redo changed; empty after one that failed or changed
    // nothing. The running command tells it as it files its change.
    const ChangeReport &lastChange() const { return change_; }
    void reportChange(const ChangeReport &change) { change_ = change; }
    void setStrokeEndHeader(std::uint16_t header) { strokeEndHeader_ = header; }
    std::int32_t lastCommandLayer() const { return lastLayer_; }
    std::uint16_t lastCommandHeader() const { return lastHeader_; }
    std::int32_t recordingMode() const { return recordingMode_; }
    ActiveTexture &activeTexture() { return activeTexture_; }
    PenTextureSampler &penTexture() { return penTexture_; }
    ActivePattern &activePattern() { return activePattern_; }
    // The pen texture's work size for a largest brush size r: 768 pixels a side, grown by
    // 3 r - 569 rounded down to a multiple of 32 when r exceeds 200.
    static std::int32_t penTextureSide(std::int32_t maxBrushSize);
    // The ids of the textures, pen tip and pattern last applied, -1 none.
    std::int32_t lastTexture = -1;
    std::int32_t lastPenShape = -1;
    std::int32_t lastSecondTexture = -1;
    std::int32_t lastPattern = -1;
    // Successful commands of the whole program since the last heap compaction.
    static std::int32_t &commandCounter();

    // PaperIF.
    std::uint32_t paperColour() const override;
    std::optional<std::int32_t> bleedLayer() const override;
    std::uint32_t penTextureValue() const override;
    std::uint32_t spanValue() const override;
    bool copyMaskedArea(std::int32_t layer, std::int32_t mask, Dib32 &target,
                        const Box *limit) override;
    std::optional<Box> layerRect(std::int32_t layer) const override;
    std::optional<Box> maskRect(std::int32_t mask) const override;
    std::optional<Box> layerContentRect(std::int32_t layer) const override;
    std::optional<Box> maskImageRect(std::int32_t mask) const override;
    BlkPlaneA8 *maskImage(std::int32_t mask) override;
    std::int32_t layerAtPoint(Point point) const override;
    VisibleCount visibleLayers(bool plainBottomOnly) const override;
    VisibleCount visibleLayersInFolder(std::int32_t folder) const override;
    std::int32_t saveVisibility(std::vector<std::uint8_t> &out) const override;
    std::optional<ClipState> clipState(std::int32_t layer) const override;
    std::optional<std::int32_t> hiddenFolder(std::int32_t layer) const override;
    std::int32_t folderAtDepth(std::int32_t layer, std::int32_t depth) const override;
    VisibleBounds visibleBounds(std::int32_t layer) const override;
    std::int32_t outermostCollapsedFolder(std::int32_t layer) const override;
    PatternParams *layerTexture(std::int32_t layer) const override;
    std::int32_t layersOutsidePaper() const override;
    bool prepareEditTarget(EditTarget &target) override;
    bool bindEditTarget(EditTarget &target, bool cut) override;
    bool setFolderCollapsed(std::int32_t layer, bool collapsed) override;
    bool expandToLayer(std::int32_t layer) override;
    const std::vector<LayerRow> *rowTable(bool rebuild) override;
    std::int32_t setActiveLayer(std::int32_t index) override;
    Size paperSize() const override { return paper_->size(); }
    std::int32_t resolution() const override { return paper_->resolution(); }
    Dib32 *previewImage(Box &placement) override;
    bool compositePixel(Point point, std::uint32_t &out) override;
    std::int32_t activeLayer() const override { return paper_->currentLayer(); }
    std::int32_t layerCount() const override { return paper_->layers().count(); }
    bool layerInfo(std::int32_t index, LayerInfo &info) const override;
    bool layerThumbnail(std::int32_t index, Size maxSize, Dib32 &image) const override;
    bool layerPixel(std::int32_t index, Point point, std::uint32_t &out) const override;
    std::unique_ptr<BlkPlaneBGRA8> layerOverPaper(std::int32_t index) const override;
    bool stepRect(Box &out) const override;
    bool strokeRect(Box &out) const override;
    bool penSizeRange(std::int32_t &low, std::int32_t &high) const override;
    std::int32_t pointsDrawn() const override;
    bool changedRect(Box &out) const override;
    std::int32_t currentMask() const override { return paper_->currentMask(); }
    std::int32_t secondMask() const override { return paper_->secondMask(); }
    std::int32_t maskCount() const override { return paper_->masks().count(); }
    bool maskInfo(std::int32_t index, MaskInfo &info) const override;
    bool hasSelection(Box *bounds) const override;
    bool maskHasPixels(std::int32_t index, Box *bounds) const override;
    bool maskRowMode() const override;
    std::uint32_t selectionValueAt(Point point) const override;
    bool maskPreview(std::int32_t index, Channel &image, Size size) const override;
    void setOutlineOffset(std::int32_t slot, Point offset) override;
    bool advanceOutline(std::int32_t slot) override;
    bool drawOutline(std::int32_t slot, Dib32 &target, const Box &clip,
                     OutlineDrawParams &params) override;
    std::int32_t resetOutline(std::int32_t slot) override;
    std::vector<std::uint8_t> clipboardBlock(ClipBlockBuilder &builder, std::int32_t kind,
                                             std::intptr_t argument, std::int32_t *error) override;
    std::int32_t savePaper(PaperSaveWriter &writer, std::uint32_t options) override;
    std::int32_t saveScript(PaperSaveWriter &writer, std::uint32_t options) override;
    std::int32_t savePsd(PaperSaveWriter &writer, std::uint32_t options, std::int32_t a,
                         std::int32_t b) override;

private:
    // The recorded bytes of the undone commands, which lie past the write position where a
    // command writes, copied aside so that a command that fails can put them back for redo.
    // False when they cannot be copied.
    bool copyRedoBytes(std::vector<std::uint8_t> &bytes);
    bool putBackRedoBytes(const std::vector<std::uint8_t> &bytes, std::uint32_t position);
    bool runCommand(const CmdParam &command, const CmdContext &live, std::int32_t &result);
    std::int32_t dispatch(const CmdParam &command, const CmdContext &live);
    CmdHandler handlerFor(std::uint16_t header) const;
    // The private copy of a command, its body copied into body_.
    CmdParam privateCopy(const CmdParam &command);
    // -8 for a code its group does not have, -9 for an unknown group, else 0.
    static std::int32_t checkCode(std::uint8_t group, std::uint8_t code);
    void reportFailure(const CmdParam &command, std::int32_t result);
    bool checkUndoSync();
    // Invalidates what the command of the entry defined, for an undo that cuts it off the
    // recording; false when its packets cannot be read (also on an exception).
    bool cutsCleanly(const PositionEntry &entry);
    void initMaterials();
    // The environment steps reach the engine objects and the hooks.
    friend class EnvironmentSteps;
    // Replaces the paper and the recording by a loaded paper file's.
    void adoptLoadedPaper(std::unique_ptr<Paper> paper, LoadedRecording &recording);
    bool writeRecordPacket(CtxRec rec, const std::uint8_t *extra, std::uint32_t extraLength);
    // Fills the request with a thumbnail and, with the recording, the end marker that the
    // file's recording ends with, runs the writer and takes the marker off again, also when
    // the writer throws (then 2 for no memory, 7 for another exception). The writer reports
    // to a progress dialog with the title, none without one.
    std::int32_t runSave(std::uint32_t contents, bool withRecording, std::uint32_t options,
                         const char *progressTitle,
                         const std::function<std::int32_t(const SaveRequest &)> &write);

    // First, so that it goes last: the slabs the paper and the undo held go back to the system
    // with the document.
    BlockPoolReturn slabReturn_;
    bool valid_ = false;
    // The running command said it began changing the paper (markPaperChanging).
    bool paperChanging_ = false;
    // The running command ended by an exception after it began changing the paper.
    bool interrupted_ = false;
    std::int32_t recordingMode_ = 0;
    ChangeReport change_;
    PaperLimits limits_;
    std::unique_ptr<Paper> paper_ = std::make_unique<Paper>(&limits_);
    LayerCacheCtx layerCache_;
    UndoStack undoStack_;
    ActiveTexture activeTexture_;
    PenTextureSampler penTexture_{&activeTexture_};
    ActivePattern activePattern_;
    PositionHistory positions_;
    std::vector<std::uint8_t> nameBuffer_;
    std::int32_t undoSerial_ = 0;
    Box changed_{};
    std::uint16_t strokeEndHeader_ = 0;
    std::int32_t lastLayer_ = -1;
    std::uint16_t lastHeader_ = 0;
    std::unordered_map<std::uint16_t, CmdHandler> handlers_;
    std::unordered_map<std::uint8_t, CmdHandler> groupHandlers_;
    std::vector<std::uint8_t> body_;
    CmdEngineHooks defaultHooks_;
    CmdEngineHooks *hooks_ = &defaultHooks_;
    std::unique_ptr<StrokeCommands> strokes_;
};

} // namespace morvane
