/*
 * Starts the application services in a temporary folder and checks the log file, the message sink
 * of the thread and the recorded CPU level. Log writes fail until a start has opened the file,
 * while the sink is installed even when the log cannot be opened.
 */
#include "core/base/appServices.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(AppServices, StartUpLogsNamesAndInstallsTheSinkAndRecordsTheLevel) {
    RecordingMessageSink::Installed outer;
    TempDir dir;
    AppMessageSink sink;
    // Declared after the sink so that it is destroyed first: the outer sink is back before this
    // one goes away.
    ThreadSinkScope restore(outer); // puts the outer sink back at the end
    EXPECT_FALSE(writeLog("before start\n"));

    ASSERT_TRUE(startAppServices(dir.path(), sink));
    EXPECT_EQ(&threadSink(), &sink);
    EXPECT_EQ(sink.name(), "モルバンx64 v1.6.1");
    EXPECT_EQ(sink.warningCaption(), "モルバンx64 v1.6.1 : 警告メッセージ");
    EXPECT_EQ(appServices().cpuLevel, detectCpuLevel());
    EXPECT_EQ(appServices().log.path(), dir.file("logfile64.txt"));

    EXPECT_TRUE(writeLog("shutting down\n"));
    const std::string text = readFileBytes(dir.file("logfile64.txt"));
    EXPECT_EQ(text.rfind("start logging... ", 0), 0u);
    // The last 14 bytes are the length of the message, newline included.
    EXPECT_EQ(text.substr(text.size() - 14), "shutting down\n");
}

TEST(AppServices, AnUnwritableLogFolderStillInstallsTheSink) {
    RecordingMessageSink::Installed outer;
    AppMessageSink sink;
    ThreadSinkScope restore(outer);
    TempDir dir;
    // A folder that cannot be made: its path runs through a regular file.
    ASSERT_TRUE(writeFileBytes(dir.file("plain"), "a file"));
    EXPECT_FALSE(startAppServices(dir.file("plain/folder"), sink));
    EXPECT_EQ(&threadSink(), &sink);
    EXPECT_FALSE(writeLog("lost\n"));
}

} // namespace
} // namespace morvane
