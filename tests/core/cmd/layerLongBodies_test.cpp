// The long layer bodies and the transform body: the bytes the layer senders have always sent,
// a round trip at the bounds, and a refusal of another length.
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerTransformBody.h"

#include "bodyCodecTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Layer 3 with no second row; the rest as each sender wrote it.
Bytes frame(const Bytes &rest) {
    // Layer 3 goes low byte first, and 0xFFFF is what a sender writes when there is no second row.
    Bytes out = {3, 0, 0xFF, 0xFF};
    out.insert(out.end(), rest.begin(), rest.end());
    // The prefix takes 4 of the 20 bytes, so rest may hold at most 16; resize would cut a longer
    // one without a word. The resample case fills all 16, and the shorter ones get zeros up to the
    // end.
    out.resize(20, 0);
    return out;
}

// Each recorded row is written out by hand, so a change of field order, width or byte order shows
// even where encode and decode still agree with each other. For example, the offset -2 becomes FE
// FF FF FF, the members value 0x0105 becomes 5, 1, and the colour 0x00C02040 starts only after two
// zero bytes behind kind and option.
TEST(LayerLongBodies, EncodeToTheRecordedLayout) {
    struct Case {
        const char *name;
        Bytes encoded;
        Bytes recorded;
    } cases[] = {
        {"offset with its options", bytesOf(LayerOffsetBody{3, 0xFFFF, {-2, 5}, {1, 2, 1}}),
         frame({0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 1, 2, 1})},
        {"place: depth and members", bytesOf(LayerPlaceBody{3, 0xFFFF, 2, 0x0105}),
         frame({2, 0, 5, 1})},
        {"resample: size and paper size", bytesOf(LayerResampleBody{3, 0xFFFF, {36, 30}, {48, 40}}),
         frame({36, 0, 0, 0, 30, 0, 0, 0, 48, 0, 0, 0, 40, 0, 0, 0})},
        {"value: 30 degrees as float bits", bytesOf(LayerValueBody{3, 0xFFFF, 0x41F00000}),
         frame({0, 0, 0xF0, 0x41})},
        {"kind, option and colour", bytesOf(LayerKindBody{3, 0xFFFF, 2, 1, 0x00C02040}),
         frame({2, 1, 0, 0, 0x40, 0x20, 0xC0, 0})},
    };
    for (const Case &c : cases) {
        // Adds the case name to a failure, since the comparison alone would print two unnamed byte
        // lists.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, c.recorded);
    }
}

TEST(LayerLongBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    // The smallest and largest values stand side by side and change places in the next call, so a
    // decode that mixed up the two halves of the offset or lost a sign could not pass both.
    expectRoundTrip(LayerOffsetBody{0, 0, {INT32_MIN, INT32_MAX}, {0, 0, 0}});
    expectRoundTrip(
        LayerOffsetBody{UINT16_MAX, UINT16_MAX, {INT32_MAX, INT32_MIN}, {255, 255, 255}});
    expectRoundTrip(LayerPlaceBody{UINT16_MAX, 0, UINT16_MAX, UINT16_MAX});
    expectRoundTrip(LayerResampleBody{0, UINT16_MAX, {INT32_MAX, INT32_MIN}, {INT32_MIN, 0}});
    expectRoundTrip(LayerValueBody{UINT16_MAX, UINT16_MAX, UINT32_MAX});
    expectRoundTrip(LayerKindBody{0, UINT16_MAX, 255, 255, UINT32_MAX});
    // An empty body and one byte to either side of 20: decode must refuse by length, neither
    // reading past a short body nor ignoring a surplus byte.
    for (std::size_t size : {0, 19, 21}) {
        const Bytes body(size, 0);
        EXPECT_FALSE(LayerOffsetBody::decode(body)) << size;
        EXPECT_FALSE(LayerPlaceBody::decode(body)) << size;
        EXPECT_FALSE(LayerResampleBody::decode(body)) << size;
        EXPECT_FALSE(LayerValueBody::decode(body)) << size;
        EXPECT_FALSE(LayerKindBody::decode(body)) << size;
    }
}

// A valid matrix-form body from which the tests below start, each changing what it needs. Mask and
// corners keep their defaults: the mask encodes as 0xFFFF, and without corners the body takes the
// matrix form. The point coordinates all differ, and the last is negative, so a wrong order or a
// lost sign shows in the bytes.
LayerTransformBody flip() {
    LayerTransformBody body;
    body.layer = 1;
    body.margin = 2;
    body.interpolation = 1;
    body.rect = {0, 0, 48, 40};
    body.points = {Point{1, 2}, Point{3, 4}, Point{5, 6}, Point{7, -1}};
    body.matrix = {-1, 0, 48, 0, 1, 0};
    body.options = {0, 1};
    return body;
}

