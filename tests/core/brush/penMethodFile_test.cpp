/*
 * Saves brushes and whole brush sets to a scratch file, then checks the bytes at fixed offsets,
 * reads them back, or patches single fields and expects a given result code. Data runs from a
 * built-in brush through save into the file, out through bytes() as a string, and back through
 * setBytes() into a fresh object. The file position is shared by saving and loading, so a load
 * after a save needs a seek to the start first. A record's first 8 bytes are its tag and chunk
 * size; the body starts at offset 8. Damage to a set's header refuses the set, while damage
 * further in costs just the records it touches.
 */
#include "core/base/byteFields.h"
#include "core/brush/penMethodSet.h"
#include "core/brush/penShapeFileCodes_p.h"
#include "core/materials/materialFixtures.h"
#include "support/recordingMessageSink.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

struct BrushFileTest : test::ScratchFileTest {
    File &file = file_;
    // Empties the file as well as seeking, so that bytes() afterwards holds just the next save and
    // the record offsets count from 0 again.
    void rewind() {
        file.setLength(0);
        file.seekToBegin();
    }
};

// Does no range check: the caller must leave room for the 2 or 4 bytes it reads or writes there.
// The pointer goes stale once the string is reassigned or resized.
std::uint8_t *at(std::string &b, std::size_t offset) {
    return reinterpret_cast<std::uint8_t *>(b.data()) + offset;
}

// The seed alone decides the picture, so equal seeds give equal textures and different seeds
// differ in their pixels.
std::unique_ptr<TextureItem> texture(std::uint8_t seed) {
    Channel img;
    // Large enough that the stored zoom of 100 lies inside the item's zoom range.
    greyImage(img, 64, 48, [seed](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint8_t>(seed ^ (x * 7 + y * 13));
    });
    auto tex = std::make_unique<TextureItem>();
    EXPECT_TRUE(tex->assignImage(img, true));
    return tex;
}

// The chunk size at offset 4 counts what follows the first 8 bytes and leaves out the tip's
// record. An unnamed brush thus has 80, and PSHP starts at 8 + 80 = 88.
TEST_F(BrushFileTest, BrushRecordLayout) {
    PenMethodObj b;
    ASSERT_TRUE(b.loadBuiltin(0));
    b.name.clear();
    b.params.hueJitter = 150;
    b.params.modeOptions[5] = -2;
    b.params.tipJitterOff = 1;
    ASSERT_EQ(b.save(file), kPenFileOk);
    std::string r = bytes();
    ASSERT_EQ(r.size(), 88u + 72u); // the header and the PSHP record of the tip
    EXPECT_EQ(r.substr(0, 4), "PMTD");
    EXPECT_EQ(getU32(at(r, 4)), 80u);
    EXPECT_EQ(getU16(at(r, 8)), 80u);
    EXPECT_EQ(r[10], 0);
    EXPECT_EQ(getU32(at(r, 12)), 4u);
    EXPECT_EQ(getU16(at(r, 24)), 1u); // pen flag
    EXPECT_EQ(r[28], 1);              // line precision
    // The option -2 is stored as a 16-bit two's complement number, hence 0xFFFE.
    EXPECT_EQ(getU16(at(r, 48)), 0xFFFEu);
    EXPECT_EQ(getU16(at(r, 56)), 0x1100u); // tip jitter off, minimum radius set
    // Without the cast, 150 would read as -106 where char is signed and the comparison would fail.
    EXPECT_EQ(static_cast<std::uint8_t>(r[58]), 150);
    EXPECT_EQ(r[64], 40);
    EXPECT_EQ(getU16(at(r, 70)), 3u);
    // Density, hardness and spacing of built-in brush 0, each stored as a 16-bit value without
    // scaling.
    EXPECT_EQ(getU16(at(r, 72)), 1000u);
    EXPECT_EQ(getU16(at(r, 76)), 140u);
    EXPECT_EQ(getU16(at(r, 78)), 50u);
    EXPECT_EQ(r.substr(88, 4), "PSHP");

    rewind();
    b.name = "筆"; // two CP932 bytes: L = 4
    ASSERT_EQ(b.save(file), kPenFileOk);
    r = bytes();
    // A name adds its 4-byte length and its own bytes: 80 + 4 + 4 = 88, which moves PSHP to 8 + 88
    // = 96.
    EXPECT_EQ(getU32(at(r, 4)), 88u);
    EXPECT_EQ(getU32(at(r, 88)), 4u);
    EXPECT_EQ(r.substr(96, 4), "PSHP");

    // A brush that was neither loaded nor assigned is not valid, and saveChecked reports that
    // there is nothing to write.
    PenMethodObj invalid;
    EXPECT_EQ(invalid.saveChecked(file), kPenFileNothing);
}

