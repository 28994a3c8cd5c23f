// The text body and the font record: the bytes the text sender has always sent, a round trip
// at the bounds, and a refusal of another length.
#include "core/cmd/textBodies.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

TextImageBody textBody() {
    TextImageBody body;
    body.image.layerIndex = 1;
    body.image.maskIndex = 0xFFFF;
    body.image.bitsPerPixel = 8;
    body.image.place = {30, 4, 5, 3};
    body.image.colour = 0xFF2040E0;
    body.image.alpha = 255;
    body.image.mode = 3;
    body.position = {0x1E0000, 0x40000};
    body.pixelCount = 15;
    body.extraLength = 16;
    return body;
}

TEST(TextBodies, EncodeToTheRecordedLayout) {
    const auto encoded = textBody().encode();
    Bytes expected(74, 0);
    const Bytes head = {1, 0, 0xFF, 0xFF, 0, 8, 30,   0, 0, 0,    4,    0,    0,
                        0, 5, 0,    0,    0, 3, 0,    0, 0, 0xE0, 0x40, 0x20, 0xFF,
                        0, 0, 255,  0,    0, 0, 0x1E, 0, 0, 0,    4,    0,    3};
    std::copy(head.begin(), head.end(), expected.begin());
    expected[62] = 15; // the pixel count twice, then the padded extra length
    expected[66] = 15;
    expected[70] = 16;
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
}

// A LOGFONTA's fields at their places, the face cut to 31 bytes so that its zero fits, and the
// spacings after it.
TEST(TextBodies, FontRecordEncodesTheLogFontAndSpacings) {
    FontRecord font;
    font.font.height = -16;
    font.font.width = 0x0102;
    font.font.escapement = 3;
    font.font.orientation = 4;
    font.font.weight = LogFont::kBold;
    font.font.italic = 1;
    font.font.underline = 2;
    font.font.strikeOut = 3;
    font.font.charset = LogFont::kShiftJisCharset;
    font.font.outPrecision = 5;
    font.font.clipPrecision = 6;
    font.font.quality = 7;
    font.font.pitchAndFamily = LogFont::kVariableSwiss;
    font.font.face = std::string(40, 'x');
    font.charSpacing = 3;
    font.lineSpacing = 0x0107;
    const auto record = font.encode();
    Bytes expected = {0xF0, 0xFF, 0xFF, 0xFF, 2, 1, 0, 0, 3, 0,   0, 0, 4, 0,
                      0,    0,    0xBC, 2,    0, 0, 1, 2, 3, 128, 5, 6, 7, 0x22};
    expected.insert(expected.end(), 31, 'x');
    expected.resize(74, 0);
    expected[62] = 3;
    expected[64] = 7;
    expected[65] = 1;
    EXPECT_EQ(Bytes(record.begin(), record.end()), expected);
}

TEST(TextBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    TextImageBody high = textBody();
    high.image.layerIndex = UINT16_MAX;
    high.image.bitsPerPixel = UINT8_MAX;
    high.image.place = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN};
    high.image.colour = UINT32_MAX;
    high.position = {INT32_MAX, INT32_MIN};
    high.pixelCount = UINT32_MAX;
    high.extraLength = UINT32_MAX;
    for (const TextImageBody &body : {TextImageBody{}, textBody(), high}) {
        const auto decoded = TextImageBody::decode(body.encode());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
}

TEST(TextBodies, DecodeRefusesAnotherLength) {
    for (std::size_t size : {0, 73, 75})
        EXPECT_FALSE(TextImageBody::decode(Bytes(size, 0))) << size;
}

} // namespace
} // namespace morvane
