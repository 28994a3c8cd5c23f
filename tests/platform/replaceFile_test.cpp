/*
 * Checks that saving over a file is all or nothing: a callback writes the new content to a
 * temporary file, which takes the target's place only when the callback succeeds. Most tests save
 * through one helper, then compare both the file's bytes and the sorted listing of its folder, so
 * that a leftover temporary file or a touched neighbour shows up. Tests that need a killed
 * process, an ended process or a lowered resource limit fork a child, which keeps the test process
 * itself unharmed.
 */
#include "platform/replaceFile.h"

#include "platform/file.h"
#include "platform/fileException.h"
#include "platform/fileSizeLimit.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

// Saves text through a callback that reports success, so a false result comes from the replacement
// or from a failed write, not from the callback's own answer. The reason goes to cause when one is
// given.
bool writeText(const std::string &path, const std::string &text, FileCause *cause = nullptr) {
    return replaceFile(
        path,
        [&](File &file) {
            file.write(text.data(), text.size());
            return true;
        },
        cause);
}

// Uses lstat, so for a symbolic link it describes the link itself and not the file it names. The
// tests on links rely on this.
mode_t modeOf(const std::string &path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// The names in a folder, to see that a save leaves nothing behind and touches nothing else.
std::vector<std::string> entries(const std::string &folder) {
    std::vector<std::string> out;
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return out;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            out.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order, so the names are sorted to make listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ReplaceFile, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    for (const mode_t mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        const std::string path = dir.file("kept.bin");
        ASSERT_TRUE(writeFileBytes(path, "old"));
        // The mode is set by chmod because a mode given on creation would be cut down by the
        // umask.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(writeText(path, "new"));
        EXPECT_EQ(readFileBytes(path), "new");
        // The mask drops the file type bits and keeps the permission bits with set-user-ID,
        // set-group-ID and sticky.
        EXPECT_EQ(modeOf(path) & 07777, mode);
    }
}

TEST(ReplaceFile, RefusesWhatItMayNotReplaceAndLeavesItAsItWas) {
    TempDir dir;
    const std::string protectedFile = dir.file("protected.bin");
    ASSERT_TRUE(writeFileBytes(protectedFile, "keep"));
    // Renaming over a file needs write permission on the folder only, so a read-only file would
    // not stop the rename by itself. The refusal has to come from a check of the target.
    ASSERT_EQ(::chmod(protectedFile.c_str(), 0444), 0);
    const std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    struct Case {
        const char *what;
        std::string path;
    } cases[] = {{"a write-protected file", protectedFile}, {"a folder", folder}};
    for (const Case &c : cases) {
        const auto before = entries(dir.path());
        // Shows whether the callback ran: a refusal must come before it, so that no content is
        // produced for a target that cannot be replaced.
        bool called = false;
        FileCause cause = FileCause::None;
        EXPECT_FALSE(replaceFile(
            c.path,
            [&](File &) {
                called = true;
                return true;
            },
            &cause))
            << c.what;
        EXPECT_FALSE(called) << c.what << ": refused before anything is written";
        EXPECT_EQ(cause, FileCause::AccessDenied) << c.what;
        EXPECT_EQ(entries(dir.path()), before) << c.what;
    }
    EXPECT_EQ(readFileBytes(protectedFile), "keep");
    EXPECT_EQ(modeOf(protectedFile) & 07777, 0444u);
}

TEST(ReplaceFile, WritesThroughSymbolicLinksAndLeavesOtherHardLinksTheOldContent) {
    TempDir dir;
    const std::string target = dir.file("target.bin");
    const std::string link = dir.file("link.bin");
    const std::string second = dir.file("second-name.bin");
    ASSERT_TRUE(writeFileBytes(target, "old"));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // Both names share one inode. The save puts a new file under the target's name, so this second
    // name goes on holding the old inode with the old text.
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    ReplaceTarget found;
    ASSERT_TRUE(checkReplaceTarget(link, found));
    EXPECT_TRUE(found.hasOtherLinks) << "the caller learns that other names keep the old file";

    ASSERT_TRUE(writeText(link, "through the link"));
    EXPECT_TRUE(S_ISLNK(modeOf(link))) << "the link stays a link";
    EXPECT_EQ(readFileBytes(target), "through the link");
    EXPECT_EQ(readFileBytes(second), "old") << "the other name keeps a whole, old file";
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"link.bin", "second-name.bin", "target.bin"}));

    // A dangling link stays a link: the file it names is created.
    const std::string dangling = dir.file("dangling.bin");
    const std::string made = dir.file("made-by-save.bin");
    // The link's text is relative, so it resolves against the folder that holds the link and not
    // against the working directory.
    ASSERT_EQ(::symlink("made-by-save.bin", dangling.c_str()), 0);
    ASSERT_TRUE(writeText(dangling, "new file"));
    EXPECT_TRUE(S_ISLNK(modeOf(dangling)));
    EXPECT_EQ(readFileBytes(made), "new file");
}