TEST_F(BrushFileTest, BrushRoundTripWithTexture) {
    PenMethodObj b;
    ASSERT_TRUE(b.loadBuiltin(13));
    b.name = "透明水彩テスト";
    b.params.alphaProtect = 1;
    b.params.colourProtect = 1;
    b.params.blendMode = 22;
    b.params.blendVariant = 2;
    b.params.switchB = 1;
    b.params.rotateWithStroke = 1;
    b.params.taperOut = 77;
    // The temporary texture dies at the end of this statement, so the brush must not hold on to
    // the pointer it is given.
    b.setTexture(true, texture(3).get(), 2);
    ASSERT_EQ(b.saveChecked(file), kPenFileOk);
    std::string r = bytes();
    // A texture raises the version byte from 0 to 1, and the size at offset 16 is no longer 0.
    EXPECT_EQ(r[10], 1);
    EXPECT_GT(getU32(at(r, 16)), 0u);
    file.seekToBegin();
    PenMethodObj back;
    ASSERT_EQ(back.loadChecked(file), kPenFileOk);
    // Loading has to end exactly behind the record, texture and tip included, because in a set the
    // next record is read from there.
    EXPECT_EQ(file.position(), r.size());
    EXPECT_TRUE(back.equals(b));
    // Name and texture switch are compared on their own because equals() leaves both out.
    EXPECT_EQ(back.name, b.name);
    EXPECT_EQ(back.textureOn, 1);
    EXPECT_EQ(back.textureMode, 2);
    EXPECT_TRUE(back.params == b.params);
}

TEST_F(BrushFileTest, DamagedBrushRecords) {
    PenMethodObj b;
    ASSERT_TRUE(b.loadBuiltin(2));
    ASSERT_EQ(b.save(file), kPenFileOk);
    const std::string good = bytes();
    // One overwritten field: width is the number of bytes replaced at offset, and code is the
    // result load must give.
    struct Case {
        const char *what;
        std::size_t offset;
        std::uint32_t value;
        int width;
        std::int32_t code;
    };
    // The undamaged chunk size is 88, for a 4-byte name. So 20 does not even cover the 80-byte
    // body, and 200 claims more than body and name fill. The name length lies just below the
    // signed 32-bit limit, where adding the 84 bytes before the name would overflow. A texture
    // size of 12 is refused because version 0 has no texture.
    const Case cases[] = {
        {"tag", 0, 'X', 1, kPenFileBadTag},
        {"body size 79", 8, 79, 2, kPenFileBadBodySize},
        {"version 2", 10, 2, 1, kPenFileBadVersion},
        {"texture without version", 16, 12, 4, kPenFileBadVersion},
        {"name longer than the record", 88, 0x7FFFFFF0, 4, kPenFileBadName},
        {"chunk below the body", 4, 20, 4, kPenFileSizeMismatch},
        {"chunk too long", 4, 200, 4, kPenFileSizeMismatch},
    };
    for (const Case &c : cases) {
        std::string d = good;
        if (c.width == 1)
            d[c.offset] = static_cast<char>(c.value);
        else if (c.width == 2)
            putU16(at(d, c.offset), static_cast<std::uint16_t>(c.value));
        else
            putU32(at(d, c.offset), c.value);
        // load follows without a seek, so setBytes has to leave the position at the start.
        setBytes(d);
        PenMethodObj back;
        EXPECT_EQ(back.load(file), c.code) << c.what;
        EXPECT_FALSE(back.valid) << c.what;
    }
    // 50 bytes end inside the 88-byte header, which has a code of its own.
    setBytes(good.substr(0, 50));
    PenMethodObj shortOne;
    EXPECT_EQ(shortOne.load(file), kPenFileShortHeader);
}

