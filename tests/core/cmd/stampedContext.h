#pragma once

#include "core/cmd/cmdContext.h"
#include "support/liveContext.h"

#include <gtest/gtest.h>

namespace morvane {

// A live context holding every record, as a document stamps it.
inline void stampAll(CmdContext &live) {
    test::stampLiveContext(live);
    ASSERT_EQ(live.heldBits, recordInfo(CtxRec::Version).bit | 0xFFFF9F);
}

} // namespace morvane
