#pragma once

#include "core/blend/blendPixel.h"
#include "support/layerStackFixture.h"

#include <vector>

namespace morvane::test {

// Layer stacks whose bottom row is not a plain layer: a new row made directly above row 0
// would come between a folder there and its first child, or under a clipped layer.
struct BottomRowStack {
    const char *what;
    std::vector<RowRecipe> rows;
};

inline const BottomRowStack kBottomRowStacks[] = {
    {"a folder with layers in it",
     {{.name = "folder", .type = kLayerTypeFolder},
      {.name = "inside", .depth = 1},
      {.name = "multiply", .depth = 1, .mode = kBlendMultiply},
      {.name = "top"}}},
    {"a clipped layer",
     {{.name = "clipped", .clipped = true, .mode = kBlendMultiply},
      {.name = "also clipped", .clipped = true},
      {.name = "top", .opacity = 150}}},
    {"a folder with nested folders",
     {{.name = "outer", .type = kLayerTypeFolder},
      {.name = "inner", .type = kLayerTypeFolder, .depth = 1},
      {.name = "deepest", .depth = 2},
      {.name = "innermost", .type = kLayerTypeFolder, .depth = 2},
      {.name = "screen", .depth = 3, .mode = kBlendScreen},
      {.name = "beside", .depth = 1}}},
};

} // namespace morvane::test
