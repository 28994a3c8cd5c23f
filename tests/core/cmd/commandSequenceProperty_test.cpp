// Random command sequences keep the four promises of commandSequence.h; a failing seed is
// shrunk and printed as the list of commands that still fails.
#include "commandSequence.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class CommandSequenceProperty : public ::testing::TestWithParam<std::uint32_t> {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }

    TempDir dir;
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
};

TEST_P(CommandSequenceProperty, UndoRedoScriptAndPaperFileGiveThePaperBack) {
    sequence::Generator generator(GetParam());
    const std::vector<sequence::Action> actions = generator.sequence(40);
    const sequence::Verdict verdict = sequence::check(actions, dir.path());
    if (verdict)
        return;
    const std::vector<sequence::Action> minimal =
        sequence::shrink(actions, verdict.promise, dir.path());
    const sequence::Verdict again = sequence::check(minimal, dir.path());
    ADD_FAILURE() << "seed " << GetParam() << " breaks the " << verdict.promise
                  << " promise: " << verdict.detail << "\nshrunk to " << minimal.size()
                  << " steps (" << again.detail << "):\n"
                  << sequence::describe(minimal);
}

// A few seconds of seeds in every run; bench/commandSequences runs the long one.
INSTANTIATE_TEST_SUITE_P(Seeds, CommandSequenceProperty, ::testing::Range(1u, 25u));

} // namespace
} // namespace morvane::test
