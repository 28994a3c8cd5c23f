#pragma once

#include "core/cmd/cmdMngr.h"
#include "core/cmd/strokeEngineHooks.h"
#include "core/paper/layers/layerBase.h"

#include <gtest/gtest.h>

namespace morvane::test {

// A recording manager over a 64 x 48 paper of a white background and an empty current layer
// 1; with hooks, the environment reaches the stroke engine as in the program.
inline void preparePaper(CmdMngr &mgr, bool hooks) {
    Paper &paper = mgr.paper();
    ASSERT_TRUE(paper.setup({64, 48}, 72));
    LayerList &layers = paper.layers();
    ASSERT_TRUE(layers.at(0)->fillChannels({0, 0, 64, 48}, 0xFFFFFFFF, 15));
    ASSERT_EQ(layers.addLayer(0, {0, 0, 64, 48}, 0, 255, kLayerTypeNormal), 1);
    layers.renumber();
    paper.setCurrentLayer(1, false);
    ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
    mgr.undoStack().setLimit(500);
    if (hooks)
        mgr.setEngineHooks(&StrokeEngineHooks::instance());
}

} // namespace morvane::test
