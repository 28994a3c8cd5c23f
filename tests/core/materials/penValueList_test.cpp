/*
 * Covers the lists of pen radius and zoom values and their text files, which hold one number per
 * line. The line parser decides what counts as a number, readFile appends the values within the
 * list's bounds, and writeFile writes them out. load and save wrap these two with messages and
 * keep the path and changed flag up to date. Sorting and editing are checked for their effect on
 * the selection and on cached cell images.
 */
#include "core/materials/penValueList.h"

#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace morvane {
namespace {

std::vector<std::int32_t> values(const PenValueList &list) {
    std::vector<std::int32_t> v;
    for (const auto &e : list.entries)
        v.push_back(e.value);
    return v;
}

PenValueList radiusList(std::vector<std::int32_t> v = {}) {
    PenValueList list(PenValueList::kRadius);
    // The bounds are set before values are inserted, and they are what readFile later filters by.
    list.minimum = 1;
    list.maximum = 5000;
    for (std::int32_t x : v)
        list.insert(list.count(), x);
    // Reset after filling, so that a flag found set later comes from the operation under test.
    list.changed = false;
    return list;
}

TEST(PenValueLineTest, ParsesWhatTheReaderAccepts) {
    // Blanks around the number are ignored, and each leading minus flips the sign, so two of them
    // give a positive value. A minus after the digits, a second number or other text refuses the
    // line. The overflowing case is 2 to the power 32 plus 1, which leaves 1 in 32 bits.
    struct Case {
        const char *line;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"50", true, 50},   {"  50  \r", true, 50},  {"\t7\f", true, 7},  {"-7", true, -7},
        {"--30", true, 30}, {"- - 4", true, 4},      {"12 34", false, 0}, {"5x", false, 0},
        {"# 12", false, 0}, {"", false, 0},          {"-", false, 0},     {"3-", false, 0},
        {"1\t2", false, 0}, {"4294967297", true, 1}, // wraps
    };
    for (const auto &c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(parsePenValueLine(c.line, v), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.line;
        }
    }
}

TEST(PenValueListTest, ReadsOnlyValuesWithinBoundsAndAppends) {
    TempDir dir;
    const std::string path = dir.file("a.prl");
    // A lone CR ends a line just like CRLF, and the last line needs no ending. -7 and 99999 parse
    // as numbers but lie outside 1 to 5000, so 50, 30, 7 and 40 remain.
    ASSERT_TRUE(writeFileBytes(path,
                               "  50  \r\n# comment\r\n\r\n-7\r\n12 34\r\n5x\r\n--30\r\n99999\r"
                               "7\r40"));
    PenValueList list = radiusList({3});
    std::uint32_t n = 0;
    EXPECT_EQ(list.readFile(path, n), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(values(list), (std::vector<std::int32_t>{3, 50, 30, 7, 40}));
    // Reading alone touches neither the flag nor the path; remembering the path is left to load
    // and save.
    EXPECT_FALSE(list.changed);
    EXPECT_TRUE(list.path.empty());
    EXPECT_EQ(list.readFile(dir.file("missing.prl"), n), 10);
}

TEST(PenValueListTest, BuiltInListsRoundTripThroughTheirFiles) {
    TempDir dir;
    for (auto kind : {PenValueList::kRadius, PenValueList::kZoom}) {
        PenValueList list(kind);
        list.maximum = 5000;
        list.minimum = 1;
        list.fillDefaults();
        EXPECT_EQ(list.count(), kind == PenValueList::kRadius ? 28 : 20);
        EXPECT_TRUE(list.changed);
        const std::string path = dir.file("list" + list.extension);
        std::uint32_t written = 0;
        ASSERT_EQ(list.writeFile(path, written), 0);
        EXPECT_EQ(written, static_cast<std::uint32_t>(list.count()));
        if (kind == PenValueList::kRadius) {
            // The first 12 bytes reach into the fourth line, which fixes both the CRLF endings and
            // the absence of a heading.
            EXPECT_EQ(readFileBytes(path).substr(0, 12), "7\r\n10\r\n12\r\n1");
        }
        PenValueList back(kind);
        back.minimum = 1;
        back.maximum = 5000;
        std::uint32_t n = 0;
        ASSERT_EQ(back.readFile(path, n), 0);
        EXPECT_EQ(values(back), values(list));
    }
}

// The program folder ships the built-in lists as the files a first start copies into the
// profile folder, so the radius list window opens on them instead of on nothing.
TEST(PenValueListTest, ShippedFilesHoldTheBuiltInLists) {
    const char *source = std::getenv("MORVANE_SOURCE_DIR");
    // Without the environment variable the folder is taken relative to the working directory, so
    // the test then has to run from the directory that contains src.
    const std::string folder =
        std::string(source != nullptr ? source : "src") + "/../data/program/";
    for (auto kind : {PenValueList::kRadius, PenValueList::kZoom}) {
        PenValueList shipped(kind);
        shipped.minimum = 1;
        shipped.maximum = 5000;
        const std::string path = folder + "default" + shipped.extension;
        std::uint32_t n = 0;
        ASSERT_EQ(shipped.readFile(path, n), 0) << path;
        // The comparison includes the order, so a shipped file with the same values rearranged
        // also fails.
        EXPECT_EQ(values(shipped), PenValueList::defaultValues(kind)) << path;
    }
}

TEST(PenValueListTest, LoadAndSaveReportAndRememberThePath) {
    TempDir dir;
    RecordingMessageSink::Installed sink;
    PenValueList list = radiusList();
    const std::string missing = dir.file("none.prl");
    // The second argument selects the message kind: true reports a missing file as a warning,
    // false as an error. The result is 0 either way.
    EXPECT_EQ(list.load(missing, true), 0);
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning).find("見つかりませんでした"),
              std::string::npos);
    sink.clear();
    EXPECT_EQ(list.load(missing, false), 0);
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Warning).empty());
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Error).find("見つかりませんでした"),
              std::string::npos);

    // An empty list writes an empty file, logs nothing and keeps the path.
    const std::string empty = dir.file("empty.prl");
    sink.clear();
    list.changed = true;
    // The result is the number of values written, so 0 also stands for a successful save of an
    // empty list. The cleared flag is what tells it from the failed save further down, which also
    // returns 0.
    EXPECT_EQ(list.save(empty), 0);
    EXPECT_TRUE(readFileBytes(empty).empty());
    EXPECT_TRUE(list.path.empty());
    EXPECT_FALSE(list.changed);
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Trace).empty());

    list.insert(0, 125);
    const std::string good = dir.file("good.prl");
    EXPECT_EQ(list.save(good), 1);
    EXPECT_EQ(list.path, good);
    PenValueList other = radiusList();
    // The path is remembered once at least one value has been loaded, as it is for saving.
    EXPECT_EQ(other.load(good, true), 1);
    EXPECT_EQ(other.path, good);

    // A save that cannot be written (its folder would be a file) fails, keeps the flag and
    // the old file.
    list.changed = true;
    std::uint32_t n = 0;
    EXPECT_EQ(list.writeFile(good + "/such.prl", n), 9);
    EXPECT_EQ(list.save(good + "/such.prl"), 0);
    EXPECT_TRUE(list.changed);
    EXPECT_EQ(list.path, good);
}

