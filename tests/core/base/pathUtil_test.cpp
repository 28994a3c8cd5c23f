/*
 * Checks the helpers that take path text apart, put it together and judge what it refers to.
 * Splitting and joining are pure text work, driven by tables of expected pieces and by paths far
 * longer than usual. Classifying a path and making a title from it depend on what exists on disk,
 * so those cases first create files and folders under the fixture's root_ and build their paths
 * with at().
 */
#include "core/base/pathUtil.h"
#include "support/folderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// In each row title followed by ext spells name, so the dot belongs to the extension, and folder
// never keeps the separator before the name.
struct SplitCase {
    const char *path;
    const char *folder;
    const char *name;
    const char *title;
    const char *ext;
};

// 2402 characters: two separators plus 1500 and 900 letters. A helper that cut its text at a fixed
// length such as 1024 would fail on it.
const std::string kLongFolder = "/" + std::string(1500, 'd') + "/" + std::string(900, 'e');

TEST(PathSplit, FolderNameTitleAndExtension) {
    const SplitCase cases[] = {
        {"b.c.txt", "", "b.c.txt", "b.c", ".txt"},
        {"/a/b.c.txt", "/a", "b.c.txt", "b.c", ".txt"},
        {"a/b/c", "a/b", "c", "c", ""},
        {"/a.b/c", "/a.b", "c", "c", ""}, // a dot in the folder is no extension
        {"/a/b/", "/a/b", "", "", ""},    // trailing separator: empty name
        {"/", "", "", "", ""},
        {"", "", "", "", ""},
        {"./x.png", ".", "x.png", "x", ".png"},
        {"../up/.hidden", "../up", ".hidden", "", ".hidden"},
        {"/a/b.", "/a", "b.", "b", "."},
        {"C:\\a\\b.c.txt", "C:\\a", "b.c.txt", "b.c", ".txt"}, // paths from old files
        {"C:\\a.b\\c", "C:\\a.b", "c", "c", ""},
        {"/mixed\\sep/x\\y.z", "/mixed\\sep/x", "y.z", "y", ".z"},
        {"/写真/線画.mvp", "/写真", "線画.mvp", "線画", ".mvp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(getFolder(c.path), c.folder);
        EXPECT_EQ(getFileName(c.path), c.name);
        EXPECT_EQ(getFileTitle(c.path), c.title);
        EXPECT_EQ(getFileExt(c.path), c.ext);
    }
}

TEST(PathSplit, VeryLongPathsAreNotCut) {
    const std::string path = kLongFolder + "/" + std::string(1200, 'n') + ".tiff";
    EXPECT_EQ(getFolder(path), kLongFolder);
    EXPECT_EQ(getFileTitle(path), std::string(1200, 'n'));
    EXPECT_EQ(getFileExt(path), ".tiff");
    // Joining must add back exactly the one separator that splitting removed.
    EXPECT_EQ(joinPath(getFolder(path), getFileName(path)), path);
}

TEST(PathJoin, JoinPathAndMakeFilePathExt) {
    struct Case {
        const char *folder;
        const char *name;
        const char *ext;
        const char *joined;  // joinPath(folder, name)
        const char *withExt; // makeFilePathExt(folder, name, ext)
    };
    // A separator is added only after a non-empty folder that does not already end in a slash or
    // backslash, and a dot only before a non-empty extension that lacks one. An empty name still
    // gets the separator: "rel" becomes "rel/".
    const Case cases[] = {
        {"/a", "b", "png", "/a/b", "/a/b.png"},
        {"/a", "b", ".png", "/a/b", "/a/b.png"},
        {"/a/", "b", "", "/a/b", "/a/b"},
        {"C:\\a\\", "b", ".png", "C:\\a\\b", "C:\\a\\b.png"},
        {"", "b", "png", "b", "b.png"},
        {"rel", "", "", "rel/", "rel/"},
        {"/", "x", ".y", "/x", "/x.y"},
        {".", "x.tar", "gz", "./x.tar", "./x.tar.gz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined);
        EXPECT_EQ(makeFilePathExt(c.folder, c.name, c.ext), c.withExt);
    }
    const std::string name(1100, 'x');
    EXPECT_EQ(joinPath(kLongFolder, name), kLongFolder + "/" + name);
}

using PathFs = FolderTest;

TEST_F(PathFs, ClassifyPath) {
    touch("f.png");
    fs::create_directory(root_ / "dir");
    const struct {
        std::string path;
        PathKind kind;
    } cases[] = {
        {"", kPathUnknown},
        {at("f.png"), kPathFile},
        {at("dir"), kPathFolder},
        {at("dir/"), kPathFolder},
        {at("nothing"), kPathUnknown},
        {at("dir//f"), kPathUnknown},
        {"http://example.org/a.png", kPathAddress},
        {"\\\\server\\share\\a.png", kPathNetwork},
        {at("time 12:30"), kPathUnknown}, // a colon is an ordinary name character
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(classifyPath(c.path), c.kind);
    }
    // A folder whose name makes the path look like an address still reports a file there.
    fs::create_directories(root_ / "s:" / "host");
    touch("s:/host/f");
    // The text holds "://", yet the doubled slash still leads to the file on disk. Only a file
    // changes the answer; the folder "host" below stays a plain address.
    EXPECT_EQ(classifyPath(at("s:") + "//host/f"), kPathAddressFile);
    EXPECT_EQ(classifyPath(at("s:") + "//host"), kPathAddress);
}

TEST_F(PathFs, MakeTitleFromPath) {
    touch("work.mvp");
    touch(".hidden");
    std::string title = "kept";
    EXPECT_FALSE(makeTitleFromPath(at("absent.mvp"), title));
    EXPECT_EQ(title, "kept");
    EXPECT_FALSE(makeTitleFromPath("", title));
    EXPECT_EQ(title, "kept");
    EXPECT_TRUE(makeTitleFromPath(at("work.mvp"), title));
    EXPECT_EQ(title, "work");
    // The file exists, but its whole name counts as extension, so the title is empty and the call
    // fails. Unlike the failures above, this one overwrites the caller's string.
    EXPECT_FALSE(makeTitleFromPath(at(".hidden"), title));
    EXPECT_EQ(title, "");
}

} // namespace
} // namespace morvane