// A save killed at each stage leaves the old or the new file whole under every name, and the
// temporary files it left are removed by the next save of the same name.
TEST(ReplaceFile, ASaveKilledAtAnyStageLeavesWholeFilesAndTheNextSaveClearsItsLeftovers) {
    TempDir dir;
    const std::string path = dir.file("doc.bin");
    const std::string second = dir.file("other-name.bin");
    // Resembles a temporary name of doc.bin but is an unrelated file, so the clearing of leftovers
    // must pass it by.
    const std::string neighbour = dir.file(".doc.bin.XXXXXX");
    const std::string oldText(100000, 'o'), newText(150000, 'n');
    ASSERT_TRUE(writeFileBytes(path, oldText));
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    ASSERT_TRUE(writeFileBytes(neighbour, "not ours"));
    // Stages: before writing, half-way through the write, after the whole write.
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        // SIGKILL cannot be caught, so the child ends with no destructor or cleanup run, and
        // whatever it had written stays on disk.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replaceFile(path, [&](File &file) {
                if (stage >= 1)
                    file.write(newText.data(), stage == 1 ? newText.size() / 2 : newText.size());
                // The flush pushes out the whole new text before the kill, so that only the
                // replacement itself is still to come.
                if (stage == 2)
                    file.flush();
                ::kill(::getpid(), SIGKILL);
                return true;
            });
            ::_exit(0);
        }
        int status = 0;
        // Waiting also reaps the child. Until then its pid still exists, and its leftover could
        // pass for that of a live process.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readFileBytes(path), oldText);
        EXPECT_EQ(readFileBytes(second), oldText);
        // Two names of the document, the neighbour and one temporary file. The count stays at four
        // in each round because the next save, even one killed later, first clears the leftover of
        // the round before.
        EXPECT_EQ(entries(dir.path()).size(), 4u) << "the killed save left its temporary file";
    }
    ASSERT_TRUE(writeText(path, "saved"));
    EXPECT_EQ(readFileBytes(path), "saved");
    EXPECT_EQ(readFileBytes(second), oldText);
    EXPECT_EQ(readFileBytes(neighbour), "not ours");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{".doc.bin.XXXXXX", "doc.bin", "other-name.bin"}));
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("doc.bin");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    // The callback can fail in two ways: a false return carries no reason and is reported as
    // Generic, while a thrown FileException hands its own cause to the caller.
    for (const bool throws : {false, true}) {
        FileCause cause = FileCause::None;
        EXPECT_FALSE(replaceFile(
            path,
            [&](File &file) {
                file.write("partial", 7);
                if (throws)
                    throw FileException(FileCause::DiskFull, 28, path);
                return false;
            },
            &cause));
        EXPECT_EQ(cause, throws ? FileCause::DiskFull : FileCause::Generic);
        EXPECT_EQ(readFileBytes(path), "old");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doc.bin"});
    }
}

// The program's own folders may be removed under it (by the user, or by another program): a
// save makes its folders again. A path through a regular file still fails, and leaves the
// file as it was.
TEST(ReplaceFile, MakesTheMissingFoldersOfItsTarget) {
    TempDir dir;
    // Neither gone nor profile exists yet, so more than one level has to be made.
    const std::string path = dir.file("gone/profile/radius.prl");
    ASSERT_TRUE(writeText(path, "kept"));
    EXPECT_EQ(readFileBytes(path), "kept");
    EXPECT_EQ(entries(dir.file("gone/profile")), std::vector<std::string>{"radius.prl"});

    const std::string plain = dir.file("plain");
    ASSERT_TRUE(writeFileBytes(plain, "a file, not a folder"));
    FileCause cause = FileCause::None;
    // A regular file stands where a folder is needed, so the folders cannot be made. Only the
    // presence of a cause is checked, not which one.
    EXPECT_FALSE(writeText(plain + "/sub/radius.prl", "lost", &cause));
    EXPECT_NE(cause, FileCause::None);
    EXPECT_EQ(readFileBytes(plain), "a file, not a folder");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"gone", "plain"}));
}