TEST_F(BrushFileTest, ValuesAreClampedAtLoad) {
    PenMethodObj b;
    ASSERT_TRUE(b.loadBuiltin(1));
    // Goes into the file with the tip, apart from the brush's own minimum radius. It is what load
    // falls back on below.
    b.tip.params.shape.minRadius = 450;
    ASSERT_EQ(b.save(file), kPenFileOk);
    std::string d = bytes();
    // As a signed byte 200 would be -56. The expected result is the upper limit 11, so the byte
    // has to be read as unsigned.
    d[26] = static_cast<char>(200); // kind
    d[29] = 30;                     // blend mode
    d[61] = static_cast<char>(250); // angle jitter
    // Clears the flag word, so load takes the minimum radius from the tip, 450 / 10 = 45, and
    // marks it as set.
    putU16(at(d, 56), 0);           // minimum radius not set
    // Zero density and spacing are raised to 1, while a hardness of 9000 is cut to 600.
    putU16(at(d, 72), 0);           // density
    putU16(at(d, 78), 0);           // spacing
    putU16(at(d, 76), 9000);        // hardness
    setBytes(d);
    PenMethodObj back;
    ASSERT_EQ(back.load(file), kPenFileOk);
    EXPECT_EQ(back.params.kind, 11);
    EXPECT_EQ(back.params.blendMode, 22);
    EXPECT_EQ(back.params.angleJitter, 100);
    EXPECT_EQ(back.params.density, 1);
    EXPECT_EQ(back.params.spacing, 1);
    EXPECT_EQ(back.params.hardness, 600);
    EXPECT_EQ(back.params.minRadius, 45);
    EXPECT_TRUE(back.params.minRadiusSet);
}

// The full default set with a texture, icons, slots and Japanese names.
void richSet(PenMethodSet &set) {
    // A failed ASSERT in here returns from this helper only; the calling test would go on with a
    // half-built set.
    ASSERT_EQ(set.buildDefaults(), 16);
    set.at(2)->current()->setTexture(true, texture(1).get(), 1);
    set.at(13)->current()->setTexture(true, texture(2).get(), 2);
    set.at(4)->name = "境界ペン集";
    Dib32 icon;
    colourImage(icon, 20, 10, [](std::int32_t x, std::int32_t y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 10 + y);
    });
    ASSERT_TRUE(set.at(4)->setIcon(icon, 32, 32));
    PenMethodObj second;
    ASSERT_TRUE(second.loadBuiltin(7));
    second.name = "消しゴム・大";
    second.tip.params.shape.radius = 5000;
    ASSERT_EQ(set.at(4)->insertCopy(&second), 1);
    set.at(4)->currentIndex = 1;
    // Does not last: setSlots below makes place 2 active, whose entry is 13, and brushIndex
    // follows it.
    set.brushIndex = 4;
    set.eraserIndex = 8;
    const std::int32_t slots[] = {4, 8, 13, 1, 0};
    set.setSlots(2, slots, 5);
}

