// CP932 conversion throughput: names, texts and settings of every file format pass through it.
#include "platform/cp932.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string japaneseUtf8(std::size_t bytes) {
    const std::string piece = "レイヤー 1 ｴﾗｰ 背景 Layer-A ";
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

void BM_Utf8ToCp932(benchmark::State &state) {
    const std::string text = japaneseUtf8(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(morvane::utf8ToCp932(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_Cp932ToUtf8(benchmark::State &state) {
    const std::string bytes =
        morvane::utf8ToCp932(japaneseUtf8(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(morvane::cp932ToUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// Damaged input: every other byte is a lead byte without a trail byte, the slow path of the
// decoder.
void BM_Cp932ToUtf8Damaged(benchmark::State &state) {
    std::string bytes;
    while (bytes.size() < static_cast<std::size_t>(state.range(0)))
        bytes += "\x81 ";
    for (auto _ : state)
        benchmark::DoNotOptimize(morvane::cp932ToUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// 32 bytes is a layer name; 64 KiB a text block.
BENCHMARK(BM_Utf8ToCp932)->Arg(32)->Arg(64 << 10);
BENCHMARK(BM_Cp932ToUtf8)->Arg(32)->Arg(64 << 10);
BENCHMARK(BM_Cp932ToUtf8Damaged)->Arg(4 << 10);

} // namespace

BENCHMARK_MAIN();
