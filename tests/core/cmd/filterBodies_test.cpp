// The filter body and parameters, and the polygon point list: each encodes to the bytes
// recordings already hold, decodes back to itself, and refuses what does not fit.
#include "core/cmd/filterBodies.h"
#include "core/cmd/polygonPointsExtra.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The expected bytes are written out by hand because a round trip alone would still pass if encode
// and decode changed their layout together.
TEST(FilterBodies, EncodeToTheRecordedLayout) {
    const auto body = FilterBody{2, -1, {1, -1, 0x100, 2}, 1000, 12}.encode();
    // Layer, mask, the rectangle, the strength (1000) at 22, the extra length at 42.
    const Bytes recorded = {
        2, 0, 0xFF, 0xFF, 0, 0, 1,    0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1,
        0, 0, 2,    0,    0, 0, 0xE8, 0x03, 0, 0, 0,    0,    0,    0,    0, 0,
        0, 0, 0,    0,    0, 0, 0,    0,    0, 0, 12,   0,    0,    0,
    };
    EXPECT_EQ(Bytes(body.begin(), body.end()), recorded);
    // Values go out as four little-endian bytes each with no count in front, so 0x10000 becomes 0,
    // 0, 1, 0.
    EXPECT_EQ((FilterValuesExtra{{1, -2, 0x10000}}.encode()),
              (Bytes{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0}));
    // Points are x then y, eight bytes each, again without a count; decode has to be given it
    // separately.
    EXPECT_EQ((PolygonPointsExtra{{{1, 2}, {-1, 0x10000}, {0, 0}}}.encode()),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                     0, 0, 1, 0, 0, 0, 0, 0, 0,    0,    0,    0}));
}

TEST(FilterBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    // The layer is at its unsigned limit and the mask at its signed one, so a field read with the
    // wrong sign or width shows. An extra length of UINT32_MAX still decodes: the body alone does
    // not check it against the bytes that follow.
    for (const FilterBody &body :
         {FilterBody{},
          FilterBody{UINT16_MAX, INT16_MIN, {INT32_MIN, INT32_MAX, 0, -1}, 0, UINT32_MAX}}) {
        const auto decoded = FilterBody::decode(body.encode());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
    const FilterValuesExtra values{{INT32_MIN, 0, INT32_MAX}};
    EXPECT_EQ(FilterValuesExtra::decode(values.encode()), values);
    const PolygonPointsExtra polygon{{{INT32_MIN, INT32_MAX}, {0, -1}, {5, 5}}};
    EXPECT_EQ(PolygonPointsExtra::decode(polygon.encode(), 3), polygon);
}

TEST(FilterBodies, DecodeRefusesWhatDoesNotFit) {
    // A body is exactly 46 bytes; one less or one more is refused.
    EXPECT_FALSE(FilterBody::decode(Bytes(45, 0)));
    EXPECT_FALSE(FilterBody::decode(Bytes(47, 0)));
    // Bytes after the last whole value are not read.
    EXPECT_EQ(FilterValuesExtra::decode(Bytes(7, 0)).values.size(), 1u);
    // No bytes means no values, not a failure.
    EXPECT_TRUE(FilterValuesExtra::decode({}).values.empty());

    const Bytes three = PolygonPointsExtra{{{0, 0}, {1, 0}, {0, 1}}}.encode();
    EXPECT_FALSE(PolygonPointsExtra::decode(three, 4)) << "the count states more than came";
    // Sixteen bytes hold two points exactly, so the length fits and only the minimum can refuse
    // them.
    EXPECT_FALSE(PolygonPointsExtra::decode(Bytes(16, 0), 2)) << "fewer than three points";
    // Three points need 24 bytes; this is one short.
    EXPECT_FALSE(PolygonPointsExtra::decode(Bytes(23, 0), 3));
    EXPECT_FALSE(PolygonPointsExtra::decode({}, PolygonPointsExtra::kMaxPoints + 1));
    EXPECT_FALSE(PolygonPointsExtra::decode(three, -3));
}

TEST(FilterBodies, EveryFilterCodeAndOnlyThoseHaveWholeValuesOfParameters) {
    // The range runs one code past each end, so codes that are no filter are tried too.
    for (std::int32_t code = -1; code <= kFilterLastCode + 1; ++code) {
        const std::int32_t need = filterParamsLength(code);
        EXPECT_EQ(need >= 0, isFilterCode(code)) << code;
        // A negative length marks a code without a filter and counts as 0 here, since -1 % 4 is -1
        // and would fail.
        EXPECT_EQ(need < 0 ? 0 : need % 4, 0) << code;
    }
}

} // namespace
} // namespace morvane