// Temporary files of the same target that a save of an ended process left go at the next
// save; those of a live process (its save may still run) and those of other targets stay.
TEST(ReplaceFile, TheNextSaveRemovesOnlyStaleTemporariesOfItsTarget) {
    TempDir dir;
    // The child ends at once and is reaped below, which yields a pid that belonged to a real
    // process but is no longer in use.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string deadPid = std::to_string(ended);
    // The parent outlives this test as a rule and is not the saving process itself, so it stands
    // for another program whose save may still be running.
    const std::string livePid = std::to_string(::getppid());
    // Only the first name may go: it has the right target, an ended pid and nothing after the last
    // part. The others each differ in one point, namely a live pid, another target or an extra
    // ending.
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {".doc.bin.~save-" + deadPid + "-a1B2c3", false},
        {".doc.bin.~save-" + livePid + "-a1B2c3", true},
        {".other.bin.~save-" + deadPid + "-a1B2c3", true},
        {".doc.bin.~save-" + deadPid + "-a1B2c3.extra", true},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(writeFileBytes(dir.file(c.name), "half a save"));
    ASSERT_TRUE(writeText(dir.file("doc.bin"), "saved"));
    const std::vector<std::string> left = entries(dir.path());
    for (const auto &c : cases)
        EXPECT_EQ(std::count(left.begin(), left.end(), c.name), c.stays ? 1 : 0) << c.name;
    EXPECT_EQ(readFileBytes(dir.file("doc.bin")), "saved");
}

// A write past the file-size limit fails the save like a full disk: the process runs on, the
// old file stays and no temporary file is left.
TEST(ReplaceFile, AWritePastTheFileSizeLimitFailsTheSaveAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.file("doc.bin");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit holds for the whole process, and an unprivileged process cannot raise its hard
        // limit again, so it is set in a child.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // By default a write past the limit raises SIGXFSZ, which ends the process. This call must
        // come before the save so that the write fails with an error instead.
        failWritesPastFileSizeLimit();
        FileCause cause = FileCause::None;
        // 100000 bytes is far past the limit of 4096, so the save has to fail part-way.
        const bool saved = writeText(path, std::string(100000, 'n'), &cause);
        ::_exit(saved ? 1 : cause == FileCause::DiskFull ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded, 2: another cause";
    EXPECT_EQ(readFileBytes(path), "old");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doc.bin"});
}

TEST(ReplaceFile, NamesUpToTheLimitSaveAndNeighboursStayUntouched) {
    TempDir dir;
    // 255 bytes ending in three-byte characters, so the temporary name must cut on a character
    // boundary.
    std::string longName(246, 'a');
    // Each of these characters takes three bytes in UTF-8, so 246 + 9 makes 255, the usual longest
    // file name on Linux.
    longName += "あいう";
    ASSERT_EQ(longName.size(), 255u);
    // An unrelated file named like a temporary copy of a document.
    const std::string neighbour = dir.file("doc.png.part");
    ASSERT_TRUE(writeFileBytes(neighbour, "mine"));
    // The 251-byte name leaves only 4 bytes below 255, too few for a temporary ending, so the
    // temporary name has to shorten it too.
    for (const std::string &name : {longName, std::string(251, 'b'), std::string("doc.png")}) {
        SCOPED_TRACE(name.size());
        const std::string path = dir.file(name);
        ASSERT_TRUE(writeText(path, "first"));
        // The first save creates the file and the second replaces it, so both paths run for each
        // name.
        ASSERT_TRUE(writeText(path, "second"));
        EXPECT_EQ(readFileBytes(path), "second");
        std::vector<std::string> want{"doc.png.part", name};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(entries(dir.path()), want) << "no temporary file is left, nothing else touched";
        // Removed so that the next round's listing holds only its own name and the neighbour.
        EXPECT_EQ(::unlink(path.c_str()), 0);
    }
    EXPECT_EQ(readFileBytes(neighbour), "mine");
}

} // namespace
} // namespace morvane
