/*
 * Saves small texts through a HistoryFileEx subclass into a real temporary folder, then reads the
 * folder back to check the saved file, its numbered generations and the names left behind. The
 * fixture gives the target the text "0" and generation n the text n, so after a save the content
 * of a file tells where it came from. TextSaver overrides the write and the move steps to make
 * either fail on request. The last test leaves saving aside and checks the overwrite question,
 * with answers queued in a recording message sink.
 */
#include "core/cmd/historyFile.h"

#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// A saver that writes a text, or fails, or writes nothing.
class TextSaver : public HistoryFileEx {
public:
    TextSaver(std::int32_t generations, std::string text)
        : HistoryFileEx(generations), text_(std::move(text)) {}
    // The text is on disk before the failure is reported, so a save with this set has to deal with
    // a partial new file and not with a missing one.
    bool failWrite = false;
    // Moves of generations fail from this number of moves on (-1 never).
    int failMoveAt = -1;

protected:
    // An empty text_ with failWrite unset stands for a writer that reports success but leaves an
    // empty file.
    bool write(const std::string &path) override {
        writeFileBytes(path, text_);
        return !failWrite;
    }
    bool moveFile(const std::string &from, const std::string &to) override {
        // Moves are counted only while failMoveAt is set. With 1, the first move sees 0 and goes
        // through, the second sees 1 and fails, as do those after it.
        if (failMoveAt >= 0 && moves_++ >= failMoveAt)
            return false;
        return HistoryFileEx::moveFile(from, to);
    }

private:
    std::string text_;
    int moves_ = 0;
};

// A sorted set makes the comparison independent of the order in which the directory lists its
// entries.
std::set<std::string> namesIn(const std::string &folder) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class HistoryFileTest : public ::testing::Test {
protected:
    // The target lies in a folder of its own, so links and backup roots that tests create with
    // dir.file() do not show up in namesIn(folder).
    void SetUp() override {
        folder = dir.file("work");
        fs::create_directory(folder);
        target = folder + "/pic.mvs";
    }
    std::string gen(int n) const { return folder + "/" + std::to_string(n) + ".pic.mvs.bkup"; }
    // The target and generations 1..n, each holding its own number.
    void makeGenerations(std::initializer_list<int> present) {
        writeFileBytes(target, "0");
        for (int n : present)
            writeFileBytes(gen(n), std::to_string(n));
    }
    // A new saver for each call keeps the move counter and the settings of one save out of the
    // next.
    bool save(int generations, const std::string &text) {
        TextSaver saver(generations, text);
        return saver.save(target);
    }

    // The sink is declared before its scope, so it outlives the scope that refers to it.
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    TempDir dir;
    std::string folder;
    std::string target;
};

TEST_F(HistoryFileTest, FirstSaveMakesOnlyTheFile) {
    // The mode of a new file depends on the umask of the process; with 022 the usual 0666 comes
    // out as the 0644 expected below.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(save(16, "new"));
    ::umask(mask);
    EXPECT_EQ(readFileBytes(target), "new");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"pic.mvs"}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(HistoryFileTest, GenerationsShiftUpAndTheOldestGoes) {
    makeGenerations({1, 2, 3});
    // With a limit of 3 the old "3" is dropped, "2" moves to 3, "1" to 2 and the target's "0" to
    // 1. The target and three generations make the four names counted below.
    ASSERT_TRUE(save(3, "new"));
    EXPECT_EQ(readFileBytes(target), "new");
    EXPECT_EQ(readFileBytes(gen(1)), "0");
    EXPECT_EQ(readFileBytes(gen(2)), "1");
    EXPECT_EQ(readFileBytes(gen(3)), "2");
    EXPECT_FALSE(fs::exists(gen(4)));
    EXPECT_EQ(namesIn(folder).size(), 4u); // no new file left behind
}

TEST_F(HistoryFileTest, AGapEndsTheGenerationsThatAreShifted) {
    makeGenerations({1, 3});
    TextSaver saver(16, "new");
    ASSERT_TRUE(saver.save(target));
    // Only generation 1 lies before the gap. It moves to 2 and fills the gap, so 3 can stay where
    // it is with its old content.
    EXPECT_EQ(saver.count(), 1);
    EXPECT_EQ(readFileBytes(gen(1)), "0");
    EXPECT_EQ(readFileBytes(gen(2)), "1");
    EXPECT_EQ(readFileBytes(gen(3)), "3");
}

TEST_F(HistoryFileTest, GenerationLimits) {
    EXPECT_EQ(TextSaver(20, "").maxGenerations(), 16);
    makeGenerations({});
    // The saves write "1" to "20" over the first "0". At the end the target holds "20" and
    // generation n holds 20 - n, hence "4" in 16 and "19" in 1.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(save(20, std::to_string(i + 1)));
    EXPECT_TRUE(fs::exists(gen(16)));
    EXPECT_FALSE(fs::exists(gen(17)));
    EXPECT_EQ(readFileBytes(gen(16)), "4");
    // Without generations the file is still replaced as a whole.
    ASSERT_TRUE(save(0, "plain"));
    EXPECT_EQ(readFileBytes(target), "plain");
    EXPECT_EQ(readFileBytes(gen(1)), "19");
}

