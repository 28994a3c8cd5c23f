#include "core/materials/materialStream.h"

#include "core/base/byteFields.h"
#include "core/materials/materialFixtures.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvane {
namespace {

std::uint8_t ramp(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>(x * 13 + y * 5);
}

class MaterialStreamTest : public test::ScratchFileTest {
protected:
    std::unique_ptr<PatternParams> readBack(std::int32_t &code, std::int8_t *owner = nullptr) {
        return MaterialStream::readItem(file_, code, owner);
    }
};

TEST_F(MaterialStreamTest, EveryKindRoundTripsWithCp932Names) {
    Channel grey;
    greyImage(grey, 9, 8, ramp);
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(grey, true));
    tex.setName("ｺﾝﾄﾗｽﾄ紙");
    tex.zoom = 250;
    tex.offsetX = -3;
    tex.offsetY = 4;
    tex.grayTile.brightness = -40;
    tex.grayTile.contrast = 25;
    ASSERT_TRUE(tex.setMirrored(true));
    tex.setInverted(true);
    tex.refresh();

    ToneItem tone;
    ToneParams tp;
    tp.shape = 8;
    tp.dpi = 600.0f;
    tp.lines = 65;
    tp.border = 7;
    tp.density = 33.0f;
    tp.angle = 15.0f;
    ASSERT_TRUE(tone.setTone(tp, nullptr, true));
    tone.setName("ﾄｰﾝ・網点");
    tone.zoom = 120;
    tone.grayTile.brightness = 11;

    Dib32 colour;
    colourImage(colour, 10, 9, [](std::int32_t x, std::int32_t y) {
        return 0x80000000u | static_cast<std::uint32_t>(x * 0x10203 + y * 0x302010);
    });
    PatternItem pat;
    ASSERT_TRUE(pat.assignImage(colour, true));
    pat.setName("模様ﾊﾟﾀｰﾝ");
    pat.replaceMode = PatternParams::kReplaceBackground;
    pat.anchor = 8;
    pat.anchorX = 2;
    pat.anchorY = 1;
    pat.replacementColour = 0x00112233;
    pat.offsetX = 9;

    ASSERT_EQ(MaterialStream::writeItem(file_, tex, 2), 0);
    ASSERT_EQ(MaterialStream::writeItem(file_, tone, -1), 0);
    ASSERT_EQ(MaterialStream::writeItem(file_, pat, 5), 0);
    const std::uint64_t end = file_.position();
    file_.seekToBegin();

    const PatternParams *originals[] = {&tex, &tone, &pat};
    const std::int8_t owners[] = {2, -1, 0}; // patterns always store 0
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::int32_t code = -1;
        std::int8_t owner = 99;
        auto item = readBack(code, &owner);
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind(), originals[i]->kind());
        EXPECT_TRUE(item->equals(*originals[i]));
        EXPECT_EQ(item->name, originals[i]->name);
        EXPECT_EQ(owner, owners[i]);
    }
    EXPECT_EQ(file_.position(), end);
    file_.seekToBegin();
    std::int32_t code;
    auto t = readBack(code);
    const auto &back = static_cast<const TextureItem &>(*t);
    EXPECT_TRUE(back.source.equals(tex.source));
    EXPECT_TRUE(back.isMirrored());
    EXPECT_EQ(back.checksum, tex.checksum);
}

