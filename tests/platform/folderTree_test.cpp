#include "platform/folderTree.h"
#include "support/folderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using FolderTree = FolderTest;

TEST_F(FolderTree, CreateFolderTreeResults) {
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

TEST_F(FolderTree, CreateFolderTreeKeepsMadeFoldersWhenALaterOneFails) {
    // A name longer than the file system allows cannot be created, even by root.
    EXPECT_EQ(createFolderTree(at("a/b/" + std::string(300, 'n') + "/c")), 0);
    EXPECT_TRUE(fs::is_directory(root_ / "a/b"));
}

TEST_F(FolderTree, CreateFolderTreeInBase) {
    EXPECT_EQ(createFolderTreeIn(root_.string(), "p/q"), 1);
    EXPECT_TRUE(fs::is_directory(root_ / "p/q"));
    EXPECT_EQ(createFolderTreeIn(at("missing"), "p"), 0);
    EXPECT_FALSE(fs::exists(root_ / "missing"));
    EXPECT_EQ(createFolderTreeIn("", "p"), 0);
    EXPECT_EQ(createFolderTreeIn(root_.string(), at("abs/olute")), 1);
    EXPECT_TRUE(fs::is_directory(root_ / "abs/olute"));
}

} // namespace
} // namespace morvane