TEST_F(HistoryFileTest, AFailedOrEmptyWriteChangesNothing) {
    makeGenerations({1, 2});
    const auto before = namesIn(folder);
    // The first round leaves some bytes and reports failure, the second reports success with an
    // empty file; both have to be refused before a generation moves.
    for (bool fail : {true, false}) {
        TextSaver saver(16, fail ? "partial" : "");
        saver.failWrite = fail;
        EXPECT_FALSE(saver.save(target));
        EXPECT_EQ(readFileBytes(target), "0");
        EXPECT_EQ(readFileBytes(gen(1)), "1");
        EXPECT_EQ(namesIn(folder), before);
    }
}

TEST_F(HistoryFileTest, AShiftThatFailsStopsTheSaveWithTheFileKept) {
    makeGenerations({1, 2});
    // With 0 the first move fails, with 1 the second. The numbers in the names may differ after a
    // shift that stopped midway, so contents are compared: an overwritten generation would be
    // missing from the set, a leftover new file would add "new".
    for (int at : {0, 1}) {
        TextSaver saver(16, "new");
        saver.failMoveAt = at;
        EXPECT_FALSE(saver.save(target)) << at;
        EXPECT_EQ(readFileBytes(target), "0") << at;
        // No generation was moved onto another one.
        std::set<std::string> kept;
        for (const auto &name : namesIn(folder))
            kept.insert(readFileBytes(folder + "/" + name));
        EXPECT_EQ(kept, (std::set<std::string>{"0", "1", "2"})) << at;
    }
}

TEST_F(HistoryFileTest, ALinkIsWrittenThroughAndTheFileKeepsItsMode) {
    makeGenerations({});
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = dir.file("link.mvs");
    fs::create_symlink(target, link);
    TextSaver saver(2, "through");
    ASSERT_TRUE(saver.save(link));
    // A rename onto the link's own path would have replaced the link by a plain file. The
    // generation is expected beside the real target, not beside the link.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFileBytes(target), "through");
    EXPECT_EQ(readFileBytes(gen(1)), "0");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(HistoryFileTest, AWriteProtectedFileIsRefusedAndOtherHardLinksKeepTheOldFile) {
    makeGenerations({});
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(save(2, "new"));
    EXPECT_EQ(readFileBytes(target), "0");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"pic.mvs"}));
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);

    // The new file is renamed into place, so another name of the file keeps the old,
    // whole content, as does the generation.
    const std::string other = dir.file("other.mvs");
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    // Writing into the existing file would change the text under both names, with or without
    // generations. The save with 0 generations leaves generation 1 at "0".
    for (const int generations : {2, 0}) {
        SCOPED_TRACE(generations);
        const std::string text = "new" + std::to_string(generations);
        ASSERT_TRUE(save(generations, text));
        EXPECT_EQ(readFileBytes(target), text);
        EXPECT_EQ(readFileBytes(other), "0");
    }
    EXPECT_EQ(readFileBytes(gen(1)), "0");
}

TEST_F(HistoryFileTest, NamesUpToTheLimitKeepGenerations) {
    // The name has 251 + 4 = 255 bytes, the usual limit for one name. The plain form "1." + name +
    // ".bkup" would need 262, so backupName has to shorten it and still keep generations 1 and 2
    // apart.
    const std::string name = std::string(251, 'n') + ".mvs";
    const std::string path = folder + "/" + name;
    for (const char *text : {"first", "second", "third"}) {
        TextSaver saver(2, text);
        ASSERT_TRUE(saver.save(path)) << text;
    }
    EXPECT_EQ(readFileBytes(path), "third");
    const std::string first = HistoryFile::backupName(name, 1);
    EXPECT_LE(first.size(), 255u);
    EXPECT_EQ(readFileBytes(folder + "/" + first), "second");
    EXPECT_EQ(readFileBytes(folder + "/" + HistoryFile::backupName(name, 2)), "first");
    EXPECT_EQ(namesIn(folder).size(), 3u);
}

TEST_F(HistoryFileTest, BackupFolderMirrorsTheTargetsFolder) {
    makeGenerations({});
    const std::string root = dir.file("backups");
    fs::create_directory(root);
    TextSaver saver(4, "new");
    saver.backupRoot = root;
    ASSERT_TRUE(saver.save(target));
    ASSERT_TRUE(saver.usesSubFolder());
    // The temporary folder may itself be reached through a link, so the expected path is the
    // resolved one. subFolder() is that path without its leading slash.
    const std::string real = fs::canonical(folder).string();
    EXPECT_EQ(saver.subFolder(), real.substr(1));
    EXPECT_EQ(readFileBytes(root + real + "/1.pic.mvs.bkup"), "0");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"pic.mvs"}));

    // A root that is missing keeps the generations beside the file.
    TextSaver beside(4, "again");
    beside.backupRoot = dir.file("missing");
    ASSERT_TRUE(beside.save(target));
    EXPECT_FALSE(beside.usesSubFolder());
    EXPECT_EQ(readFileBytes(gen(1)), "new");
}

TEST_F(HistoryFileTest, ConfirmOverwriteAsksOnlyForAnExistingFile) {
    EXPECT_TRUE(confirmOverwrite(""));
    EXPECT_TRUE(confirmOverwrite(target));
    EXPECT_TRUE(sink.entries().empty());
    makeGenerations({});
    // The answer is queued before the call because the box takes it while confirmOverwrite runs.
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(confirmOverwrite(target));
    sink.queueAnswer(BoxResult::Ok);
    EXPECT_TRUE(confirmOverwrite(target));
    // Two entries in all: the empty path and the missing file asked nothing.
    ASSERT_EQ(sink.entries().size(), 2u);
    EXPECT_EQ(sink.entries()[0].text, target + "\nは既に存在しています。上書きしますか？");
}

} // namespace
} // namespace morvane
