/*
 * Stamps a caller's context record by record, then checks that its held bits are exactly the
 * version bit joined with 0xFFFF9F. A failed ASSERT returns from this helper alone, so the calling
 * test runs on unless it checks for fatal failures.
 */
#pragma once

#include "core/cmd/cmdContext.h"
#include "core/cmd/cmdGradient.h"

#include <gtest/gtest.h>

namespace morvane {

// A live context holding every record, as a document stamps it.
inline void stampAll(CmdContext &live) {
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
    ASSERT_TRUE(live.setGradient(g, g, {0, 0}, {100 << 16, 0}));
    PenRecordSource pen;
    pen.tip.valid = true;
    pen.tip.size = 1000;
    pen.brush.valid = true;
    ASSERT_TRUE(live.setPenParams(pen));
    ASSERT_EQ(live.heldBits, recordInfo(CtxRec::Version).bit | 0xFFFF9F);
}

} // namespace morvane
