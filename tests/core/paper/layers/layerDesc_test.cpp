/*
 * Checks the stored forms of a layer's properties: the fixed-size description body with its
 * separate name data, the smaller attribute body, and the LayerInfo record filled from either. The
 * tests write a record to bytes, read it back and compare, and feed in short, unterminated or
 * out-of-range input to see it refused or cut off. sampleDesc supplies a valid description which
 * individual cases then change in one respect.
 */
#include "core/base/paperLimits.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace morvane {
namespace {

LayerDesc sampleDesc() {
    LayerDesc d;
    d.index = 3;
    d.colorBits = 8;
    d.alphaBits = 8;
    d.rect = {-10, 20, 300, 400};
    d.blendMode = 2;
    d.opacity = 200;
    d.depth = 1;
    d.flags = LayerDesc::kVisible | LayerDesc::kClipping | LayerDesc::kSingleColor;
    d.color = 0x00123456;
    d.name = "線画";
    return d;
}

TEST(LayerDescBody, RoundTripKeepsEveryFieldAndNeverTheNameSlot) {
    const LayerDesc d = sampleDesc();
    std::array<std::uint8_t, LayerDesc::kSize> body;
    // Filling with a non-zero pattern first makes untouched bytes visible: the name slot must be
    // written as zeros, not skipped.
    body.fill(0xCC);
    d.write(body.data());
    // Packed little-endian layout.
    EXPECT_EQ(body[0], 3);
    // -10 is 0xFFFFFFF6 in 32 bits, so the low byte F6 comes first and the high byte FF is at
    // offset 9. The flags follow the same order: bytes 05 and 02 at offsets 26 and 27 stand for
    // 0x0205.
    EXPECT_EQ(body[6], 0xF6); // x = -10
    EXPECT_EQ(body[9], 0xFF);
    EXPECT_EQ(body[22], 2);
    EXPECT_EQ(body[26], 0x05);
    EXPECT_EQ(body[27], 0x02);
    for (std::size_t i = 46; i < 54; ++i) {
        EXPECT_EQ(body[i], 0) << "name slot byte " << i;
    }
    // A stored pointer in the name slot is ignored; the name comes from the extra data.
    std::memset(body.data() + 46, 0x41, 8);
    const std::string extra = d.nameExtraData();
    LayerDesc back;
    ASSERT_TRUE(back.read(body.data(), body.size(),
                          reinterpret_cast<const std::uint8_t *>(extra.data()), extra.size()));
    EXPECT_EQ(back.rect, d.rect);
    EXPECT_EQ(back.flags, d.flags);
    EXPECT_EQ(back.color, d.color);
    EXPECT_EQ(back.depth, 1);
    EXPECT_EQ(back.name, "線画");
    LayerDesc noName;
    ASSERT_TRUE(noName.read(body.data(), body.size(), nullptr, 0));
    // The slot still holds the 0x41 bytes, so an empty name here shows that nothing was taken from
    // it.
    EXPECT_EQ(noName.name, "");
}

TEST(LayerDescBody, ShortBodyAndUnterminatedNameAreHandled) {
    std::array<std::uint8_t, LayerDesc::kSize> body{};
    LayerDesc d;
    EXPECT_FALSE(d.read(body.data(), LayerDesc::kSize - 1, nullptr, 0));
    // The name stops at the extra data's end even without a zero byte.
    const std::uint8_t extra[] = {'a', 'b', 'c'};
    // The length passed is 2 although the array has three letters: a read beyond the given length
    // would bring in the c.
    ASSERT_TRUE(d.read(body.data(), body.size(), extra, 2));
    EXPECT_EQ(d.name, "ab");
}

TEST(LayerDescBody, InsaneDescriptionsAreRefused) {
    const PaperLimits limits;
    struct Case {
        const char *what;
        void (*change)(LayerDesc &);
        bool sane;
    };
    // The first case proves that the unchanged sample is accepted, so each refusal comes from its
    // one change. The folder case empties the rectangle, whose zero width would get an ordinary
    // layer refused.
    const Case cases[] = {
        {"as recorded", [](LayerDesc &) {}, true},
        {"blend mode 24", [](LayerDesc &d) { d.blendMode = 24; }, false},
        {"zero width", [](LayerDesc &d) { d.rect.w = 0; }, false},
        {"wider than the largest paper", [](LayerDesc &d) { d.rect.w = 12001; }, false},
        {"negative height", [](LayerDesc &d) { d.rect.h = -5; }, false},
        {"far outside", [](LayerDesc &d) { d.rect.x = -2000000000; }, false},
        {"a folder ignores its canvas",
         [](LayerDesc &d) {
             d.flags |= LayerDesc::kFolder;
             d.rect = {};
         },
         true},
    };
    for (const Case &c : cases) {
        LayerDesc d = sampleDesc();
        c.change(d);
        EXPECT_EQ(d.isSane(limits), c.sane) << c.what;
    }
}

TEST(LayerInfoRecord, FromDescAndAttributeBody) {
    LayerInfo info;
    info.fromDesc(sampleDesc());
    EXPECT_EQ(info.attrs.visible, 1);
    EXPECT_EQ(info.attrs.clipping, 1);
    EXPECT_EQ(info.attrs.alphaProtect, 0);
    EXPECT_EQ(info.attrs.borderValue, 128);
    EXPECT_EQ(info.attrs.depth, 1);
    EXPECT_EQ(info.name, "線画");
    EXPECT_EQ(info.clipBaseIndex, -1);

    LayerAttrBody body;
    // The high bits have no named flag here; they are set to see whether they survive writing. The
    // border value of 77 is given without the flag that makes it count, so reading falls back to
    // 128.
    body.flags = 0xF0000000u | LayerAttrBody::kClipping;
    body.borderValue = 77;
    LayerInfo fromBody;
    fromBody.fromAttrBody(body);
    EXPECT_EQ(fromBody.attrs.borderValue, 128) << "no border value without flag bit 8";
    fromBody.attrs.visible = 1;
    fromBody.attrs.borderValue = 77;
    // Writes into the same body instead of a new one: known flags are set from the attributes, and
    // the high bits already there are kept. Clipping is still set because it was read from this
    // body earlier.
    fromBody.toAttrBody(body);
    EXPECT_EQ(body.flags, 0xF0000000u | LayerAttrBody::kVisible | LayerAttrBody::kClipping |
                              LayerAttrBody::kHasBorderValue);
    std::array<std::uint8_t, LayerAttrBody::kSize> bytes{};
    body.write(bytes.data());
    LayerAttrBody back;
    ASSERT_TRUE(back.read(bytes.data(), bytes.size()));
    LayerInfo again;
    again.fromAttrBody(back);
    EXPECT_EQ(again.attrs.borderValue, 77);
    EXPECT_FALSE(back.read(bytes.data(), LayerAttrBody::kSize - 1));
}

TEST(LayerInfoRecord, WritableChannelsAndComparisons) {
    LayerInfo info;
    info.init(0, 255, 0);
    info.type = 1;
    EXPECT_EQ(info.writableChannels(), 15);
    // The mask loses its alpha bit, 15 - 8 = 7. The protection stays on for the types below, yet
    // type 2 still reports 8: there, alpha is the one channel that can be written.
    info.attrs.alphaProtect = 1;
    EXPECT_EQ(info.writableChannels(), 7);
    info.type = 2;
    EXPECT_EQ(info.writableChannels(), 8);
    info.type = 3;
    EXPECT_EQ(info.writableChannels(), 0);

    LayerInfo other = info;
    // Two kinds of comparison: equals notices any of the changes tried here, while
    // differsInDisplay is for deciding whether the picture changes, so it passes over protection
    // but reacts to opacity.
    other.attrs.alphaProtect = 0;
    EXPECT_FALSE(info.equals(other));
    EXPECT_FALSE(info.differsInDisplay(other)) << "protection does not change the composite";
    other = info;
    other.attrs.opacity = 10;
    EXPECT_TRUE(info.differsInDisplay(other));
    other = info;
    other.name = "x";
    EXPECT_FALSE(info.equals(other));
}

} // namespace
} // namespace morvane
