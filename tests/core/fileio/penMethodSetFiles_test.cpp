/*
 * Drives PenMethodSetFiles through real files in a temporary folder and checks the brush set, the
 * paths it remembers, the changed flag and the messages it gives. The object under test works on
 * the fixture's set and host, so a test may alter either directly and the next call sees it. Two
 * queues stand in for the user: FakeHost hands out file dialog answers and the message sink
 * answers the questions. Answers have to be queued before the call that uses them, in the order in
 * which the dialogs and questions appear.
 */
#include "core/fileio/penMethodSetFiles.h"

#include "core/base/bmp.h"
#include "core/brush/penMethodSet.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// The desktop side: settings in memory, dialogs that answer from a queue.
class FakeHost : public PenMethodSetHost {
public:
    std::string startupSetPath() const override { return startup; }
    void setStartupSetPath(const std::string &path) override { startup = path; }
    bool askBeforeOverwrite() const override { return ask; }
    std::string defaultSetPath() override { return defaultSet; }
    std::string chooseFileToOpen(const char *title, const std::string &) override {
        return answer(title);
    }
    std::string chooseFileToSave(const char *title, const std::string &,
                                 const std::string &initialName) override {
        // The suggested name is kept so that a test can check what the save dialog would have
        // offered.
        initialNames.push_back(initialName);
        return answer(title);
    }
    std::string chooseIconFile(const char *title, const std::string &) override {
        return answer(title);
    }
    void showStatus(const std::string &text) override { statuses.push_back(text); }
    void beep() override { ++beeps; }
    // The import test relies on this number: its 40 by 30 bitmap must come out 24 wide.
    std::int32_t iconSide() const override { return 24; }
    void setReloaded() override { ++reloads; }

    std::string startup;
    std::string defaultSet;
    bool ask = true;
    std::deque<std::string> paths; // dialog answers; empty string cancels
    std::vector<std::string> titles;
    std::vector<std::string> initialNames;
    std::vector<std::string> statuses;
    int beeps = 0;
    int reloads = 0;

private:
    // The title is noted before the queue is looked at, so titles lists each dialog opened, even a
    // cancelled one. An exhausted queue returns an empty string, just as a queued "" does, and
    // both count as Cancel.
    std::string answer(const char *title) {
        titles.emplace_back(title);
        if (paths.empty())
            return {};
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }
};

// An entry without a current brush yields "-" instead of being skipped, so positions in the result
// match positions in the set.
std::vector<std::string> names(const PenMethodSet &set) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < set.count(); ++i)
        out.push_back(set.at(i)->current() ? set.at(i)->current()->name : "-");
    return out;
}

// A set file of the given entries count taken from the built-in brushes.
void writeBuiltIns(const std::string &path, std::int32_t keep) {
    PenMethodSet set;
    set.buildDefaults();
    // Entries go from the end, so the ones that stay keep their indices. A keep at or above the
    // built-in count removes nothing.
    while (set.count() > keep)
        set.remove(set.count() - 1);
    // A separate host and sink take the messages of this preparation, so the fixture's own logs
    // hold only what the test itself causes.
    FakeHost host;
    RecordingMessageSink quiet;
    ThreadSinkScope scope(quiet);
    ASSERT_TRUE(PenMethodSetFiles(set, host).writeSetFile(path));
}

class PenMethodSetFilesTest : public ::testing::Test {
protected:
    PenMethodSetFiles &files() { return files_; }

    TempDir dir;
    // The declaration order matters here: members are built from top to bottom and destroyed in
    // reverse. The scope needs the sink, and files_ needs set and host, so each of these has to
    // come before its user.
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    PenMethodSet set;
    FakeHost host;
    PenMethodSetFiles files_{set, host};
};