TEST_F(BrushFileTest, SetRoundTrip) {
    PenMethodSet set;
    richSet(set);
    ASSERT_EQ(set.saveChecked(file), kPenFileOk);
    const std::string b = bytes();
    EXPECT_EQ(b.substr(0, 4), "PMPK");
    EXPECT_EQ(getU16(at(const_cast<std::string &>(b), 10)), 1u); // a texture is inside

    // Saving leaves the position at the end of the file, where loadPack would find no header.
    file.seekToBegin();
    PenMethodSet back;
    std::int32_t read = 0;
    ASSERT_EQ(back.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(read, 16);
    ASSERT_EQ(back.count(), 16);
    for (std::int32_t e = 0; e < 16; ++e) {
        ASSERT_EQ(back.at(e)->count(), set.at(e)->count()) << e;
        EXPECT_EQ(back.at(e)->name, set.at(e)->name);
        EXPECT_EQ(back.at(e)->currentIndex, set.at(e)->currentIndex);
        for (std::int32_t i = 0; i < set.at(e)->count(); ++i) {
            EXPECT_TRUE(back.at(e)->at(i)->equals(*set.at(e)->at(i))) << e << "/" << i;
            EXPECT_EQ(back.at(e)->at(i)->name, set.at(e)->at(i)->name);
        }
    }
    EXPECT_TRUE(back.at(2)->current()->texture);
    EXPECT_EQ(back.at(4)->storedIcon.width, 20);
    // richSet coloured this pixel 3 * 10 + 4 = 34, which is 0x22. The 20 x 10 icon is stored at
    // its own size.
    EXPECT_EQ(pixel32(back.at(4)->storedIcon, 3, 4), 0xFF000022u);
    EXPECT_EQ(back.at(4)->displayIcon.width, 32);
    EXPECT_EQ(back.brushIndex, 13); // the current slot's entry
    EXPECT_EQ(back.eraserIndex, 8);
    EXPECT_EQ(back.slotIndex, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.places[i].entry, set.places[i].entry);

    // Reading into a set that holds entries shifts the indices and keeps the old slots.
    file.seekToBegin();
    ASSERT_EQ(back.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(back.count(), 32);
    EXPECT_EQ(back.brushIndex, 16 + 13);
    EXPECT_EQ(back.eraserIndex, 16 + 8);
    // The place still says 4 and not 16 + 4 = 20: it points at the entry from the first load.
    EXPECT_EQ(back.places[0].entry, 4);
}

// When a brush has a saved copy, the set writes that copy. The edit to density 10 therefore stays
// in memory and the file keeps the built-in 1000.
TEST_F(BrushFileTest, SavedCopiesAreWrittenInsteadOfEditedBrushes) {
    PenMethodSet set;
    ASSERT_EQ(set.buildDefaults(), 16);
    PenMethodObj *pen = set.at(0)->current();
    ASSERT_TRUE(pen->makeSavedCopy());
    pen->params.density = 10;
    ASSERT_EQ(set.save(file), kPenFileOk);
    file.seekToBegin();
    PenMethodSet back;
    std::int32_t read = 0;
    ASSERT_EQ(back.readPack(file, read), kPenFileOk);
    EXPECT_EQ(back.at(0)->current()->params.density, 1000);
}

TEST_F(BrushFileTest, UnnamedBrushesAreNamedUnlessTheFileSaysNamed) {
    PenMethodSet set;
    for (int i = 0; i < 2; ++i) {
        PenMethodObj b;
        ASSERT_TRUE(b.loadBuiltin(2));
        b.name.clear();
        set.insertNew(set.count(), &b);
    }
    ASSERT_EQ(set.save(file), kPenFileOk);
    std::string b = bytes();
    file.seekToBegin();
    PenMethodSet back;
    std::int32_t read = 0;
    ASSERT_EQ(back.readPack(file, read), kPenFileOk);
    // The name comes from the mode plus a running number. Numbering goes on across entries, since
    // each of these brushes sits in an entry of its own.
    EXPECT_EQ(back.at(0)->current()->name, "水彩1");
    EXPECT_EQ(back.at(1)->current()->name, "水彩2");

    // Bit 16 of the word at offset 12 says the names are final, so empty ones stay empty. The
    // write replaces the whole word.
    putU32(at(b, 12), 1u << 16);
    setBytes(b);
    PenMethodSet named;
    ASSERT_EQ(named.readPack(file, read), kPenFileOk);
    EXPECT_EQ(named.at(0)->current()->name, "");
}

TEST_F(BrushFileTest, DamagedSetsSkipBadRecords) {
    PenMethodSet set;
    ASSERT_EQ(set.buildDefaults(), 16);
    ASSERT_EQ(set.save(file), kPenFileOk);
    const std::string good = bytes();

    // Header refusals.
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::int32_t code;
    };
    // The offset selects the width of the write below: one byte for the tag, 32 bits for the chunk
    // size, 16 bits for body size and version.
    for (const Case &c : {Case{0, 'Q', kPenFileBadTag}, Case{4, 69, kPenFileBadChunkSize},
                          Case{8, 67, kPenFileBadBodySize}, Case{10, 2, kPenFileBadVersion}}) {
        std::string d = good;
        if (c.offset == 0)
            d[0] = static_cast<char>(c.value);
        else if (c.offset == 4)
            putU32(at(d, 4), c.value);
        else
            putU16(at(d, c.offset), static_cast<std::uint16_t>(c.value));
        setBytes(d);
        PenMethodSet back;
        std::int32_t read = 0;
        EXPECT_EQ(back.loadPack(file, read), c.code);
        EXPECT_EQ(back.count(), 0);
    }

    // An entry count of 0 reads as success with nothing.
    std::string empty = good.substr(0, 76);
    // The first 76 bytes are the set's header, and the entry count is the 16-bit value at offset
    // 16.
    putU16(at(empty, 16), 0);
    setBytes(empty);
    PenMethodSet none;
    // Starts at -1 so that the 0 expected below proves that loadPack wrote it.
    std::int32_t read = -1;
    EXPECT_EQ(none.loadPack(file, read), kPenFileOk);
    EXPECT_EQ(read, 0);

    // A brush of the first entry with an unknown mode is dropped with a log line (and its
    // entry with it, as it held no other), the second entry, whose tag is broken, is skipped
    // with its brush, and the rest are read.
    std::string d = good;
    // Guards the fixed offset used next: the first brush record follows the 76-byte set header and
    // 40 bytes of its entry.
    ASSERT_EQ(d.substr(116, 4), "PMTD");
    d[116 + 27] = 9; // variant 9 of the first brush: no such mode
    // Searching from 77 skips the first entry's tag at 76 and so finds the second one.
    const std::size_t second = d.find("PMSL", 77);
    ASSERT_NE(second, std::string::npos);
    d[second] = 'X';
    setBytes(d);
    RecordingMessageSink sink;
    // Has to be in place before loadPack, or the message about the dropped brush would not reach
    // the sink.
    ThreadSinkScope scope(sink);
    PenMethodSet back;
    EXPECT_EQ(back.loadPack(file, read), kPenFileOk);
    // 16 entries less the two damaged ones. Modes 0 and 1 are gone, so the brush of mode 2 now
    // comes first.
    EXPECT_EQ(read, 14);
    EXPECT_EQ(back.at(0)->current()->name, "水彩");
    EXPECT_EQ(back.at(back.count() - 1)->current()->name, "色成分置換");
    bool logged = false;
    for (const std::string &t : sink.texts(RecordingMessageSink::Kind::Error))
        logged |= t.find("invalid mode") != std::string::npos;
    EXPECT_TRUE(logged);

    // A file cut in the middle keeps what was complete.
    setBytes(good.substr(0, good.size() / 2));
    PenMethodSet half;
    EXPECT_EQ(half.loadPack(file, read), kPenFileOk);
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 16);
}

// A set without entries and a set whose only entry holds no brush count as equally empty: the file
// stays at 0 bytes and gets no header.
TEST_F(BrushFileTest, EmptySetWritesNothing) {
    PenMethodSet set;
    EXPECT_EQ(set.saveChecked(file), kPenFileNothing);
    EXPECT_EQ(bytes().size(), 0u);
    set.insertAt(0, std::make_unique<PenMethodEntry>());
    EXPECT_EQ(set.saveChecked(file), kPenFileNothing);
    EXPECT_EQ(bytes().size(), 0u);
}

} // namespace
} // namespace morvane
