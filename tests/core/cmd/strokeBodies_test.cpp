// The stroke commands' bodies and points: each encodes to the bytes recordings already hold,
// decodes back to itself, and refuses a block of another length.
#include "core/cmd/strokeBodies.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a begin body field by field. Leaving out the seeds gives the 10-byte form; passing them,
// even as two zeros, gives the 18-byte one.
StrokeBeginBody withSetting(std::uint16_t layer, StrokeInterpSettings setting,
                            std::optional<StrokeSeeds> seeds = std::nullopt) {
    StrokeBeginBody body;
    body.layer = layer;
    body.setting = setting;
    body.seeds = seeds;
    return body;
}

TEST(StrokeBodies, EncodeToTheRecordedLayout) {
    // In 16.16 the x of 0x38000 is 3.5, stored low byte first as 00 80 03 00, and the y of
    // -0x10000 is -1, stored as 00 00 FF FF.
    const auto point = StrokePointExtra::encode({0x38000, -0x10000, 0x10000});
    struct Case {
        const char *name;
        Bytes encoded;
        // Oversized settings are cut without an error: 0x104 is recorded as 4, and 0x12345 as
        // 0x2345, in the bytes 45 23.
        Bytes recorded;
    } cases[] = {
        {"point: x, y, pressure in 16.16",
         {point.begin(), point.end()},
         {0x00, 0x80, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {"a further point keeps the setting: type 255",
         StrokeBeginBody::point(7).encode(),
         {7, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0}},
        {"begin: layer, four setting bytes, the fifth value as u16",
         withSetting(0x0102, {2, 1, 5, 3, 150}).encode(),
         {0x02, 0x01, 2, 1, 5, 3, 150, 0, 0, 0}},
        {"setting values keep their low bytes only",
         withSetting(1, {0x104, 0, 0, 0, 0x12345}).encode(),
         {1, 0, 4, 0, 0, 0, 0x45, 0x23, 0, 0}},
        {"textured begin: the two seeds at 10 and 14",
         withSetting(1, {}, StrokeSeeds{0x11223344, 0xA0B0C0D0}).encode(),
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, c.recorded);
    }
}

TEST(StrokeBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    // 255 for the first four settings and 65535 for the fifth are the largest values that survive
    // encoding, so anything above them could not compare equal after decoding.
    const StrokeBeginBody bodies[] = {
        withSetting(0, {}),
        StrokeBeginBody::point(UINT16_MAX),
        withSetting(UINT16_MAX, {255, 255, 255, 255, UINT16_MAX},
                    StrokeSeeds{UINT32_MAX, UINT32_MAX}),
        withSetting(3, {5, 2, 0, 1, 100}, StrokeSeeds{0, 0}),
    };
    for (const StrokeBeginBody &body : bodies) {
        const std::optional<StrokeBeginBody> decoded = StrokeBeginBody::decode(body.encode());
        // Has to end the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
    for (const StrokePoint p : {StrokePoint{INT32_MIN, INT32_MAX, 0}, StrokePoint{-1, 1, -1}}) {
        const auto decoded = StrokePointExtra::decode(StrokePointExtra::encode(p));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, p);
    }
}

TEST(StrokeBodies, DecodeRefusesAnotherLength) {
    // The two accepted lengths, 10 and 18, are left out and their neighbours on both sides are
    // tried.
    for (const std::size_t length : {0, 9, 11, 17, 19}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(StrokeBeginBody::decode(Bytes(length, 0)));
    }
    // The length alone decides whether there are seeds: both blocks are all zeros, yet 10 bytes
    // decode without them and 18 with them.
    EXPECT_FALSE(StrokeBeginBody::decode(Bytes(10, 0))->seeds);
    EXPECT_TRUE(StrokeBeginBody::decode(Bytes(18, 0))->seeds);
    EXPECT_FALSE(StrokePointExtra::decode(Bytes(11, 0)));
    // 24 bytes would hold two points and are still refused, so a run of points has to be split
    // into blocks of 12 before decoding.
    EXPECT_FALSE(StrokePointExtra::decode(Bytes(24, 0)));
}

} // namespace
} // namespace morvane
