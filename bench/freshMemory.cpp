// Arrays written whole into fresh memory, as the undo copy of a long stroke's rectangle is
// when the pen lifts: four 3600 x 1800 planes, eight copies kept as an undo history keeps
// them. allocateForWrite faults each block in at once; beside it, plain malloc, whose pages
// fault in one by one as the writes reach them. The copies are freed outside the measure.
// malloc would otherwise raise its mapping threshold once the first copies are freed and hand
// later ones memory it already holds, faulted in: the threshold is pinned, so that every copy
// on both sides is fresh memory, as the copies a long session keeps are.
#include "platform/largeMemory.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPlane = std::size_t{3600} * 1800;
constexpr int kPlanes = 4;
constexpr int kCopies = 8;

template <void *(*Allocate)(std::size_t)> void writeFreshCopies(benchmark::State &state) {
    std::vector<void *> held;
    for (auto _ : state) {
        for (int c = 0; c < kCopies; ++c)
            for (int p = 0; p < kPlanes; ++p) {
                void *block = Allocate(kPlane);
                if (!block) {
                    state.SkipWithError("out of memory");
                    break;
                }
                std::memset(block, c + p, kPlane);
                held.push_back(block);
            }
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (void *block : held)
            std::free(block);
        held.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kCopies * kPlanes} *
                            std::int64_t(kPlane));
}

void *plainMalloc(std::size_t bytes) {
    return std::malloc(bytes);
}

} // namespace

BENCHMARK(writeFreshCopies<morvane::allocateForWrite>)
    ->Name("freshCopies/allocateForWrite")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(writeFreshCopies<plainMalloc>)->Name("freshCopies/malloc")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
