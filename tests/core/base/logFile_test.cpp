#include "core/base/logFile.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// True when text has the shape of pattern, where each '9' of the pattern stands for a digit.
bool matchesShape(const std::string &text, const std::string &pattern) {
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool ok =
            pattern[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
        if (!ok)
            return false;
    }
    return true;
}

class LogFileTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string path = dir.file("logfile64.txt");
    RecordingMessageSink::Installed sink;
};

TEST_F(LogFileTest, WriteBeforeStartFailsAndCreatesNothing) {
    LogFile log;
    EXPECT_FALSE(log.write("early\n"));
    EXPECT_FALSE(log.enabled());
    EXPECT_FALSE(File().open(path, File::ModeRead));
}

TEST_F(LogFileTest, StartEmptiesTheFileAndWritesTheHeaderWithTheLocalTime) {
    ASSERT_TRUE(writeFileBytes(path, "old contents\n"));
    LogFile log;
    ASSERT_TRUE(log.start(path));
    EXPECT_TRUE(log.enabled());
    EXPECT_EQ(log.path(), path);
    const std::string text = readFileBytes(path);
    EXPECT_TRUE(
        matchesShape(text, "start logging... (9999/99/99-99:99:99)\nLogFile::start: done.\n"))
        << text;
    EXPECT_EQ(sink.joined(Kind::Trace), "logfile: " + path + "\n");

    EXPECT_TRUE(log.write(" CPU info: level=5(5), clocks=3000MHz\n"));
    EXPECT_TRUE(log.write("no line feed"));
    EXPECT_EQ(readFileBytes(path), text + " CPU info: level=5(5), clocks=3000MHz\nno line feed");

    ASSERT_TRUE(log.start(path)); // a second start empties the log again
    EXPECT_EQ(readFileBytes(path).find("CPU info"), std::string::npos);
}

TEST_F(LogFileTest, ALogThatCannotBeOpenedLosesLinesButNeverStopsTheProgram) {
    ASSERT_TRUE(writeFileBytes(dir.file("plain"), "a file, not a folder"));
    LogFile throughAFile;
    EXPECT_FALSE(throughAFile.start(dir.file("plain/log.txt")));
    EXPECT_FALSE(throughAFile.enabled());
    EXPECT_FALSE(throughAFile.write("lost\n"));

    LogFile log;
    ASSERT_TRUE(log.start(path));
    const std::string header = readFileBytes(path);
    {
        // Another program holds the file exclusively: lines are lost, not queued.
        File holder(path, File::ModeRead | File::ShareExclusive);
        EXPECT_FALSE(log.write("while held\n"));
        LogFile second;
        EXPECT_FALSE(second.start(path));
        EXPECT_EQ(readFileBytes(path), header); // not emptied by the failed start
    }
    EXPECT_TRUE(log.write("after\n"));
    EXPECT_EQ(readFileBytes(path), header + "after\n");

    // The file removed behind the log's back: the next line fails, it is not recreated.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(log.write("gone\n"));
    EXPECT_FALSE(File().open(path, File::ModeRead));
}

TEST(LogTimeText, FormatsLocalTime) {
    const char *oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(logTimeText(0), "(1970/01/01-09:00:00)");
    EXPECT_EQ(logTimeText(1700000000), "(2023/11/15-07:13:20)");
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The log's folder may be removed while the program runs (or be missing at the start): it is
// made again, and the lines from then on are kept.
TEST_F(LogFileTest, AMissingFolderIsMadeAgain) {
    const std::string folder = dir.file("user/profile");
    const std::string inFolder = folder + "/logfile64.txt";
    LogFile log;
    ASSERT_TRUE(log.start(inFolder));
    ASSERT_GT(std::filesystem::remove_all(dir.file("user")), 0u);
    EXPECT_TRUE(log.write("after the folder went\n"));
    EXPECT_TRUE(log.write("and the next\n"));
    EXPECT_EQ(readFileBytes(inFolder), "after the folder went\nand the next\n");
}

} // namespace
} // namespace morvane
