// Replay of a long recording (strokes of 100 points between fills that change the colour)
// through the command player into a fresh command manager, beside its peer: the same commands
// sent live to a manager, as the document sends them. The handlers take each command without
// painting, so both sides measure the command path itself: environment, recording, and on the
// player's side reading, measuring and splitting the point blocks. Counters give commands and
// stroke points per second.
#include "core/base/byteFields.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"
#include "platform/cpuLevel.h"
#include "support/liveContext.h"
#include "support/strokeRecorder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace morvane;
using Bytes = std::vector<std::uint8_t>;

constexpr int kStrokes = 500;
constexpr int kPoints = 100;

std::int32_t take(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kDone;
}

void prepare(CmdMngr &m) {
    m.paper().setup({256, 256}, 72);
    m.setup(1, 1 << 20, 16, 16);
    m.setGroupHandler(kGroupFill, take);
    test::StrokeRecorder::install(m);
    // A script plays with undo off; the live side is measured the same way.
    m.undoStack().setEnabled(false);
}

// Sends the whole edit live; the number of commands the document sent.
std::int64_t edit(CmdMngr &m) {
    CmdContext live;
    test::stampLiveContext(live);
    std::int64_t sent = 0;
    Bytes fill(38, 0);
    Bytes body(10, 0);
    body[2] = 0xFF;
    Bytes point(12, 0);
    auto send = [&](std::uint8_t group, const Bytes &b, const Bytes *extra) {
        CmdParam c;
        c.group = group;
        c.body = b.data();
        c.bodyLength = static_cast<std::int32_t>(b.size());
        if (extra) {
            c.extra = extra->data();
            c.extraLength = 12;
        }
        ++sent;
        return m.command(c, live);
    };
    for (int s = 0; s < kStrokes; ++s) {
        live.setColors(static_cast<std::uint32_t>(s * 2654435761u) & 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        send(kGroupFill, fill, nullptr);
        for (int i = 0; i < kPoints; ++i) {
            putI32(point.data(), (i + s) << 16);
            putI32(point.data() + 4, (i * 3 + s) << 16);
            putI32(point.data() + 8, 0x8000 + i * 300);
            const std::uint8_t group = i == 0             ? kGroupStrokeBegin
                                       : i == kPoints - 1 ? kGroupStrokeEnd
                                                          : kGroupStrokePoints;
            send(group, body, &point);
        }
    }
    return sent;
}

const Bytes &recording() {
    static const Bytes bytes = [] {
        CmdMngr m;
        prepare(m);
        edit(m);
        Bytes out(m.lastPacketStart());
        m.readAcross(0, out.data(), out.size());
        return out;
    }();
    return bytes;
}

void setCounters(benchmark::State &state) {
    const double commands = 2.0 * kStrokes;
    state.counters["commands/s"] =
        benchmark::Counter(commands * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(double(kStrokes) * kPoints * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void BM_Replay(benchmark::State &state) {
    const Bytes &r = recording();
    for (auto _ : state) {
        state.PauseTiming();
        CmdMngr m;
        prepare(m);
        CmdPlayer player;
        player.append(0, r.data(), r.size());
        player.setLastPacketStart(static_cast<std::uint32_t>(r.size()));
        player.setManager(&m);
        state.ResumeTiming();
        std::uint8_t header[2];
        while (player.playCmd(header) > 0) {
        }
        benchmark::DoNotOptimize(m.lastPacketStart());
    }
    setCounters(state);
    state.counters["recording_bytes"] = static_cast<double>(r.size());
}

void BM_LiveEdit(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        CmdMngr m;
        prepare(m);
        state.ResumeTiming();
        benchmark::DoNotOptimize(edit(m));
    }
    setCounters(state);
}

BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    morvane::initBlendEngine(morvane::detectCpuLevel());
    morvane::BlendModeTable::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
