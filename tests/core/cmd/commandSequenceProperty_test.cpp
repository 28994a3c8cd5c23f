// Random command sequences keep the four promises of commandSequence.h; a failing seed is
// shrunk and printed as the list of commands that still fails.
#include "commandSequence.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// A seed and the length of its sequence.
struct SeedRun {
    std::uint32_t seed;
    std::int32_t length;
};

void PrintTo(const SeedRun &run, std::ostream *out) {
    *out << "seed " << run.seed << " length " << run.length;
}

class CommandSequenceProperty : public ::testing::TestWithParam<SeedRun> {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }

    TempDir dir;
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
};

TEST_P(CommandSequenceProperty, UndoRedoScriptAndPaperFileGiveThePaperBack) {
    sequence::Generator generator(GetParam().seed);
    const std::vector<sequence::Action> actions = generator.sequence(GetParam().length);
    const sequence::Verdict verdict = sequence::check(actions, dir.path());
    if (verdict)
        return;
    const std::vector<sequence::Action> minimal =
        sequence::shrink(actions, verdict.promise, dir.path());
    const sequence::Verdict again = sequence::check(minimal, dir.path());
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

// Seeds the long run (sequences of 60) once failed on.
INSTANTIATE_TEST_SUITE_P(LongRunSeeds, CommandSequenceProperty,
                         ::testing::Values(SeedRun{5094, 60}, SeedRun{5112, 60}));

} // namespace
} // namespace morvane::test
