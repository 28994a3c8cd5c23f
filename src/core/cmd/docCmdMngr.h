#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace morvane {

class CmdContext;
class CmdMngr;
class DocViewLoadCallback;
class File;
class LayerCacheCtx;
class Paper;
class PaperIF;
class PenTipEngine;
class UndoStack;
struct ChangeReport;
struct CmdParam;
struct PaperLimits;

// A document's command manager as the desktop holds it. The desktop reads and drives the paper
// through the manager's PaperIF; this adds what is no paper query: running a command, the
// bodies of the load commands, the recording, the undo history and the engine objects the
// previews draw with. It owns the manager; manager() hands it, unopened, to the engine's
// functions that take one (script playback).
class DocCmdMngr {
public:
    static constexpr std::int32_t kLoadBodySize = 44;
    using LoadBody = std::array<std::uint8_t, kLoadBodySize>;

    // A manager that records from the start, into a 1 MiB reserve with 500 positions each way,
    // and applies the pen records through the stroke engine's hooks.
    DocCmdMngr();
    ~DocCmdMngr();
    DocCmdMngr(const DocCmdMngr &) = delete;
    DocCmdMngr &operator=(const DocCmdMngr &) = delete;

    PaperIF &paperIF();
    CmdMngr &manager() { return *manager_; }
    Paper &paper();
    const PaperLimits &paperLimits() const;
    // The current-layer cache and the pen-tip engine, which the transform and stroke previews
    // share with the commands.
    LayerCacheCtx &layerCache();
    PenTipEngine &penTipEngine();

    // Runs one command, live or replayed; true when it ran (the manager reports failures).
    bool command(const CmdParam &command, const CmdContext &live);
    // What the last command, undo or redo changed; empty after one that failed.
    const ChangeReport &lastChange() const;
    // The bodies of the paper file and PSD load commands (group 4 codes 2 and 4): the open file
    // or the path, and the view state the file's grid and guides go to. Never recorded.
    static LoadBody paperFileBody(File *file, DocViewLoadCallback *viewState);
    static LoadBody psdFileBody(const char *path, DocViewLoadCallback *viewState);

    // The recording: whether it runs, stopping it (which empties it), the commands it holds,
    // and the environment it recorded last.
    bool isRecording() const;
    bool stopRecording();
    std::uint32_t commandCount() const;
    CmdContext &context();

    // The undo history: a step back or forward (the recording's end follows while it records),
    // its state, and letting it go.
    bool undo();
    bool redo();
    const UndoStack &undoStack() const;
    // An undone stroke or bleed waits to be redone.
    bool strokeAwaitsRedo() const;
    // Any change of the limit discards the records held; 0 switches the history off.
    void setUndoLimit(std::uint32_t limit);
    // Empties both lists and the redo positions; the number of records deleted.
    std::int32_t clearUndo();
    // The same, and the heap is compacted again only after a full run of commands.
    void releaseUndo();

    // The pen texture's work size for a largest brush size.
    static std::int32_t penTextureSide(std::int32_t maxBrushSize);

private:
    std::unique_ptr<CmdMngr> manager_;
};

} // namespace morvane
