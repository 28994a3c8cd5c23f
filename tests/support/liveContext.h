#pragma once

#include "core/cmd/cmdContext.h"

namespace morvane::test {

// A live context holding every record, as a document stamps it before its first command.
inline void stampLiveContext(CmdContext &live) {
    live.setVersion(1, 6, 1, 0, 1);
    live.setPaperLimits(12000, 12000, 500);
    live.stampTime();
    live.stampLocale();
    live.setFileTime(0);
    live.resetFont("Sans");
    live.setText("");
    FrameSnapshot frame;
    live.syncFromFrame(frame);
    live.setColors(0x000000, 0xFFFFFF, 0xFFFFFF);
    CmdGradient g;
    live.setGradient(g, g, {0, 0}, {100 << 16, 0});
    PenRecordSource pen;
    pen.tip.valid = true;
    pen.tip.size = 1000;
    pen.brush.valid = true;
    live.setPenParams(pen);
}

} // namespace morvane::test
