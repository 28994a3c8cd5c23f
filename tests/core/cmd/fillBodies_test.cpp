// The fill bodies: each encodes to the bytes the desktop has always sent, decodes back to
// itself at the bounds of its fields, and refuses a body of another length.
#include "core/cmd/fillBodies.h"

#include "bodyCodecTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

FillParams head(std::uint16_t layer, std::uint16_t mask, std::uint16_t flags, std::uint32_t colour,
                std::uint32_t opacity) {
    FillParams p;
    p.layerIndex = layer;
    p.maskIndex = mask;
    p.flags = flags;
    p.colour = colour;
    p.opacity = opacity;
    return p;
}

// Layer 1, mask 0, hard-edged erase, the foreground colour, 80 %.
const Bytes kHead = {1, 0, 0, 0,    0x24, 0, 0x30, 0x20, 0x10, 0xFF, 0,
                     0, 0, 0, 0x20, 3,    0, 0,    0,    0,    0,    0};

Bytes withHead(const Bytes &rest) {
    Bytes out = kHead;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The bytes are those the senders and tools wrote field by field before the bodies had types.
TEST(FillBodies, EncodeToTheRecordedLayout) {
    const FillParams h =
        head(1, 0, FillParams::kShapeErase | FillParams::kCoverageTimesAlpha, 0xFF102030, 800);
    struct Case {
        const char *name;
        Bytes encoded;
        Bytes recorded;
    } cases[] = {
        {"head alone", bytesOf(FillBody{h}), kHead},
        {"box corners", bytesOf(FillShapeBody{h, {0x140000, 0x140000}, {0x3C0000, -1}}),
         withHead({0, 0, 0x14, 0, 0, 0, 0x14, 0, 0, 0, 0x3C, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"polygon count", bytesOf(FillPolygonBody{h, 3}), withHead({3, 0, 0, 0})},
        {"seed search", bytesOf(FillSeedBody{h, 1, 10, 2, 0xFFFF, {0x1E0000, 0x140000}}),
         withHead({1, 0, 10, 0, 2, 0, 0xFF, 0xFF, 0, 0, 0x1E, 0, 0, 0, 0x14, 0, 0, 0, 0, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, c.recorded);
    }
}

TEST(FillBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    for (const FillParams &h :
         {head(0, 0, 0, 0, 0), head(UINT16_MAX, UINT16_MAX, UINT16_MAX, UINT32_MAX, UINT32_MAX)}) {
        SCOPED_TRACE(h.layerIndex);
        expectRoundTrip(FillBody{h});
        expectRoundTrip(FillShapeBody{h, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}});
        expectRoundTrip(FillPolygonBody{h, UINT32_MAX});
        expectRoundTrip(
            FillSeedBody{h, UINT16_MAX, 0, UINT16_MAX, UINT16_MAX, {INT32_MIN, INT32_MAX}});
    }
}

TEST(FillBodies, DecodeRefusesAnotherLength) {
    for (std::size_t size : {0, 21, 22, 23, 26, 38, 41, 42, 43}) {
        SCOPED_TRACE(size);
        const Bytes body(size, 0);
        EXPECT_EQ(FillBody::decode(body).has_value(), size == 22);
        EXPECT_EQ(FillShapeBody::decode(body).has_value(), size == 38);
        EXPECT_EQ(FillPolygonBody::decode(body).has_value(), size == 26);
        EXPECT_EQ(FillSeedBody::decode(body).has_value(), size == 42);
    }
}

} // namespace
} // namespace morvane
