// The selection bodies: each encodes to the bytes the desktop has always sent, decodes back to
// itself at the bounds of its fields, and refuses a body of another length.
#include "core/cmd/selectionBodies.h"

#include "bodyCodecTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Layer 1, mask 2, combine mode 3 (add), the flag byte 1.
constexpr SelectionParams kHead{1, 2, 3, 1};

// The bytes are those the senders and tools wrote field by field before the bodies had types.
TEST(SelectionBodies, EncodeToTheRecordedLayout) {
    // Each row's bodies are encoded while the table is being built, so the loop below only
    // compares finished vectors. Fields wider than a byte stand low byte first: 0x0102 is recorded
    // as 2, 1 and 0xFFFE as 0xFE, 0xFF.
    struct Case {
        const char *name;
        Bytes encoded;
        // Includes the zero bytes that no field fills. The offset body uses 6 bytes for the head
        // and 8 for its two i32 values, then four zeros bring it to 18; the rename body is a
        // 16-bit 5 followed by twenty zeros, 22 in all.
        Bytes recorded;
    } cases[] = {
        {"head alone", bytesOf(SelectionBody{kHead}), {1, 0, 2, 0, 3, 1}},
        {"two slots and the grow flag",
         bytesOf(MaskPairBody{kHead, 0x0102, 0xFFFE, 1}),
         {1, 0, 2, 0, 3, 1, 2, 1, 0xFE, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"offset as i32 pair",
         bytesOf(SelectionOffsetBody{kHead, {-1, 2}}),
         {1, 0, 2, 0, 3, 1, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"rename: the mask alone", bytesOf(MaskRenameBody{5}), {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"shape corners",
         bytesOf(SelectionShapeBody{kHead, {0x20000, 0x30000}, {0x90000, -0x10000}}),
         {1, 0, 2, 0, 3, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0xFF}},
        {"polygon count", bytesOf(SelectionPolygonBody{kHead, 7}), {1, 0, 2, 0, 3, 1, 7, 0, 0, 0}},
        {"seed search",
         bytesOf(SelectionSeedBody{kHead, 1, 10, 2, 0xFFFF, {0x1E0000, 0x140000}}),
         {1,    0, 2, 0,    3, 1, 1, 0,    10, 0, 2, 0, 0xFF,
          0xFF, 0, 0, 0x1E, 0, 0, 0, 0x14, 0,  0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, c.recorded);
    }
}

TEST(SelectionBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    const SelectionParams low{0, 0, 0, 0};
    const SelectionParams high{UINT16_MAX, UINT16_MAX, UINT8_MAX, UINT8_MAX};
    for (const SelectionParams &head : {low, high}) {
        SCOPED_TRACE(head.layerIndex);
        expectRoundTrip(SelectionBody{head});
        expectRoundTrip(MaskPairBody{head, UINT16_MAX, 0, UINT8_MAX});
        expectRoundTrip(SelectionOffsetBody{head, {INT32_MIN, INT32_MAX}});
        // This body has no head, so its bounds come from the head's mask index: 0 on the first
        // pass, 65535 on the second.
        expectRoundTrip(MaskRenameBody{head.maskIndex});
        expectRoundTrip(SelectionShapeBody{head, {INT32_MAX, INT32_MIN}, {-1, 0}});
        expectRoundTrip(SelectionPolygonBody{head, UINT32_MAX});
        expectRoundTrip(
            SelectionSeedBody{head, UINT16_MAX, 0, UINT8_MAX, UINT16_MAX, {INT32_MIN, INT32_MAX}});
    }
}

TEST(SelectionBodies, DecodeRefusesAnotherLength) {
    // 5 and 7 lie either side of the head's six bytes, 17 and 19 either side of 18; 10, 18, 22 and
    // 26 are lengths that at least one body accepts.
    for (std::size_t size : {0, 5, 7, 10, 17, 18, 19, 22, 26}) {
        SCOPED_TRACE(size);
        // Parentheses ask for size zero bytes; braces would mean a list of two elements.
        const Bytes body(size, 0);
        EXPECT_EQ(SelectionBody::decode(body).has_value(), size == SelectionBody::kSize);
        EXPECT_EQ(MaskPairBody::decode(body).has_value(), size == MaskPairBody::kSize);
        // Length does not identify a body: 18 bytes decode as a mask pair or an offset, 22 as a
        // rename or a shape, so the caller must already know which type to decode.
        EXPECT_EQ(SelectionOffsetBody::decode(body).has_value(), size == 18);
        EXPECT_EQ(MaskRenameBody::decode(body).has_value(), size == 22);
        EXPECT_EQ(SelectionShapeBody::decode(body).has_value(), size == 22);
        EXPECT_EQ(SelectionPolygonBody::decode(body).has_value(), size == 10);
        EXPECT_EQ(SelectionSeedBody::decode(body).has_value(), size == 26);
    }
}

} // namespace
} // namespace morvane
