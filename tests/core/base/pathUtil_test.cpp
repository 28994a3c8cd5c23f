#include "core/base/pathUtil.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace morvane {
namespace {

namespace fs = std::filesystem;

struct SplitCase {
    const char *path;
    const char *folder;
    const char *name;
    const char *title;
    const char *ext;
};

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

// Each test gets a fresh folder; the current directory is checked to stay where it was,
// because other code of the process relies on it.
class PathFs : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(fs::current_path(), cwd_); }
    std::string at(const std::string &rel) const { return (root_ / rel).string(); }
    void touch(const std::string &rel) const { std::ofstream(root_ / rel) << "x"; }

    TempDir tmp_;
    fs::path root_ = tmp_.path();
    fs::path cwd_ = fs::current_path();
};

TEST_F(PathFs, CreateFolderTreeResults) {
    touch("file");
    std::string deepPath = "deep"; // longer than any fixed path buffer, names within limits
    for (char c = 'a'; c < 'f'; ++c)
        deepPath += "/" + std::string(250, c);
    struct Case {
        std::string path;
        int result;
        const char *madeFolder; // relative to the root, or null
    };
    const Case cases[] = {
        {at("x/y"), 1, "x/y"},
        {at("x/y"), 1, "x/y"},  // already there
        {at("t/u/"), 1, "t/u"}, // trailing separator still succeeds
        {at("d//e/./f/../g"), 1, "d/e/g"},
        {at("b\\c\\d"), 1, "b/c/d"},   // separators of an old file
        {at("file/sub"), -1, nullptr}, // through an existing file
        {at("file"), -1, nullptr},
        {"\\\\server", -1, nullptr},
        {"\\\\server\\share\\x", -1, nullptr},
        {"C:\\x\\y", -1, nullptr},
        {"", -1, nullptr},
        {at(deepPath), 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        EXPECT_EQ(createFolderTree(c.path), c.result);
        if (c.madeFolder) {
            EXPECT_TRUE(fs::is_directory(root_ / c.madeFolder));
        }
    }
    EXPECT_TRUE(fs::is_directory(at(deepPath)));
    EXPECT_TRUE(fs::is_regular_file(root_ / "file"));
}

TEST_F(PathFs, CreateFolderTreeKeepsMadeFoldersWhenALaterOneFails) {
    // A name longer than the file system allows cannot be created, even by root.
    EXPECT_EQ(createFolderTree(at("a/b/" + std::string(300, 'n') + "/c")), 0);
    EXPECT_TRUE(fs::is_directory(root_ / "a/b"));
}

TEST_F(PathFs, CreateFolderTreeInBase) {
    EXPECT_EQ(createFolderTreeIn(root_.string(), "p/q"), 1);
    EXPECT_TRUE(fs::is_directory(root_ / "p/q"));
    EXPECT_EQ(createFolderTreeIn(at("missing"), "p"), 0);
    EXPECT_FALSE(fs::exists(root_ / "missing"));
    EXPECT_EQ(createFolderTreeIn("", "p"), 0);
    EXPECT_EQ(createFolderTreeIn(root_.string(), at("abs/olute")), 1);
    EXPECT_TRUE(fs::is_directory(root_ / "abs/olute"));
}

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
    EXPECT_FALSE(makeTitleFromPath(at(".hidden"), title));
    EXPECT_EQ(title, "");
}

} // namespace
} // namespace morvane