TEST(PenValueListTest, SortSelectsTheNearestOfTheFormerValue) {
    // The selection follows the value, not the index: 120 at index 2 is found again at index 1.
    // With no selection the first entry becomes selected. Of two equal values the first is taken,
    // and a list of one entry reports that nothing was sorted.
    struct Case {
        std::vector<std::int32_t> in;
        std::int32_t selected;
        std::vector<std::int32_t> out;
        std::int32_t selectedAfter;
        bool sorted;
    } cases[] = {
        {{300, 50, 120}, 2, {50, 120, 300}, 1, true}, {{300, 50, 120}, -1, {50, 120, 300}, 0, true},
        {{300, 50, 120}, 7, {50, 120, 300}, 0, true}, // stale index counts as none
        {{100, 100, 40}, 0, {40, 100, 100}, 1, true}, {{5}, 0, {5}, 0, false},
    };
    for (const auto &c : cases) {
        PenValueList list = radiusList(c.in);
        list.selected = c.selected;
        EXPECT_EQ(list.sortByValue(), c.sorted);
        EXPECT_EQ(values(list), c.out);
        EXPECT_EQ(list.selected, c.selectedAfter);
        // Sorting reorders the entries but does not mark the list as needing a save.
        EXPECT_FALSE(list.changed);
    }
}

TEST(PenValueListTest, EditsDropTheCellOfTheChangedEntry) {
    PenValueList list = radiusList({10, 20});
    // Gives both entries a cell image, so that the edit can be seen to drop one and leave the
    // other.
    for (auto &e : list.entries) {
        e.cell = std::make_unique<Dib32>();
        e.cell->create(4, 4, true);
    }
    list.setValue(0, 11);
    EXPECT_FALSE(list.entries[0].cell);
    EXPECT_TRUE(list.entries[1].cell);
    EXPECT_TRUE(list.changed);
    // The values are now 11 and 20; 16 is 5 away from the first and 4 from the second.
    EXPECT_EQ(list.nearestIndex(16), 1);
    EXPECT_EQ(list.nearestIndex(15), 0); // the first of equally near entries
}

} // namespace
} // namespace morvane