TEST_F(PenMethodSetFilesTest, WrittenSetReadsBackWithItsBrushesPlacesAndIcons) {
    set.buildDefaults();
    set.brushIndex = 3;
    set.setEraserIndex(5);
    // The active slot is 2, so places[2] = 7 replaces the brushIndex of 3 set above. The icon
    // import and the later icon checks therefore concern entry 7.
    const std::int32_t places[5] = {3, 5, 7, 9, 11};
    set.setSlots(2, places, 5);
    // The active place makes its entry the brush.
    ASSERT_EQ(set.brushIndex, 7);
    set.at(0)->current()->name = "鉛筆の下書き";
    // An icon from a bitmap file on the current entry.
    BMP bitmap;
    ASSERT_TRUE(bitmap.create(40, 30, 24));
    ASSERT_TRUE(bitmap.fillColor({10, 200, 30}));
    const std::string iconFile = dir.file("icon.bmp");
    ASSERT_TRUE(writeFileBytes(iconFile, "x"));
    ASSERT_TRUE(bitmap.saveFile(iconFile));
    host.paths = {iconFile};
    ASSERT_TRUE(files().importIcon());
    EXPECT_TRUE(files().changed);
    EXPECT_EQ(set.at(7)->displayIcon.width, 24);

    const std::string path = dir.file("mine.pbs");
    ASSERT_TRUE(files().writeSetFile(path));
    EXPECT_FALSE(files().changed);
    EXPECT_EQ(host.statuses.back(), "ブラシ集を保存しました. (" + path + ")\n");

    // Reading into a second set with its own host ensures that the values compared below come from
    // the file and not from memory.
    PenMethodSet back;
    FakeHost otherHost;
    PenMethodSetFiles reader(back, otherHost);
    ASSERT_TRUE(reader.loadSetFile(path, false));
    EXPECT_EQ(names(back), names(set));
    EXPECT_EQ(back.brushIndex, 7);
    EXPECT_EQ(back.eraserIndex, 5);
    EXPECT_EQ(back.slotIndex, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.places[i].entry, places[i]) << i;
    for (std::int32_t i = 0; i < set.count(); ++i)
        EXPECT_EQ(back.at(i)->current()->params, set.at(i)->current()->params) << i;
    EXPECT_EQ(reader.currentPath, path);
    EXPECT_EQ(reader.recent, std::vector<std::string>{path});
    EXPECT_FALSE(reader.changed);
    EXPECT_EQ(otherHost.statuses.back(), "16個のブラシを読み込みました. (" + path + ")\n");

    // Clearing the icon drops both images.
    ASSERT_TRUE(files().clearIcon());
    EXPECT_FALSE(set.at(7)->storedIcon.isValid());
    // With the images already gone there is nothing left to clear, so the second call returns
    // false.
    EXPECT_FALSE(files().clearIcon());
}

TEST_F(PenMethodSetFilesTest, MissingStartupFileIsReportedForgottenAndTheDefaultSetRead) {
    host.startup = dir.file("gone.pbs");
    host.defaultSet = dir.file("default.pbs");
    writeBuiltIns(host.defaultSet, 4);
    // The result is the number of brushes read, here the 4 kept by writeBuiltIns(). The startup
    // path is also changed to the default set, so the missing file is not looked for again.
    EXPECT_EQ(files().loadInitialSet(), 4);
    EXPECT_EQ(sink.texts(Kind::Warning),
              std::vector<std::string>{
                  "起動ブラシ集が見つかりません！\n   path = " + dir.file("gone.pbs") + "\n"});
    EXPECT_EQ(host.startup, host.defaultSet);
    EXPECT_EQ(files().currentPath, host.defaultSet);
    EXPECT_EQ(set.count(), 4);
    EXPECT_EQ(set.slotIndex, 0);
}

// The result reports how the file read went, not what the set holds: it is 0 or -1 in these rows,
// while the set ends up with the 16 built-ins in all of them.
TEST_F(PenMethodSetFilesTest, StartupSetThatGivesNoBrushesFallsBackToTheBuiltIns) {
    struct Case {
        const char *what;
        std::string bytes; // empty: no file at all
        std::int32_t result;
    };
    // Apart from the tag and two bytes the block is zero. It is accepted as a set that lists no
    // brushes, which is why this row expects 0 where plain text gives -1.
    std::string emptyPack(76, '\0');
    emptyPack.replace(0, 4, "PMPK");
    emptyPack[4] = 68;
    emptyPack[8] = 68;
    const Case cases[] = {
        {"no brushes listed", emptyPack, 0},
        {"not a set", "this is not a brush set", -1},
        {"no file", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PenMethodSet fresh;
        FakeHost h;
        sink.clear();
        h.defaultSet = dir.file("start.pbs");
        // The rows share one path, so the file of the row before has to go. Otherwise the "no
        // file" row would find the text written for "not a set".
        std::remove(h.defaultSet.c_str());
        if (!c.bytes.empty()) {
            ASSERT_TRUE(writeFileBytes(h.defaultSet, c.bytes));
        }
        PenMethodSetFiles f(fresh, h);
        EXPECT_EQ(f.loadInitialSet(), c.result);
        EXPECT_EQ(fresh.count(), 16);
        const std::vector<std::string> warnings = sink.texts(Kind::Warning);
        // A missing file and an empty pack both give 0, so only the warning tells them apart: an
        // absent default set is normal and stays silent.
        if (c.bytes.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], "起動ブラシ集の読み込みに失敗しました！ (" +
                                       std::to_string(c.result) + ")\n   path = " + h.defaultSet +
                                       "\n");
        }
        EXPECT_TRUE(f.currentPath.empty());
    }
}

