#pragma once

namespace morvane {

class CMainFrame;
struct IdleClock;

// The tool windows' part of an idle pass (the frame does the script, the views and the paper).
class ModalIdleWork {
public:
    virtual ~ModalIdleWork() = default;
    // The layer and mask windows' command update. It never ends the pass: the windows answer
    // the update with nothing, however many buttons changed.
    virtual void updateListWindows() {}
    // The preview window draws the paper's preview now.
    virtual void blitPreview() {}
    // The first of the preview, layer, mask and pen windows waiting for a refresh gets it.
    virtual bool refreshPendingWindow() { return false; }
};

// The background work of the main frame, a unit at a time: the list windows' throttled
// command update, a script command of the active paper, its views' smooth drawing, a slice of
// its preview, one tool window's pending refresh, the memory figures.
class FrameIdlePass {
public:
    explicit FrameIdlePass(CMainFrame &frame) : frame_(frame) {}

    void setWork(ModalIdleWork *work) { work_ = work; }
    // One pass of the given count (the application's pass; count 1 includes the list windows'
    // throttled command update): the first kind of work that has some ends it. True when it
    // did something (a script step included, so that playback keeps going).
    bool run(IdleClock &clock, int count);
    // One pass while a modal dialog runs, so that a playing script, the views' smooth
    // drawing, the paper's preview and the tool windows go on behind it.
    bool runModal(IdleClock &clock) { return run(clock, 1); }

private:
    CMainFrame &frame_;
    ModalIdleWork *work_ = nullptr;
};

} // namespace morvane
