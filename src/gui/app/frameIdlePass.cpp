/*
 * Does the frame's background work in small steps, from the most urgent to the memory figures, and
 * returns early once views or preview had something to draw. A script step does not end the pass;
 * it only makes the result true.
 */
#include "gui/app/frameIdlePass_p.h"

#include "core/paper/paper.h"
#include "gui/app/frameMemoryPane_p.h"
#include "gui/app/idleDriver_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"

namespace morvane {

bool FrameIdlePass::run(IdleClock &clock, int count) {
    if (count == 1) {
        const std::uint32_t now = tickCount();
        if (clock.throttleAllows(clock.lastIdleUpdate, now)) {
            clock.lastIdleUpdate = now;
            if (work_ != nullptr)
                work_->updateListWindows();
        }
    }
    const CZarelView *active = frame_.activeView();
    CZarelDoc *doc = active != nullptr ? active->document() : nullptr;
    clock.lastScriptStep = 0;
    const bool played = doc != nullptr && doc->isPlaying() && doc->playScript();
    if (played)
        clock.lastScriptStep = tickCount();
    if (doc != nullptr) {
        bool drew = false;
        // The paint call stands left of the || so that every view gets its turn, even after one
        // has drawn.
        for (CZarelView *view : doc->views())
            drew = view->paintPendingSmooth() || drew;
        if (drew)
            return true;
        if (doc->paper() != nullptr && doc->paper()->previewIdleStep()) {
            if (work_ != nullptr)
                work_->blitPreview();
            return true;
        }
    }
    if (work_ != nullptr && work_->refreshPendingWindow())
        return true;
    // show() comes first so that it runs even when a script step already settles the result.
    return frame_.memoryPane().show() || played;
}

} // namespace morvane