TEST_F(MaterialStreamTest, BlockLayout) {
    Channel grey;
    greyImage(grey, 3, 2, ramp);
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(grey, false));
    ASSERT_EQ(MaterialStream::writeItem(file_, tex, 0), 0);
    std::string b = bytes();
    // 64 bytes, then the image object: 40-byte header, 6 bytes of rows, 2 of padding.
    ASSERT_EQ(b.size(), 64u + 40u + 8u);
    const auto *p = reinterpret_cast<const std::uint8_t *>(b.data());
    EXPECT_EQ(std::string(b, 0, 4), "TXTR");
    EXPECT_EQ(getU32(p + 4), 56u + 48u);
    EXPECT_EQ(getU16(p + 8), 28);
    EXPECT_EQ(p[10], 1);
    EXPECT_EQ(p[11], 0);
    EXPECT_EQ(p[12], 8);
    EXPECT_EQ(getU32(p + 14), 0x20u);
    EXPECT_EQ(getU16(p + 18), 100);
    for (std::size_t i = 28; i < 64; ++i)
        EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[64], 0); // raw image object
    EXPECT_EQ(p[65], 8); // bits per pixel
    EXPECT_EQ(getU32(p + 64 + 28), 8u);
    EXPECT_EQ(getU32(p + 64 + 32), 6u);

    // A 4-byte name takes a length of 8, the bytes and four zero bytes.
    setBytes("");
    tex.setName("abcd");
    ASSERT_EQ(MaterialStream::writeItem(file_, tex, 0), 0);
    b = bytes();
    p = reinterpret_cast<const std::uint8_t *>(b.data());
    EXPECT_EQ(getU32(p + 14), 0x30u);
    EXPECT_EQ(getU32(p + 64), 8u);
    EXPECT_EQ(std::string(b, 68, 8), std::string("abcd\0\0\0\0", 8));

    // A pattern with colour replacement: version 1 and a 24-byte CXCH record.
    setBytes("");
    Dib32 colour;
    colourImage(colour, 2, 2, [](std::int32_t, std::int32_t) { return 0xFF0000FFu; });
    PatternItem pat;
    ASSERT_TRUE(pat.assignImage(colour, false));
    pat.replaceMode = PatternParams::kReplaceBackground;
    pat.anchor = 8;
    ASSERT_EQ(MaterialStream::writeItem(file_, pat, 3), 0);
    b = bytes();
    p = reinterpret_cast<const std::uint8_t *>(b.data());
    EXPECT_EQ(p[11], 1);
    EXPECT_EQ(p[12], 32);
    EXPECT_EQ(p[13], 0);
    EXPECT_EQ(getU16(p + 30), 24);
    EXPECT_EQ(std::string(b, 64, 4), "CXCH");
    EXPECT_EQ(getU32(p + 68), 16u);
    EXPECT_EQ(p[72], 3);
    EXPECT_EQ(p[73], 8);
    EXPECT_EQ(getU32(p + 4), 56u + 24u + 40u + 16u);
}

TEST_F(MaterialStreamTest, ItemWithoutImageIsNotWritten) {
    file_.write("keep");
    TextureItem empty;
    EXPECT_EQ(MaterialStream::writeItem(file_, empty, 0), 3);
    EXPECT_EQ(bytes(), "keep");
    EXPECT_EQ(file_.position(), 4u);
}

TEST_F(MaterialStreamTest, ZoomIsClampedToTheItemsRange) {
    Channel grey;
    greyImage(grey, 16, 16, ramp);
    TextureItem tex;
    ASSERT_TRUE(tex.assignImage(grey, false));
    for (const auto &[stored, expected] : {std::pair{1000, 500}, std::pair{10, 50}}) {
        setBytes("");
        tex.zoom = stored;
        ASSERT_EQ(MaterialStream::writeItem(file_, tex, 0), 0);
        file_.seekToBegin();
        std::int32_t code;
        auto item = readBack(code);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->zoom, expected);
    }
}

