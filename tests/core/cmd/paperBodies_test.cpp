// The paper commands' bodies: each encodes to the bytes recordings and scripts already hold,
// decodes back to itself, and refuses a body of another length or form.
#include "core/cmd/paperBodies.h"

#include "bodyCodecTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each body beside the bytes a recording holds for it, written out by hand from the layout.
TEST(PaperBodies, EncodeToTheRecordedLayout) {
    struct Case {
        const char *name;
        Bytes encoded;
        // Multi-byte fields are little-endian and signed ones two's complement: 350 is 0x015E and
        // becomes 5E 01, a row of -1 becomes FF FF. Being typed out by hand, these bytes also
        // catch a mistake that encode and decode share, which a round trip would let through.
        Bytes recorded;
    } cases[] = {
        {"new paper keeps the size twice, the dpi and the keep flag",
         bytesOf(NewPaperBody{{0x1234, 300}, 350, true}),
         {0x34, 0x12, 0,    0, 0x2C, 0x01, 0, 0, 0x34, 0x12, 0, 0, 0x2C, 0x01, 0,
          0,    0x5E, 0x01, 0, 1,    0,    0, 0, 0,    0,    0, 0, 0,    0,    0,
          0,    0,    0,    0, 0,    0,    0, 0, 0,    0,    0, 0, 0,    0}},
        {"paper colour at byte 2",
         bytesOf(PaperColourBody{0x00A1B2C3}),
         {0, 0, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"resolution at byte 0",
         bytesOf(PaperResolutionBody{600}),
         {0x58, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"crop all keeps the current row at 2",
         bytesOf(CropAllBody{-1}),
         {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"colour to layer is all zero", bytesOf(ColourToLayerBody{}), Bytes(14, 0)},
        {"layer to selection: mode, row, mask",
         bytesOf(LayerToSelectionBody{3, 7, 2}),
         {3, 0, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"selection to layer: row, mask, blend, opacity, colour",
         bytesOf(SelectionToLayerBody{5, 0, 9, 128, 0x00102030}),
         {0, 0, 5, 0, 0, 0, 9, 128, 0, 0, 0x30, 0x20, 0x10, 0}},
        {"trim: flag, negative origin, size",
         bytesOf(PaperGeometryBody{1, {-3, -4}, {150, 20}}),
         {1, 0,  0xFD, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 150, 0, 0,
          0, 20, 0,    0,    0,    0,    0,    0,    0,    0,    0,   0, 0}},
        {"visibility: row, value, count, padded length",
         bytesOf(VisibilityBody{2, 1, 5, 8}),
         {2, 0, 1, 0, 0, 0, 5, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // EXPECT instead of ASSERT lets the later rows run after a mismatch, and the trace tells which
    // row failed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, c.recorded);
    }
}

// Only the codec is judged here, not whether a value makes sense as a paper: a height of INT32_MIN
// must survive like any other. Field limits show a value cut to fewer bytes or read back with the
// wrong sign.
TEST(PaperBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    expectRoundTrip(NewPaperBody{{1, 1}, 0, false});
    expectRoundTrip(NewPaperBody{{INT32_MAX, INT32_MIN}, UINT16_MAX, true});
    expectRoundTrip(PaperColourBody{0xFFFFFFFF});
    expectRoundTrip(PaperResolutionBody{UINT16_MAX});
    expectRoundTrip(CropAllBody{INT16_MIN});
    expectRoundTrip(CropAllBody{INT16_MAX});
    expectRoundTrip(ColourToLayerBody{});
    // A mask of -1 has to come back as -1, not as 65535, though both have the same two bytes.
    expectRoundTrip(LayerToSelectionBody{UINT16_MAX, INT16_MIN, -1});
    expectRoundTrip(SelectionToLayerBody{INT16_MAX, INT16_MIN, 255, 0, 0xFFFFFFFF});
    expectRoundTrip(PaperGeometryBody{8, {INT32_MIN, INT32_MAX}, {INT32_MAX, 0}});
    expectRoundTrip(VisibilityBody{UINT16_MAX, UINT16_MAX, UINT16_MAX, UINT16_MAX});
}

TEST(PaperBodies, DecodeRefusesAnotherLengthOrForm) {
    // The bytes are all zero, so in the checks that use these the length alone decides.
    const Bytes fourteen(14, 0);
    const Bytes fifteen(15, 0);
    const Bytes empty;
    EXPECT_TRUE(PaperColourBody::decode(fourteen));
    EXPECT_FALSE(PaperColourBody::decode(fifteen));
    EXPECT_FALSE(PaperResolutionBody::decode(empty));
    EXPECT_FALSE(SelectionToLayerBody::decode(Bytes(13, 0)));
    EXPECT_FALSE(PaperGeometryBody::decode(fourteen));
    EXPECT_FALSE(VisibilityBody::decode(Bytes(26, 0)));
    // A new paper whose form byte says an image follows is the bitmap command's body.
    auto withImage = NewPaperBody{{4, 4}, 72, false}.encode();
    // Byte 18 comes right after the dpi at 16 and 17 and is 0 in an encoded new paper. Changing it
    // keeps the length at 44, so the refusal can only come from the form value.
    withImage[18] = 1;
    EXPECT_FALSE(NewPaperBody::decode(withImage));
    // The form byte is 0 here, so it is the length, one short of 44, that fails.
    EXPECT_FALSE(NewPaperBody::decode(Bytes(43, 0)));
}

} // namespace
} // namespace morvane
