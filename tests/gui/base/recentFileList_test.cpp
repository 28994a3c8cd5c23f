/*
 * Runs RecentFileList against an in-memory profile store. readList comes first, as it is the call
 * that hands the list its store; later changes reach that store without a separate save. The tests
 * read results back as entries, as raw store values and through a second list on the same store.
 */
#include "gui/base/recentFileList.h"

#include "core/base/profileStore.h"

#include <gtest/gtest.h>

#include <map>

namespace morvane {
namespace {

struct MapStore : ProfileStore {
    std::map<std::string, std::string> values;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override {
        const auto it = values.find(std::string(section) + "\\" + std::string(key));
        return it == values.end() ? std::string(def) : it->second;
    }
    bool writeString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        values[std::string(section) + "\\" + std::string(key)] = value;
        return true;
    }
};

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesAndKeptInTheStore) {
    MapStore store;
    RecentFileList list("Recent File List", "File%d", 3, 0);
    list.readList(&store);
    EXPECT_TRUE(list.entries().empty());
    // With room for 3, the second /a.mvp moves to the front instead of repeating: a,b then c,a,b,
    // and /d.mvp pushes out /b.mvp.
    for (const char *name : {"/a.mvp", "/b.mvp", "/a.mvp", "/c.mvp", "/d.mvp"})
        list.add(name);
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/d.mvp", "/c.mvp", "/a.mvp"}));
    EXPECT_EQ(store.values["Recent File List\\File1"], "/d.mvp");
    list.remove(1);
    // Only two entries are left, so index 7 is out of range and must change nothing.
    list.remove(7);
    RecentFileList again("Recent File List", "File%d", 3, 0);
    again.readList(&store);
    EXPECT_EQ(again.entries(), (std::vector<std::string>{"/d.mvp", "/a.mvp"}));
}

TEST(RecentFileListTest, LongNamesAreShortenedAroundTheFileName) {
    MapStore store;
    RecentFileList list("favFolderMRU", "folder%d", 32, 30);
    list.readList(&store);
    list.add("/home/user/short");
    list.add("/home/user/漫画/原稿/第一話/とても長いフォルダの名前");
    list.add("/home/user/a/b/c/d/e/f/g/h/i/j/k/l/m/n/final");
    EXPECT_EQ(list.displayText(2), "/home/user/short");
    // Exactly 30 characters, the limit given above: it counts characters, not UTF-8 bytes. Whole
    // folders are dropped from the middle and the last name stays complete.
    EXPECT_EQ(list.displayText(1), "/home/user/漫画/.../とても長いフォルダの名前");
    EXPECT_EQ(list.displayText(0), "/home/user/a/b/c/d/e/.../final");
    EXPECT_EQ(list.displayText(9), "");
}

} // namespace
} // namespace morvane
