/*
 * Checks the list of paper presets in memory and in its file form. A list is filled with the
 * built-in entries, changed by registering and removing user presets, written to a scratch file
 * and read back from its bytes. The damage tests patch those same bytes, so they rely on the
 * layout that the round trip pins down: a 24-byte header followed by 48-byte records. Positions in
 * the list and preset ids are different numbers, and separators take up positions too.
 */
#include "core/app/paperPresets.h"

#include "core/base/byteFields.h"
#include "platform/file.h"
#include "platform/memoryFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace morvane {
namespace {

// Flattens the list to its ids in order, where a separator shows up as 255, so one comparison
// covers both order and grouping.
std::vector<std::int32_t> ids(const PaperPresetList &list) {
    std::vector<std::int32_t> out;
    for (const PaperPreset &p : list.entries)
        out.push_back(p.id);
    return out;
}

PaperPresetList builtIn() {
    PaperPresetList list;
    list.fillBuiltIn();
    return list;
}

// Returns everything the writer put in the file, and its result code through the optional pointer.
// Writing leaves the file position behind the data, so it goes back to the start before reading. A
// refused write shows as an empty vector.
std::vector<std::uint8_t> written(const PaperPresetList &list, std::int32_t selection,
                                  std::int32_t *code = nullptr) {
    ScratchFile scratch;
    EXPECT_TRUE(scratch.isOpen());
    const std::int32_t result = writePaperPresets(scratch.file(), list, selection);
    if (code)
        *code = result;
    std::vector<std::uint8_t> bytes(scratch.file().length());
    scratch.file().seekToBegin();
    scratch.file().read(bytes.data(), bytes.size());
    return bytes;
}

// Hands the bytes to the reader as a file and returns its code, 0 for success.
std::int32_t readBack(const std::vector<std::uint8_t> &bytes, PaperPresetList &list,
                      std::int32_t &selection) {
    MemoryFile memory(bytes.data(), bytes.size());
    EXPECT_TRUE(memory.isOpen());
    return readPaperPresets(memory.file(), list, selection);
}

TEST(PaperPresetsTest, BuiltInListHasTheSlotsSeparatorsAndUserEntryLast) {
    const PaperPresetList list = builtIn();
    EXPECT_EQ(ids(list), (std::vector<std::int32_t>{0,   1, 2,  3,  4,  255, 5,  6,  7,   8,
                                                    255, 9, 10, 11, 12, 255, 13, 14, 255, 15}));
    EXPECT_TRUE(list.entries[5].name.empty());
    EXPECT_EQ(list.entries[19].name, "ユーザー設定");
    EXPECT_EQ(list.entries[16].name, "官製はがき (縦)");
    EXPECT_EQ(list.entries[16].width, 100.0f);
    EXPECT_EQ(list.entries[16].height, 148.0f);
    EXPECT_EQ(list.entries[6].unit, 1);
    EXPECT_EQ(list.entries[6].dpi, 72);
    // The id is set beforehand to show that findById fills in the found preset's fields but leaves
    // the id alone. It returns the position: id 5 is at 6 because a separator stands before it.
    PaperPreset found;
    found.id = 99;
    EXPECT_EQ(list.findById(5, found), 6);
    EXPECT_EQ(found.name, "JIS A4 (縦)");
    EXPECT_EQ(found.id, 99);
    EXPECT_EQ(list.findById(128, found), -1);
}

TEST(PaperPresetsTest, RegisteringAndRemovingKeepTheGroupsApart) {
    PaperPresetList list = builtIn();
    PaperPreset mine;
    mine.width = 300;
    mine.height = 200;
    mine.name = "mine";
    std::int32_t id = 0;
    // The first user preset goes in at 19, before the user entry, and brings a separator of its
    // own, so the list grows from 20 to 22 entries. The second joins the same group at 20 and adds
    // only itself.
    EXPECT_EQ(list.addUserPreset(mine, id), 19);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(list.addUserPreset(mine, id), 20);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(ids(list),
              (std::vector<std::int32_t>{0,  1,  2,  3,   4,  255, 5,   6,   7,   8,   255, 9,
                                         10, 11, 12, 255, 13, 14,  255, 128, 129, 255, 15}));
    // Removing the highest frees its id again.
    EXPECT_EQ(list.removeById(129), 20);
    EXPECT_EQ(list.addUserPreset(mine, id), 20);
    EXPECT_EQ(id, 129);
    list.removeById(129);
    // Removing the last user preset takes the group's separator along, which brings the list back
    // to its 20 built-in entries.
    EXPECT_EQ(list.removeById(128), 19);
    EXPECT_EQ(list.entries.size(), 20u);
    EXPECT_EQ(ids(list), ids(builtIn()));
    // The fixed user entry cannot be removed, and an unknown id is answered with -1 as well.
    EXPECT_EQ(list.removeById(kUserPresetId), -1);
    EXPECT_EQ(list.removeById(77), -1);
    // A registered size is clamped.
    mine.dpi = 5;
    list.addUserPreset(mine, id);
    EXPECT_EQ(list.entries[19].dpi, 36);
}

TEST(PaperPresetsTest, TheUserRangeEndsAt254) {
    PaperPresetList list = builtIn();
    // Giving an existing entry id 253 saves registering over a hundred presets: the next id is
    // 254, and after that 255 is taken by the separators, so the list refuses and stays unchanged.
    list.entries[0].id = 253;
    std::int32_t id = 0;
    EXPECT_GE(list.addUserPreset(PaperPreset{}, id), 0);
    EXPECT_EQ(id, 254);
    const std::size_t size = list.entries.size();
    EXPECT_EQ(list.addUserPreset(PaperPreset{}, id), -1);
    EXPECT_EQ(list.entries.size(), size);
    PaperPresetList separators;
    // Default entries act as separators. A list without a real preset takes no user preset, and
    // neither does an empty one.
    separators.entries.resize(3);
    EXPECT_EQ(separators.addUserPreset(PaperPreset{}, id), -1);
    PaperPresetList empty;
    EXPECT_EQ(empty.addUserPreset(PaperPreset{}, id), -1);
}

TEST(PaperPresetsTest, FileRoundTripKeepsEntriesSelectionAndCutsLongNames) {
    PaperPresetList list = builtIn();
    PaperPreset mine;
    mine.unit = 2;
    mine.dpi = 300;
    mine.width = 8.5f;
    mine.height = 11.0f;
    // 40 bytes of CP932: 20 two-byte characters; 31 bytes keep 15 of them.
    mine.name = "あいうえおかきくけこさしすせそたちつてと";
    std::int32_t id = 0;
    list.addUserPreset(mine, id);
    const std::vector<std::uint8_t> bytes = written(list, 19);
    // The list holds 20 built-in entries, the new preset and its separator, so 22 records and 1080
    // bytes. The size field at offset 4 leaves out the first 8 bytes and reads 1072.
    ASSERT_EQ(bytes.size(), 24u + 48u * 22u);
    EXPECT_EQ(getU32(bytes.data() + 4), 16u + 48u * 22u);
    EXPECT_EQ(getU16(bytes.data() + 12), 128u);
    PaperPresetList back;
    // An odd starting value, so that a reader that never set the selection would be noticed.
    std::int32_t selection = -5;
    ASSERT_EQ(readBack(bytes, back, selection), 0);
    EXPECT_EQ(selection, 19);
    ASSERT_EQ(ids(back), ids(list));
    EXPECT_EQ(back.entries[19].name, "あいうえおかきくけこさしすせそ");
    EXPECT_EQ(back.entries[19].unit, 2);
    EXPECT_EQ(back.entries[19].dpi, 300);
    EXPECT_FLOAT_EQ(back.entries[19].width, 8.5f);
    EXPECT_EQ(back.entries[6].name, "JIS A4 (縦)");
    // Nothing but separators is not written.
    PaperPresetList separators;
    separators.entries.resize(2);
    std::int32_t code = 0;
    EXPECT_TRUE(written(separators, 0, &code).empty());
    EXPECT_EQ(code, 41);
}

TEST(PaperPresetsTest, DamagedFilesLeaveTheListAlone) {
    const std::vector<std::uint8_t> good = written(builtIn(), 3);
    struct Case {
        const char *what;
        std::size_t offset; // patched 16-bit field, or the new length
        std::uint16_t value;
        bool cut;
        std::int32_t code;
    };
    // The good file has 20 records and 984 bytes. Cutting at 20 ends inside the header, at 100
    // inside the second record; a count of 21 claims one record more than there is.
    const Case cases[] = {
        {"short header", 20, 0, true, 13},
        {"short records", 100, 0, true, 13},
        {"tag", 0, 0x5858, false, 32},
        {"count 0", 8, 0, false, 3},
        {"record size", 10, 47, false, 41},
        {"byte count", 4, 99, false, 40},
        {"count above the records", 8, 21, false, 40},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.cut)
            bytes.resize(c.offset);
        else
            putU16(bytes.data() + c.offset, c.value);
        // The list and selection start with recognisable contents, one entry and 42, which must
        // survive a failed read.
        PaperPresetList list;
        list.entries.resize(1);
        std::int32_t selection = 42;
        EXPECT_EQ(readBack(bytes, list, selection), c.code) << c.what;
        EXPECT_EQ(list.entries.size(), 1u) << c.what;
        EXPECT_EQ(selection, 42) << c.what;
    }
}

TEST(PaperPresetsTest, ReadingClampsEveryEntry) {
    std::vector<std::uint8_t> bytes = written(builtIn(), -1);
    std::uint8_t *first = bytes.data() + 24;
    first[1] = 7;                     // unit 7
    putU16(first + 2, 5);             // dpi 5
    putF32(first + 8, std::nanf("")); // a width that is no number
    putF32(first + 12, 1e30f);        // an endless height
    PaperPresetList list;
    std::int32_t selection = 0;
    // Field values out of range are brought into range, not refused: the read still succeeds. The
    // selection -1 comes back as written.
    ASSERT_EQ(readBack(bytes, list, selection), 0);
    EXPECT_EQ(selection, -1);
    const PaperPreset &p = list.entries[0];
    EXPECT_EQ(p.unit, 2);
    EXPECT_EQ(p.dpi, 36);
    EXPECT_TRUE(std::isfinite(p.width));
    EXPECT_GT(p.width, 0.0f);
    // The limit is 12000 pixels expressed in the clamped unit and dpi, not in the 7 and 5 stored
    // in the file.
    EXPECT_LE(p.height, pixelsToUnit(12000.0f, 2, 36));
}

} // namespace
} // namespace morvane