TEST_F(PenMethodSetFilesTest, UnreadableFileLeavesTheStartupSetAndBothWarnings) {
    set.buildDefaults();
    const std::string bad = dir.file("bad.pbs");
    ASSERT_TRUE(writeFileBytes(bad, "PMPK and then nothing that fits"));
    // The list is filled directly, because a file that cannot be read would not get into it by
    // loading.
    files().recent = {bad};
    EXPECT_FALSE(files().openRecent(0, false));
    EXPECT_EQ(set.count(), 16);
    // The order is part of the check: first the failure to open, then the notice that the set had
    // become empty and was reset. The count of 16 is thus the result of a rebuild and not of an
    // untouched set.
    const std::vector<std::string> warnings = sink.texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("ブラシ集を開けませんでした！"), std::string::npos);
    EXPECT_EQ(warnings[1], "ブラシが1つもないため、起動時の状態に戻します...\n");
    // A recent entry that cannot be read leaves the list.
    EXPECT_TRUE(files().recent.empty());
    EXPECT_TRUE(files().currentPath.empty());

    // A file that cannot be opened says why: not there, or there but not to be read.
    const std::string folder = dir.file("folder.pbs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string locked = dir.file("locked.pbs");
    ASSERT_TRUE(writeFileBytes(locked, "PMPK"));
    // Mode 0200 leaves the owner write permission only, so the file exists but opening it for
    // reading is refused.
    ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);
    const struct {
        std::string path;
        const char *text;
        bool asUserOnly;
    } cases[] = {
        {dir.file("nowhere.pbs"), "ファイルが見つかりません(8)", false},
        {folder, "ファイルが開けません(10)", false},
        {locked, "ファイルが開けません(10)", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // An administrator reads every file.
        if (c.asUserOnly && ::geteuid() == 0)
            continue;
        sink.clear();
        // Adding leaves the present entries in place, so the set never becomes empty and the reset
        // warning seen above does not follow. The reason and the failure line arrive together as
        // one message.
        EXPECT_FALSE(files().loadSetFile(c.path, true));
        EXPECT_EQ(
            sink.texts(Kind::Warning),
            std::vector<std::string>{std::string(c.text) + "\nブラシ集を開けませんでした！\n"});
    }
}

