// The recordings kept in the test data, made by the desktop's senders for every command kind
// it sends: each replays into a new document to the paper kept beside it, so recordings
// written before a change of the command bodies play as they did.
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"
#include "core/cmd/strokeEngineHooks.h"
#include "core/fileio/scriptFile.h"
#include "support/paperState.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class RecordedScriptsTest : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }

    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
};

// Plays the recording to its end into the manager, which draws with the program's engine as
// a document's does; fatal failures stop the caller.
void play(const std::string &name, CmdMngr &manager) {
    manager.setup(1, CmdMngr::kPageSize, 100, 100);
    manager.setEngineHooks(&StrokeEngineHooks::instance());
    CmdPlayer player;
    File file;
    ASSERT_TRUE(file.open(recordingPath(name + ".mvs"), File::ModeRead));
    ASSERT_TRUE(startPlaying(manager, player, file));
    std::uint8_t header[2] = {};
    std::int32_t result = 0;
    while ((result = player.playCmd(header)) > 0) {
    }
    ASSERT_EQ(result, CmdPlayer::kEnd) << "at " << int(header[0]) << ":" << int(header[1]);
}

TEST_P(RecordedScriptsTest, ReplaysToTheKeptPaper) {
    const std::string name = GetParam();
    const std::vector<std::uint8_t> kept = readRecordedState(name);
    ASSERT_FALSE(kept.empty());
    CmdMngr manager;
    ASSERT_NO_FATAL_FAILURE(play(name, manager));
    EXPECT_TRUE(paperState(manager.paper()) == kept);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordedScriptsTest,
                         ::testing::Values("layers", "selection", "fills", "gradient", "strokes",
                                           "text"));

} // namespace
} // namespace morvane
