/*
 * Writes sets of material items to a scratch file and reads them back, first through the item list
 * and then through a tone holder that works on paths. A set is a 40-byte header followed by one
 * block for each item written. The tests fix the header bytes, the result codes for damaged input,
 * and what a failed or partial operation leaves in the file, the list and the output arguments.
 * Reading appends to the list, so loaded items are found after those already there.
 */
#include "core/base/byteFields.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/materialList.h"
#include "core/materials/patternWork.h"
#include "core/materials/textureMaterial.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvane {
namespace {

// Builds the expected 40-byte set header by hand, independent of the writer. Bytes not set here
// stay zero, so comparing against it also checks that the writer zeroes them.
std::string header(std::uint32_t blockLength, std::uint16_t size, std::uint16_t version,
                   std::uint16_t count, std::uint16_t current) {
    std::string h(40, '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(h.data());
    std::memcpy(p, "PTXR", 4);
    putU32(p + 4, blockLength);
    putU16(p + 8, size);
    putU16(p + 10, version);
    putU16(p + 16, count);
    putU16(p + 18, current);
    return h;
}

class MaterialSetFileTest : public test::ScratchFileTest {
protected:
    // Three items: a tone, a grey texture and a colour pattern, each named.
    void fillThree(MaterialItemList &list) {
        // The list starts empty, so the default tones make three entries. Detaching from the end
        // leaves the first one, and the inserts below then land at indexes 1 and 2.
        ASSERT_EQ(list.addDefaultTones(), 3);
        while (list.count() > 1)
            list.detach(list.count() - 1);
        Channel grey;
        greyImage(grey, 7, 5, [](std::int32_t x, std::int32_t y) { return x * 30 + y; });
        ASSERT_EQ(list.insertGreyTexture(1, grey, 150, nullptr), 1);
        Dib32 colour;
        colourImage(colour, 6, 4, [](std::int32_t x, std::int32_t y) {
            return 0xFF000000u | static_cast<std::uint32_t>(x * 0x010203 + y * 0x302010);
        });
        ASSERT_EQ(list.insertPattern(2, colour, false, 100, nullptr), 2);
        list.at(0)->setName("網点");
        list.at(1)->setName("紙");
        list.at(2)->setName("模様");
    }
};

TEST_F(MaterialSetFileTest, SetRoundTripsItemsAndCurrentIndex) {
    MaterialItemList list;
    fillThree(list);
    ASSERT_EQ(list.writeSet(file_, 2), 0);
    const std::string b = bytes();
    // The block length of 32 is the header without its first 8 bytes (tag and length). It does not
    // include the item blocks, although three of them follow.
    EXPECT_EQ(b.substr(0, 40), header(32, 32, 0, 3, 2));

    file_.seekToBegin();
    MaterialItemList back;
    back.addDefaultTones(); // reading appends
    std::int32_t count = -1, current = -1;
    ASSERT_EQ(back.readSet(file_, count, current), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 2);
    // Three default tones plus three loaded items. The count output stays 3 because it tells how
    // many items this read delivered, not the size of the list.
    ASSERT_EQ(back.count(), 6);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.at(3 + i)->kind(), list.at(i)->kind());
        EXPECT_TRUE(back.at(3 + i)->equals(*list.at(i)));
        EXPECT_EQ(back.at(3 + i)->name, list.at(i)->name);
    }
}

TEST_F(MaterialSetFileTest, InvalidItemsAreLeftOutAndEmptySetsLeaveNothing) {
    MaterialItemList list;
    fillThree(list);
    list.at(1)->hasImage = false;
    ASSERT_EQ(list.writeSet(file_, 0), 0);
    // The header still counts the item that was left out. The reader therefore finds fewer blocks
    // than announced, here 2 of 3, and this must remain a success.
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t *>(bytes().data()) + 16), 3);
    file_.seekToBegin();
    MaterialItemList back;
    std::int32_t count = 0, current = -1;
    EXPECT_EQ(back.readSet(file_, count, current), 0);
    EXPECT_EQ(count, 2);

    // Nothing valid: code 3 and the file cut back to where the set began.
    setBytes("keep");
    // The set begins at offset 4, so cutting back must keep these four bytes rather than empty the
    // file.
    file_.seekToEnd();
    for (std::int32_t i = 0; i < list.count(); ++i)
        list.at(i)->hasImage = false;
    EXPECT_EQ(list.writeSet(file_, 0), 3);
    EXPECT_EQ(bytes(), "keep");
    MaterialItemList none;
    EXPECT_EQ(none.writeSet(file_, -1), 3);
    EXPECT_EQ(bytes(), "keep");
}