// Both forms share a head of 58 bytes: 2 each for layer, mask and margin, 4 for interpolation, 16
// for the rectangle and 32 for the points. Six matrix doubles then end at 58 + 48 = 106, eight
// corner doubles at 58 + 64 = 122. The two option bytes follow, and 14 more bytes bring the totals
// to 122 and 138.
TEST(LayerTransformBody, EncodesBothFormsAtTheirLengths) {
    const Bytes matrix = flip().encode();
    // Has to stop the test on failure, because the iterator ranges and indexes below reach into
    // the body without a check of their own.
    ASSERT_EQ(matrix.size(), 122u);
    // Layer, no mask, margin, interpolation, the rectangle, the four points.
    const Bytes head = {1, 0, 0xFF, 0xFF, 2, 0, 1, 0,  0, 0,    0,    0,    0,   0, 0,
                        0, 0, 0,    48,   0, 0, 0, 40, 0, 0,    0,    1,    0,   0, 0,
                        2, 0, 0,    0,    3, 0, 0, 0,  4, 0,    0,    0,    5,   0, 0,
                        0, 6, 0,    0,    0, 7, 0, 0,  0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(matrix.begin(), matrix.begin() + 58), head);
    // -1.0 as a little-endian double, then the option bytes after the six values.
    EXPECT_EQ(Bytes(matrix.begin() + 58, matrix.begin() + 66),
              (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0xBF}));
    EXPECT_EQ(matrix[106], 0);
    EXPECT_EQ(matrix[107], 1);

    LayerTransformBody warp = flip();
    // The corner form has no room for the six matrix values, so they could not come back from
    // decode; clearing them lets the round trip below compare equal.
    warp.matrix = {};
    warp.corners = std::array<double, 8>{2, 1, 44, 5, 40, 38, 6, 34};
    const Bytes corners = warp.encode();
    ASSERT_EQ(corners.size(), 138u);
    // The last of the eight corner values starts at 58 + 7 * 8 = 114, and the option bytes follow
    // at 122 and 123.
    EXPECT_EQ(Bytes(corners.begin() + 114, corners.begin() + 122),
              (Bytes{0, 0, 0, 0, 0, 0, 0x41, 0x40})); // 34.0
    EXPECT_EQ(corners[123], 1);

    for (const LayerTransformBody &body : {flip(), warp}) {
        const auto decoded = LayerTransformBody::decode(body.encode());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
    // One byte less and one more than each of the two lengths, and an empty body. Length is what
    // tells the forms apart, so nothing near 122 or 138 may be taken for either.
    for (std::size_t size : {0, 121, 123, 137, 139})
        EXPECT_FALSE(LayerTransformBody::decode(Bytes(size, 0))) << size;
}

// The fields the paper reads come out checked, the same from either form.
TEST(LayerTransformBody, ParamsTakeTheCheckedFields) {
    for (bool warp : {false, true}) {
        SCOPED_TRACE(warp);
        LayerTransformBody body = flip();
        body.layer = 0x1234;
        body.rect = {-5, 6, 70, 80};
        body.interpolation = 2;
        body.options = {1, 7};
        // Corners that are all zero still select the corner form: what counts is that they are
        // present, not their values.
        if (warp)
            body.corners = std::array<double, 8>{};
        const std::optional<TransformParams> p = body.params();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->row, 0x1234);
        EXPECT_EQ(p->maskIndex, -1);
        EXPECT_EQ(p->margin, 2);
        EXPECT_EQ(p->interpolation, 2u);
        EXPECT_EQ(p->srcRect, (Box{-5, 6, 70, 80}));
        EXPECT_EQ(p->matrixForm, !warp);
        EXPECT_EQ(p->keepRest, 1);
        // The second option byte went in as 7 and comes out as 1, whereas the first is strict: the
        // next test has a 2 there refused.
        EXPECT_EQ(p->blendKind, 1) << "values above 1 count as 1";
    }
}

// Every case spoils one field of a body that is otherwise accepted, and params must answer with an
// empty optional instead of clamping the value.
TEST(LayerTransformBody, ParamsRefuseHostileFields) {
    struct Case {
        const char *what;
        void (*change)(LayerTransformBody &);
    } cases[] = {
        {"mask below -1", [](LayerTransformBody &b) { b.mask = 0xFFFE; }},
        {"interpolation 0", [](LayerTransformBody &b) { b.interpolation = 0; }},
        {"interpolation 3", [](LayerTransformBody &b) { b.interpolation = 3; }},
        {"interpolation flags", [](LayerTransformBody &b) { b.interpolation = 0x80000002u; }},
        {"margin", [](LayerTransformBody &b) { b.margin = 257; }},
        {"keep-rest 2", [](LayerTransformBody &b) { b.options[0] = 2; }},
        {"no width",
         [](LayerTransformBody &b) {
             b.rect = {0, 0, 0, 10};
         }},
        {"negative height",
         [](LayerTransformBody &b) {
             b.rect = {0, 0, 10, -1};
         }},
        {"far left",
         [](LayerTransformBody &b) {
             b.rect = {-40000, 0, 10, 10};
         }},
        {"past the corner range",
         [](LayerTransformBody &b) {
             // Origin and width are each modest, but the right edge lands at 32000 + 1000 = 33000,
             // so the sum has to be tested and not just the two fields.
             b.rect = {32000, 0, 1000, 10};
         }},
        {"overflowing",
         [](LayerTransformBody &b) {
             // Added in 32 bits, 0x7FFFFFF0 twice wraps to -32, which would slip under an upper
             // limit; the check has to hold for the true sum.
             b.rect = {0x7FFFFFF0, 0, 0x7FFFFFF0, 10};
         }},
        {"matrix not a number",
         [](LayerTransformBody &b) { b.matrix[2] = std::numeric_limits<double>::quiet_NaN(); }},
        {"matrix infinite",
         [](LayerTransformBody &b) { b.matrix[4] = -std::numeric_limits<double>::infinity(); }},
    };
    for (const Case &c : cases) {
        LayerTransformBody body = flip();
        // The previous test shows 2 being accepted, so the refusal comes from the change applied
        // next. The order matters, as the interpolation cases overwrite this value.
        body.interpolation = 2;
        c.change(body);
        EXPECT_FALSE(body.params()) << c.what;
    }
}

} // namespace
} // namespace morvane