// A valid texture block followed by a marker, so that each damaged variant can show where
// the reader stands afterwards.
class DamagedBlockTest : public MaterialStreamTest {
protected:
    void SetUp() override {
        MaterialStreamTest::SetUp();
        Channel grey;
        greyImage(grey, 4, 4, ramp);
        TextureItem tex;
        ASSERT_TRUE(tex.assignImage(grey, false));
        tex.setName("名前");
        ASSERT_EQ(MaterialStream::writeItem(file_, tex, 0), 0);
        good_ = bytes();
    }
    // Reads the damaged block and checks the code and that the reader stands after it.
    void expectRefused(const std::string &block, std::int32_t expected) {
        setBytes(block + "NEXT");
        std::int32_t code = 0;
        EXPECT_FALSE(readBack(code));
        EXPECT_EQ(code, expected);
        char next[4] = {};
        EXPECT_EQ(file_.read(next, 4), 4u);
        EXPECT_EQ(std::string(next, 4), "NEXT");
    }
    std::string patched(std::size_t at, std::uint32_t v, int width) {
        std::string b = good_;
        auto *p = reinterpret_cast<std::uint8_t *>(b.data());
        if (width == 1)
            p[at] = static_cast<std::uint8_t>(v);
        else if (width == 2)
            putU16(p + at, static_cast<std::uint16_t>(v));
        else
            putU32(p + at, v);
        return b;
    }

    std::string good_;
};

TEST_F(DamagedBlockTest, RefusesAndStepsOverTheBlock) {
    const std::uint32_t body = getU32(reinterpret_cast<const std::uint8_t *>(good_.data()) + 4);
    expectRefused(patched(11, 2, 1), 37);              // version 2
    expectRefused(patched(8, 27, 2), 36);              // common part of 27 bytes
    expectRefused(patched(10, 9, 1), 20);              // image with a kind other than 1..3
    expectRefused(patched(30, 0xFFFF, 2), 49);         // extension larger than the block
    expectRefused(patched(64, 0x7FFFFFF0u, 4), 49);    // name longer than the block
    expectRefused(patched(64 + 12 + 8, 20000, 4), 56); // image wider than any image
    expectRefused(patched(64 + 12 + 28, 4000, 4), 49); // image data beyond the block
    expectRefused(patched(64 + 12 + 1, 32, 1), 55);    // depth that does not fit the kind
    // A body size larger than its parts: the reader reports the left-over bytes.
    expectRefused(patched(4, body + 4, 4) + std::string(4, '\0'), 40);
}

TEST_F(DamagedBlockTest, ReportsWrongTagsAndShortFiles) {
    setBytes("TXTX" + good_.substr(4));
    std::int32_t code;
    EXPECT_FALSE(readBack(code));
    EXPECT_EQ(code, 32);

    setBytes(good_.substr(0, 40));
    EXPECT_FALSE(readBack(code));
    EXPECT_EQ(code, 13); // short head; the reader steps over by the head it could read

    // A body size smaller than the fixed part.
    setBytes(patched(4, 12, 4));
    EXPECT_FALSE(readBack(code));
    EXPECT_EQ(code, 33);
}

TEST_F(MaterialStreamTest, ForeignAndBadExtensionRecordsAreSkipped) {
    Dib32 colour;
    colourImage(colour, 2, 2, [](std::int32_t, std::int32_t) { return 0xFF010203u; });
    PatternItem pat;
    ASSERT_TRUE(pat.assignImage(colour, false));
    pat.replaceMode = PatternParams::kReplaceForeground;
    pat.anchor = 2;
    ASSERT_EQ(MaterialStream::writeItem(file_, pat, 0), 0);
    std::string b = bytes();
    auto *p = reinterpret_cast<std::uint8_t *>(b.data());
    putU32(p + 68, 12); // CXCH size field other than 16: not applied
    setBytes(b);
    std::int32_t code;
    auto item = readBack(code);
    ASSERT_TRUE(item) << code;
    EXPECT_EQ(item->replaceMode, 0);

    // An unknown record of the same length is skipped and the item still reads.
    std::memcpy(p + 64, "ABCD", 4);
    putU32(p + 68, 16);
    setBytes(b);
    item = readBack(code);
    ASSERT_TRUE(item) << code;
    EXPECT_EQ(item->replaceMode, 0);
}

} // namespace
} // namespace morvane
