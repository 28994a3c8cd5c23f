/*
 * Writes pen tips and whole tip sets to a scratch file, compares the stored bytes with fixed
 * offsets, and reads them back. Other tests spoil single fields of a good record and expect a
 * particular return code. A record is an 8-byte tag and size followed by a 64-byte body, then an
 * optional name block and image; a set is a 40-byte header with the records behind it. After a
 * save the file has to be rewound before loading, while loads directly after setBytes start at the
 * first byte.
 */
#include "core/brush/penShapeList.h"

#include "core/base/byteFields.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace morvane {
namespace {

// The scratch file, and one tip record written alone into it.
struct PenFileTest : test::ScratchFileTest {
    File &file = file_;
    std::string record(const PenShapeObj &tip) {
        // Cutting the file and rewinding it makes the returned bytes exactly one record. Whatever
        // an earlier call wrote is lost, so callers keep the string if they still need it.
        file.setLength(0);
        file.seekToBegin();
        EXPECT_EQ(tip.save(file), kPenFileOk);
        return bytes();
    }
};

// There is no bounds check: the offset must lie inside the string, and resizing the string makes
// the pointer invalid.
std::uint8_t *at(std::string &b, std::size_t offset) {
    return reinterpret_cast<std::uint8_t *>(b.data()) + offset;
}

TEST_F(PenFileTest, GeneratedTipIsOneHeader) {
    PenShapeDesc d;
    d.curve = {4, 300, 200};
    // The radius is above 65535 on purpose, because the file splits it into two 16-bit halves:
    // 70000 is stored as 4464 at offset 40 and 1 at offset 48.
    d.shape = {70000, 550, 1100, 250};
    d.options = {1, 0, 1, (80 << 16) | 0x8000, 12 << 16};
    PenShapeObj tip(&d);
    std::string b = record(tip);
    ASSERT_EQ(b.size(), 72u);
    EXPECT_EQ(b.substr(0, 4), "PSHP");
    EXPECT_EQ(getU32(at(b, 4)), 64u);
    EXPECT_EQ(getU16(at(b, 8)), 64u);
    EXPECT_EQ(getU32(at(b, 12)), 0u);
    EXPECT_EQ(b[26], 4);
    EXPECT_EQ(getU16(at(b, 28)), 300);
    EXPECT_EQ(getU16(at(b, 30)), 200);
    EXPECT_EQ(getU16(at(b, 40)), 70000 & 0xFFFF);
    EXPECT_EQ(getU16(at(b, 48)), 70000 >> 16);
    EXPECT_EQ(getU16(at(b, 42)), 250);
    EXPECT_EQ(getU16(at(b, 44)), 550);
    EXPECT_EQ(getU16(at(b, 46)), 1100);
    // The three switches are packed as bits: 1, 0, 1 gives 1 + 4 = 5.
    EXPECT_EQ(getU16(at(b, 58)), 5);
    EXPECT_EQ(b[60], 80); // only the whole part of the level
    EXPECT_EQ(b[61], 12);

    file.seekToBegin();
    PenShapeObj back;
    ASSERT_EQ(back.load(file), kPenFileOk);
    EXPECT_TRUE(back.valid);
    // The level was 80.5 and its half is not stored, so the expected value loses it before the
    // comparison.
    d.options.binLevel = 80 << 16;
    EXPECT_EQ(back.params, d);
}

TEST_F(PenFileTest, NameBlockIsPaddedToFourBytes) {
    PenShapeObj tip(getDefaultPenShape(2, nullptr));
    tip.setName("abcde");
    std::string b = record(tip);
    ASSERT_EQ(b.size(), 72u + 12u);
    // The name block is a 4-byte length plus 8 bytes of text, which lifts the chunk size from 64
    // to 76. The stored length is the padded 8, not the 5 letters.
    EXPECT_EQ(getU32(at(b, 4)), 76u);
    EXPECT_EQ(getU32(at(b, 12)), 1u);
    EXPECT_EQ(getU32(at(b, 72)), 8u);
    // The explicit count keeps the three zero bytes in the expected string; a plain literal would
    // end at the first of them.
    EXPECT_EQ(b.substr(76, 8), std::string("abcde\0\0\0", 8));
    // Names are CP932 bytes in the file.
    tip.setName("ブラシ");
    b = record(tip);
    EXPECT_EQ(getU32(at(b, 72)), 8u); // six bytes
    file.seekToBegin();
    PenShapeObj back;
    ASSERT_EQ(back.load(file), kPenFileOk);
    EXPECT_EQ(back.name, "ブラシ");
}

TEST_F(PenFileTest, FieldsAreReadAsStored) {
    PenShapeObj tip(getDefaultPenShape(0, nullptr));
    std::string b = record(tip);
    b[26] = 9;                 // curve type above 5
    putU16(at(b, 42), 0xFFFF); // minimum radius
    putU16(at(b, 46), static_cast<std::uint16_t>(-450));
    setBytes(b);
    PenShapeObj back;
    ASSERT_EQ(back.load(file), kPenFileOk);
    // Of the three altered fields only the curve type is limited, from 9 down to 5. The minimum
    // radius and the angle come back as unsigned 16-bit numbers, so -450 reads as 65086.
    EXPECT_EQ(back.params.curve.type, 5);
    EXPECT_EQ(back.params.shape.minRadius, 65535);
    EXPECT_EQ(back.params.shape.angle, 65536 - 450);
}

TEST_F(PenFileTest, ImageTipRoundTrip) {
    PenShapeObj tip(getDefaultPenShape(3, nullptr));
    ASSERT_TRUE(tip.image.create(7, 5, true));
    // Each of the 35 pixels gets its own value, at most 184, so swapped rows or columns would show
    // up in the comparison.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            *tip.image.getPixelPtr(x, y) = static_cast<std::uint8_t>(x * 30 + y);
    ASSERT_TRUE(tip.makeImageTip());
    ASSERT_TRUE(tip.setZoom(250));
    tip.setName("画像");
    std::string b = record(tip);
    // Header, name block, image object with its 40-byte header and 35 bytes padded to 36.
    EXPECT_EQ(b.size(), 72u + 12u + 40u + 36u);
    EXPECT_EQ(getU32(at(b, 4)), b.size() - 8);
    // Bit 0 announces a name and bit 1 an image.
    EXPECT_EQ(getU32(at(b, 12)), 3u);
    file.seekToBegin();
    PenShapeObj back;
    ASSERT_EQ(back.load(file), kPenFileOk);
    EXPECT_TRUE(back.equals(tip));
    EXPECT_EQ(back.zoom, 250);
    EXPECT_EQ(back.checksum, tip.checksum);

    // A stored zoom outside the range keeps the one the image gives.
    putU16(at(b, 24), 9999);
    setBytes(b);
    ASSERT_EQ(back.load(file), kPenFileOk);
    // The object still held 250 from the first load, so 100 shows that the zoom is worked out
    // afresh.
    EXPECT_EQ(back.zoom, 100);
}

TEST_F(PenFileTest, BrokenRecordsAreRefused) {
    PenShapeObj tip(getDefaultPenShape(1, nullptr));
    tip.setName("abcde");
    const std::string good = record(tip);
    struct Case {
        const char *what;
        std::function<void(std::string &)> spoil;
        std::int32_t code;
    };
    // The good record has 84 bytes and a chunk size of 76. Size 80 fails because body and name
    // block do not add up to it. Size 66 leaves 2 bytes after the body, too few for the 4-byte
    // name length. Cutting the file to 80 bytes leaves the sizes consistent but ends inside the
    // name.
    const Case cases[] = {
        {"short", [](std::string &b) { b.resize(71); }, kPenFileShortHeader},
        {"tag", [](std::string &b) { b[0] = 'X'; }, kPenFileBadTag},
        {"body", [](std::string &b) { putU16(at(b, 8), 63); }, kPenFileBadBodySize},
        {"version", [](std::string &b) { b[10] = 1; }, kPenFileBadVersion},
        {"chunk too long", [](std::string &b) { putU32(at(b, 4), 80); }, kPenFileSizeMismatch},
        {"chunk below body", [](std::string &b) { putU32(at(b, 4), 10); }, kPenFileSizeMismatch},
        {"huge name", [](std::string &b) { putU32(at(b, 72), 0xFFFFFFF0u); }, kPenFileBadName},
        {"name past end", [](std::string &b) { b.resize(80); }, kPenFileBadName},
        {"no name room", [](std::string &b) { putU32(at(b, 4), 66); }, kPenFileBadName},
        {"name past the file in a chunk that claims room for it",
         [](std::string &b) {
             // The claimed chunk has room for a name of 16777216 bytes, so only the real end of
             // the file can show that the length is wrong.
             putU32(at(b, 4), 0xFFFFFF00u);
             putU32(at(b, 72), 1u << 24);
         },
         kPenFileBadName},
        {"image flag without image", [](std::string &b) { putU32(at(b, 12), 3); }, 49},
    };
    for (const Case &c : cases) {
        std::string b = good;
        c.spoil(b);
        setBytes(b);
        PenShapeObj back;
        EXPECT_EQ(back.load(file), c.code) << c.what;
        EXPECT_FALSE(back.valid) << c.what;
    }
}

TEST_F(PenFileTest, CheckedLoadSkipsABadRecord) {
    PenShapeObj a(getDefaultPenShape(1, nullptr)), b(getDefaultPenShape(5, nullptr));
    a.setName("first");
    std::string bytes = record(a);
    bytes[10] = 3; // unsupported version, but its chunk size still holds
    // Saving the second tip truncates the file, which is why the first record was copied into a
    // string and both are written back together.
    std::string second = record(b);
    setBytes(bytes + second);
    PenShapeObj skipped, next;
    EXPECT_EQ(skipped.loadChecked(file), kPenFileBadVersion);
    // The failed load still moves to the end of its chunk, so the next one starts exactly on the
    // second record.
    EXPECT_EQ(file.position(), bytes.size());
    ASSERT_EQ(next.loadChecked(file), kPenFileOk);
    EXPECT_TRUE(next.equals(b));
}

struct PenSetTest : PenFileTest {
    // Without a name argument the tip's name stays empty, which the numbering test relies on.
    static std::unique_ptr<PenShapeObj> tip(std::int32_t index, const char *name = nullptr) {
        auto t = std::make_unique<PenShapeObj>(getDefaultPenShape(index, nullptr));
        if (name)
            t->setName(name);
        return t;
    }
};

TEST_F(PenSetTest, SetRoundTrip) {
    PenShapeList list;
    for (std::int32_t i = 0; i < 7; ++i) {
        std::string name;
        getDefaultPenShape(i, &name);
        ASSERT_EQ(list.insertNew(i, *getDefaultPenShape(i, nullptr), name.c_str()), i);
    }
    // Half-width kana take one byte each in CP932. They must return as they were and not as their
    // full-width forms.
    auto image = tip(2, "ｺﾝﾄﾗｽﾄ");
    ASSERT_TRUE(image->image.create(3, 9, true));
    image->image.fillAll(17);
    ASSERT_TRUE(image->makeImageTip());
    list.append(std::move(image));
    list.currentIndex = 5;
    ASSERT_EQ(list.savePack(file), kPenFileOk);
    EXPECT_EQ(bytes().substr(0, 4), "PSPK");

    file.seekToBegin();
    PenShapeList back;
    std::int32_t read = 0;
    ASSERT_EQ(back.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(read, 8);
    ASSERT_EQ(back.count(), 8);
    EXPECT_EQ(back.currentIndex, 5);
    for (std::int32_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(back.at(i)->equals(*list.at(i))) << i;
        EXPECT_EQ(back.at(i)->name, list.at(i)->name) << i;
    }
}

TEST_F(PenSetTest, HeaderChecks) {
    PenShapeList list;
    list.append(tip(0));
    ASSERT_EQ(list.savePack(file), kPenFileOk);
    const std::string good = bytes();
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::int32_t code;
    };
    for (const Case c : {Case{0, 0x4B505358, kPenFileBadTag}, Case{4, 33, kPenFileBadChunkSize},
                         Case{8, 31, kPenFileBadBodySize}, Case{10, 1, kPenFileBadVersion}}) {
        std::string b = good;
        // Tag and chunk size are 32-bit fields, while body size and version are 16-bit neighbours.
        // A 32-bit write at offset 8 would change the version too and blur which check failed.
        if (c.offset == 0 || c.offset == 4)
            putU32(at(b, c.offset), c.value);
        else
            putU16(at(b, c.offset), static_cast<std::uint16_t>(c.value));
        setBytes(b);
        PenShapeList back;
        std::int32_t read = 0;
        EXPECT_EQ(back.loadPack(file, read), c.code) << c.offset;
        EXPECT_EQ(back.count(), 0);
    }
    // One byte short of the 40-byte header.
    setBytes(good.substr(0, 39));
    PenShapeList back;
    std::int32_t read = 0;
    EXPECT_EQ(back.loadPack(file, read), kPenFileShortHeader);
}

TEST_F(PenSetTest, EmptyAndUnreadableSets) {
    PenShapeList list;
    EXPECT_EQ(list.savePack(file), kPenFileNothing);
    EXPECT_EQ(bytes().size(), 0u);

    std::string header(40, '\0');
    std::memcpy(header.data(), "PSPK", 4);
    putU32(at(header, 4), 32);
    putU16(at(header, 8), 32);
    setBytes(header);
    std::int32_t read = 0;
    // A set that announces no tips is a valid file, unlike the attempt to save an empty list,
    // which writes nothing and returns its own code.
    EXPECT_EQ(list.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(read, 0);

    list.append(tip(1, "kept"));
    putU16(at(header, 16), 3);
    std::string junk(72, 'j');
    std::memcpy(junk.data(), "PSHQ", 4);
    // Only the tag is wrong. The size of 64 matches the 72-byte record, so all three can be
    // stepped over before the load reports that it found nothing.
    putU32(at(junk, 4), 64);
    setBytes(header + junk + junk + junk);
    EXPECT_EQ(list.loadPack(file, read), kPenFileNothing);
    EXPECT_EQ(read, 0);
    // A load that yields no tip leaves the list's earlier contents alone.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->name, "kept");
}

TEST_F(PenSetTest, InvalidTipsAreNotCounted) {
    PenShapeList list;
    list.append(tip(0));
    list.append(std::make_unique<PenShapeObj>()); // never set up: not written
    list.append(tip(5));
    ASSERT_EQ(list.savePack(file), kPenFileOk);
    // The number of tips is stored at offset 16 and counts only the two valid ones, so a reader
    // does not wait for a third.
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t *>(bytes().data()) + 16), 2);
    // A record after the set stays outside it.
    PenShapeObj after(getDefaultPenShape(6, nullptr));
    // This record lands directly behind the set. loadPack has to stop at the stored count, or it
    // would read three tips.
    ASSERT_EQ(after.save(file), kPenFileOk);
    file.seekToBegin();
    PenShapeList back;
    std::int32_t read = 0;
    ASSERT_EQ(back.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(read, 2);
    EXPECT_TRUE(back.at(1)->equals(*list.at(2)));
}

TEST_F(PenSetTest, UnnamedTipsAreNumberedAcrossLoads) {
    PenShapeList source;
    source.append(tip(0));
    source.append(tip(1, "named"));
    source.append(tip(2));
    ASSERT_EQ(source.savePack(file), kPenFileOk);
    PenShapeList list;
    std::int32_t read = 0;
    // Loading appends, so the second pass adds three more tips and the numbering goes on from the
    // list's earlier names: 1 and 2, then 3 and 4.
    for (int pass = 0; pass < 2; ++pass) {
        file.seekToBegin();
        ASSERT_EQ(list.loadPack(file, read), kPenFileOk);
    }
    ASSERT_EQ(list.count(), 6);
    const char *names[] = {"円形1", "named", "円形2", "円形3", "named", "円形4"};
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list.at(i)->name, names[i]) << i;

