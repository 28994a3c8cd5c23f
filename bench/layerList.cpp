// Stack editing on a large paper: adding, moving and deleting rows of a 500-layer stack, with
// the renumbering and row-table rebuild every command does. Each operation should cost time
// linear in the stack, never quadratic.
#include "core/paper/layers/layerList.h"
#include "core/base/paperLimits.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace morvane {
namespace {

std::unique_ptr<LayerBase> newRow(LayerList &list, std::int32_t i, std::int32_t depth) {
    std::unique_ptr<LayerBase> layer;
    if (i % 10 == 0) {
        layer = std::make_unique<LayerFolder>(i, &list);
    } else {
        layer = std::make_unique<Layer>(i, &list);
    }
    layer->setDepth(depth);
    return layer;
}

// Every tenth row is a folder holding the nine rows above it.
void fillStack(LayerList &list, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        list.addTail(newRow(list, i, i % 10 == 0 ? 0 : 1));
        list.renumber();
    }
}

// One add and one delete in the middle of a stack of n rows, each followed by the
// renumbering a command does.
void BM_AddAndDeleteLayer(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const PaperLimits limits;
    LayerList list(&limits);
    fillStack(list, n);
    for (auto _ : state) {
        list.insertAfter(n / 2, newRow(list, 1, list.at(n / 2)->depth()));
        list.renumber();
        list.removeAt(n / 2 + 1);
        list.renumber();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_AddAndDeleteLayer)->RangeMultiplier(2)->Range(125, 1000)->Complexity();

// Building a stack of n rows one add at a time, as a file load or a long session does.
void BM_BuildStack(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const PaperLimits limits;
    for (auto _ : state) {
        LayerList list(&limits);
        fillStack(list, n);
        benchmark::DoNotOptimize(list.rows().data());
    }
}
BENCHMARK(BM_BuildStack)->Arg(500);

void BM_MoveFolders(benchmark::State &state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const PaperLimits limits;
    LayerList list(&limits);
    fillStack(list, n);
    for (auto _ : state) {
        // The bottom folder with its nine rows to the top and back.
        list.moveLayers(0, n - 1, 0, 9);
        list.moveLayers(n - 10, 0, 0, 9);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MoveFolders)->RangeMultiplier(2)->Range(125, 1000)->Complexity();

} // namespace
} // namespace morvane

BENCHMARK_MAIN();
