// Random command sequences keep the promises of commandSequence.h; a failing seed is
// shrunk and printed as the list of commands that still fails.
#include "commandSequence.h"
#include "platform/workerPool.h"
#include "support/fuzzSeeds.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace morvane::test {
namespace {

// A seed, the length of its sequence and the width of the paper it starts on.
struct SeedRun {
    std::uint32_t seed;
    std::int32_t length;
    std::int32_t width = sequence::kPaperWidth;
};

void PrintTo(const SeedRun &run, std::ostream *out) {
    *out << "seed " << run.seed << " length " << run.length << " width " << run.width;
}

class CommandSequenceProperty : public ::testing::TestWithParam<SeedRun> {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }

    TempDir dir;
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
};

TEST_P(CommandSequenceProperty, UndoRedoScriptAndPaperFileGiveThePaperBack) {
    // Eight workers on any machine, so that ThreadSanitizer (./test.sh --tsan) sees the loops
    // the commands spread over the threads as a large machine runs them.
    const ScopedThreadCount workers(8);
    // Small fixtures spread over the threads as large work does.
    const ScopedWorkPerThread spread(0);
    const SeedRun run = GetParam();
    sequence::Generator generator(run.seed);
    const std::vector<sequence::Action> actions = generator.sequence(run.length);
    const sequence::Verdict verdict = sequence::check(actions, dir.path(), run.width);
    if (verdict)
        return;
    const std::vector<sequence::Action> minimal =
        sequence::shrink(actions, verdict.promise, dir.path(), run.width);
    const sequence::Verdict again = sequence::check(minimal, dir.path(), run.width);
    ADD_FAILURE() << "seed " << GetParam().seed << " breaks the " << verdict.promise
                  << " promise: " << verdict.detail << "\nshrunk to " << minimal.size()
                  << " steps (" << again.detail << "):\n"
                  << sequence::describe(minimal);
}

std::vector<SeedRun> firstSeeds() {
    std::vector<SeedRun> runs;
    for (std::uint32_t seed = 1; seed < 25; ++seed)
        runs.push_back({seed, 40});
    return runs;
}

// A few seconds of seeds in every run; bench/commandSequences runs the long one.
INSTANTIATE_TEST_SUITE_P(Seeds, CommandSequenceProperty, ::testing::ValuesIn(firstSeeds()));

// Papers of ten blocks across, whose layer, mask and composite loops spread over the workers
// (a 40 x 32 paper is one block, which no loop shares).
INSTANTIATE_TEST_SUITE_P(WidePaperSeeds, CommandSequenceProperty,
                         ::testing::Values(SeedRun{31, 40, 640}, SeedRun{32, 40, 640},
                                           SeedRun{33, 40, 640}, SeedRun{34, 40, 640}));

// Seeds the long run (sequences of 60) once failed on.
INSTANTIATE_TEST_SUITE_P(LongRunSeeds, CommandSequenceProperty,
                         ::testing::Values(SeedRun{5094, 60}, SeedRun{5112, 60}, SeedRun{10086, 60},
                                           SeedRun{10977, 60}));

// Recordings and scripts of random sequences holding every kind of command are the seeds of
// the fuzz targets that replay recordings and read scripts. They are written into the corpora
// only with MORVANE_WRITE_FUZZ_SEEDS set:
//   MORVANE_WRITE_FUZZ_SEEDS=1 ctest -R CommandSequenceSeeds
// Every run checks that the sequences still hold every kind and that their scripts save.
TEST(CommandSequenceSeeds, RecordingsOfEveryCommandKindSeedTheFuzzTargets) {
    BlendModeTable::init();
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    TempDir dir;
    std::set<std::uint8_t> groups;
    std::set<sequence::Action::Kind> kinds;
    for (const std::uint32_t seed : {101u, 102u, 103u}) {
        SCOPED_TRACE(seed);
        sequence::Generator generator(seed);
        sequence::Document doc;
        ASSERT_TRUE(doc.start());
        for (const sequence::Action &x : generator.sequence(60)) {
            doc.apply(x);
            kinds.insert(x.kind);
            if (x.kind == sequence::Action::Kind::Command)
                groups.insert(x.group);
        }
        const std::string name = "sequence" + std::to_string(seed);
        const std::string script = dir.file(name + ".script");
        ScriptFileWriter writer(script);
        ASSERT_EQ(doc.mgr.saveScript(writer, 0), 0);
        std::vector<std::uint8_t> bytes(doc.mgr.writePosition());
        ASSERT_EQ(doc.mgr.readAcross(0, bytes.data(), bytes.size()), bytes.size());
        const std::string recording = dir.file(name + ".recording");
        std::ofstream(recording, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        keepFuzzSeed("scriptFile", name, script);
        keepFuzzSeed("cmdPlayer", name, recording);
        keepFuzzSeed("cmdPlayerHandlers", name, recording);
    }
    EXPECT_EQ(groups, (std::set<std::uint8_t>{kGroupPaper, kGroupLayer, kGroupSelection, kGroupFill,
                                              kGroupFilter}));
    EXPECT_EQ(kinds.size(), 5u) << "commands, strokes, pens, undo and redo";
}

} // namespace
} // namespace morvane::test