TEST_F(PenMethodSetFilesTest, AddedFileKeepsThePathAndOverwriteWritesTheCombinedSet) {
    const std::string first = dir.file("first.pbs");
    const std::string second = dir.file("second.pbs");
    writeBuiltIns(first, 3);
    writeBuiltIns(second, 2);
    ASSERT_TRUE(files().loadSetFile(first, false));
    ASSERT_TRUE(files().loadSetFile(second, true));
    EXPECT_TRUE(files().changed);
    EXPECT_EQ(files().currentPath, first);
    // The newest file comes first in the list, while currentPath stays with the first file, since
    // adding does not make the set belong to the second. The count is 3 + 2 = 5.
    EXPECT_EQ(files().recent, (std::vector<std::string>{second, first}));
    ASSERT_EQ(set.count(), 5);

    // Asked first: Cancel keeps the file, OK writes it.
    sink.queueAnswer(BoxResult::Cancel);
    files().overwriteSet();
    EXPECT_TRUE(files().changed);
    sink.queueAnswer(BoxResult::Ok);
    files().overwriteSet();
    EXPECT_FALSE(files().changed);
    EXPECT_EQ(sink.texts(Kind::ConfirmWindow).back(),
              "ブラシ集を上書き保存してよろしいですか？\n    file=" + first + "\n");
    PenMethodSet back;
    FakeHost h;
    PenMethodSetFiles(back, h).loadSetFile(first, false);
    EXPECT_EQ(names(back), names(set));

    // Nothing to overwrite only beeps.
    files().currentPath = dir.file("never.pbs");
    files().overwriteSet();
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(PenMethodSetFilesTest, FailedWriteKeepsTheOldFileAndTheChangedFlag) {
    const std::string path = dir.file("kept.pbs");
    writeBuiltIns(path, 2);
    const std::string before = readFileBytes(path);
    files().changed = true;
    // The target is the existing file itself, so the byte comparison at the end also shows that an
    // empty set is refused without touching it.
    EXPECT_FALSE(files().writeSetFile(path)); // an empty set has nothing to write
    EXPECT_EQ(sink.texts(Kind::Warning).back(),
              "データがありません(3)\nブラシ集の保存に失敗しました！\n");
    set.buildDefaults();
    // This path uses a regular file as if it were a folder, so nothing can be created there, even
    // by an administrator.
    EXPECT_FALSE(files().writeSetFile(path + "/through-a-file.pbs"));
    EXPECT_TRUE(files().changed);
    EXPECT_EQ(readFileBytes(path), before);
}

TEST_F(PenMethodSetFilesTest, SaveQuestionDecidesWhetherTheSetIsReplaced) {
    const std::string path = dir.file("other.pbs");
    writeBuiltIns(path, 2);
    set.buildDefaults();
    files().changed = true;
    // Cancel stops before the dialog.
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(files().chooseSetFile(false));
    EXPECT_TRUE(host.titles.empty());
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(files().queryClose());
    // Yes, then the save dialog is cancelled: that is a cancel, the changed set stays.
    const std::int32_t before = set.count();
    sink.queueAnswer(BoxResult::Yes);
    host.paths = {""};
    EXPECT_FALSE(files().chooseSetFile(false));
    EXPECT_EQ(host.titles, (std::vector<std::string>{"ブラシ集の保存"}));
    EXPECT_EQ(set.count(), before);
    EXPECT_TRUE(files().changed);
    // No path is queued this time. The exhausted queue cancels the save dialog, and a cancelled
    // save also keeps the program from closing.
    sink.queueAnswer(BoxResult::Yes);
    EXPECT_FALSE(files().queryClose());
    // Yes with a save that goes through, then the chosen file replaces the set.
    sink.queueAnswer(BoxResult::Yes);
    // The two paths are used in order: the save dialog takes kept.pbs for the changed set, then
    // the open dialog takes other.pbs, whose 2 brushes replace it.
    host.paths = {dir.file("kept.pbs"), path};
    EXPECT_TRUE(files().chooseSetFile(false));
    EXPECT_TRUE(std::filesystem::exists(dir.file("kept.pbs")));
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(files().currentPath, path);
    // A replacing read that fails does not leave the set named after the old file.
    sink.queueAnswer(BoxResult::Ok);
    EXPECT_FALSE(files().loadSetFile(dir.file("missing.pbs"), false));
    // If the old path stayed, a later overwriteSet() would write the reset set over other.pbs.
    EXPECT_NE(files().currentPath, path);
    ASSERT_TRUE(files().loadSetFile(path, false));
    EXPECT_FALSE(files().changed);
    // An unchanged set may close without a question, so no answer is queued.
    EXPECT_TRUE(files().queryClose());
    // Saving as names the current file's title first.
    host.paths = {dir.file("copy.pbs")};
    EXPECT_TRUE(files().saveSetAs());
    // The suggestion is the current file's name without folder and extension: other.pbs becomes
    // "other".
    EXPECT_EQ(host.initialNames.back(), "other");
    EXPECT_EQ(files().currentPath, dir.file("copy.pbs"));
    // The start-up choice asks, then remembers the current file.
    sink.queueAnswer(BoxResult::Ok);
    files().setStartupSet();
    EXPECT_EQ(host.startup, dir.file("copy.pbs"));
}

} // namespace
} // namespace morvane