TEST_F(MaterialSetFileTest, DamagedHeadersGiveTheirCodes) {
    // Each case spoils one property of an otherwise valid header. The first is a single byte
    // short, and the last announces 65535 items but is followed by bytes that form no block.
    struct Case {
        std::string bytes;
        std::int32_t code;
    } cases[] = {
        {header(32, 32, 0, 0, 0).substr(0, 39), 13},
        {"PTXQ" + header(32, 32, 0, 0, 0).substr(4), 32},
        {header(40, 32, 0, 0, 0), 33},
        {header(32, 16, 0, 0, 0), 36},
        {header(32, 32, 1, 0, 0), 37},
        {header(32, 32, 0, 0, 0), 0}, // an empty set
        {header(32, 32, 0, 5, 0), 3}, // a count with no blocks
        {header(32, 32, 0, 0xFFFF, 0) + std::string(100, 'x'), 3},
    };
    for (const auto &c : cases) {
        setBytes(c.bytes);
        MaterialItemList list;
        std::int32_t count = -1, current = 77;
        EXPECT_EQ(list.readSet(file_, count, current), c.code);
        // The count is reset on each of these paths, while current keeps the caller's value, even
        // for the empty set that returns 0.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(current, 77);
    }
}

TEST_F(MaterialSetFileTest, DamagedBlockCostsOnlyItself) {
    MaterialItemList list;
    fillThree(list);
    ASSERT_EQ(list.writeSet(file_, 1), 0);
    std::string b = bytes();
    // Offset 40 is where the first block starts, right after the header. Its length field is left
    // intact, so the two blocks behind it can still be reached.
    b[40 + 1] = 'Y'; // the first block's tag
    setBytes(b);
    MaterialItemList back;
    std::int32_t count = 0, current = -1;
    EXPECT_EQ(back.readSet(file_, count, current), 0);
    EXPECT_EQ(count, 2);
}

TEST(MaterialSetHolderTest, HolderLoadsAndSavesBesideTheOldFile) {
    TempDir dir;
    MaterialItemList items;
    ToneMaterial tones(&items, "用紙トーン");
    items.addDefaultTones();
    tones.select(1);
    const std::string path = dir.file("set.tns");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    EXPECT_EQ(tones.saveSetFile(path), 0);

    MaterialItemList other;
    ToneMaterial back(&other, "トーン");
    std::int32_t count = 0;
    EXPECT_EQ(back.loadSetFile(path, count), 0);
    EXPECT_EQ(count, 3);
    // The selection travels with the set: index 1 was current when it was saved.
    EXPECT_EQ(back.currentIndex(), 1);
    EXPECT_EQ(back.loadSetFile(dir.file("missing.tns"), count), 10);

    // An empty holder refuses to save and leaves the file alone; so does a failed save.
    MaterialItemList empty;
    ToneMaterial none(&empty, "x");
    EXPECT_EQ(none.saveSetFile(path), 3);
    // The parent of this path is a regular file, so nothing can be created there. The set already
    // stored under path has to stay loadable.
    EXPECT_EQ(tones.saveSetFile(path + "/through-a-file.tns"), 10);
    EXPECT_EQ(back.loadSetFile(path, count), 0);
    EXPECT_EQ(count, 3);
}

TEST(MaterialSetHolderTest, SetWithoutCurrentKeepsTheHoldersCurrent) {
    TempDir dir;
    MaterialItemList items;
    ToneMaterial tones(&items, "t");
    items.addDefaultTones();
    const std::string path = dir.file("none.tns");
    ASSERT_EQ(tones.saveSetFile(path), 0); // no current item: stored as 65535
    MaterialItemList other;
    ToneMaterial back(&other, "b");
    other.addDefaultTones();
    back.select(2);
    std::int32_t count = 0;
    EXPECT_EQ(back.loadSetFile(path, count), 0);
    // The loaded items go to indexes 3 to 5, so index 2 still means the item selected before the
    // load.
    EXPECT_EQ(back.count(), 6);
    EXPECT_EQ(back.currentIndex(), 2);
}

} // namespace
} // namespace morvane