    // A header that asks for empty names to stay keeps them.
    std::string b = bytes();
    putU32(at(b, 12), 0x10000);
    setBytes(b);
    PenShapeList keep;
    ASSERT_EQ(keep.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(keep.at(0)->name, "");
}

TEST_F(PenSetTest, InsertMoveAndMenu) {
    PenShapeList list;
    for (std::int32_t i = 0; i < 5; ++i)
        ASSERT_EQ(list.append(tip(i, std::to_string(i).c_str())), i);
    // With five tips, index 5 would still append; 6 would leave a gap and is refused.
    EXPECT_EQ(list.insertAt(6, tip(0)), -1);
    EXPECT_EQ(list.insertAt(-1, tip(0)), -1);
    // The target is counted before the tip is taken out: "0" goes in front of "3", which is index
    // 2 once the old place has closed up.
    EXPECT_EQ(list.move(0, 3), 2);
    const char *order[] = {"1", "2", "0", "3", "4"};
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list.at(i)->name, order[i]);
    EXPECT_EQ(list.move(4, 0), 0);
    EXPECT_EQ(list.move(0, 99), 4); // to the end
    EXPECT_EQ(list.at(4)->name, "4");
    PenShapeObj invalid;
    EXPECT_EQ(list.insertCopy(0, &invalid, "x"), -1);
    EXPECT_EQ(list.insertCopy(5, list.at(0), "copy"), 5);
    EXPECT_TRUE(list.at(5)->equals(*list.at(0)));
    // An empty slot is accepted and takes an index. The menu shows it as "(---)".
    EXPECT_EQ(list.insertAt(6, nullptr), 6);

    MenuModel menu;
    ASSERT_TRUE(list.buildMenu(menu, 1));
    ASSERT_EQ(menu.items().size(), 7u);
    EXPECT_EQ(menu.items()[0].id, 1400);
    // The entry joins the tip's name and its size label. The first tip is now the one made from
    // built-in shape 1, with a radius of 15 pixels.
    EXPECT_EQ(menu.items()[0].text, "1 (15.0)");
    EXPECT_TRUE(menu.items()[1].checked);
    EXPECT_FALSE(menu.items()[0].checked);
    EXPECT_EQ(menu.items()[6].text, "(---)");
}

} // namespace
} // namespace morvane
