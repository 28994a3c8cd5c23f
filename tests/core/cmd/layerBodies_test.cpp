// The shared layer bodies: each encodes to the bytes recordings already hold, decodes back to
// itself, and refuses a body that does not hold what it states.
#include "core/cmd/layerBodies.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

LayerTextureBody toneBody(std::int16_t layer, std::string name, std::uint32_t extraLength) {
    LayerTextureBody body;
    body.layer = layer;
    body.item.kind = 2;
    body.item.flags = MaterialRec::kHasImage;
    body.item.offsetX = -2;
    body.item.zoom = 100;
    body.item.serial = 0x01020304;
    body.name = std::move(name);
    body.extraLength = extraLength;
    return body;
}

LayerAttributesBody attributesBody(std::uint16_t layer, std::uint8_t blendMode,
                                   std::uint8_t opacity, std::uint16_t depth, std::uint32_t flags,
                                   std::uint8_t colorProtect, std::uint8_t borderValue) {
    LayerAttributesBody body;
    body.layer = layer;
    body.attrs.blendMode = blendMode;
    body.attrs.opacity = opacity;
    body.attrs.depth = depth;
    body.attrs.flags = flags;
    body.attrs.colorProtect = colorProtect;
    body.attrs.borderValue = borderValue;
    return body;
}

TEST(LayerBodies, EncodeToTheRecordedLayout) {
    const auto pair = LayerPairBody{3, 0xFFFF}.encode();
    EXPECT_EQ(Bytes(pair.begin(), pair.end()), (Bytes{3, 0, 0xFF, 0xFF}));

    // The layer at 0, blend mode, opacity, depth, flags, colour protection and border value at
    // 6..15, an empty name slot at 18 and zeros to 42; the name itself is not in the bytes.
    LayerAttributesBody attributes = attributesBody(0x0102, 5, 200, 0x0304, 0x105, 255, 7);
    attributes.attrs.name = "ignored";
    Bytes attributeBytes = {2, 1, 0, 0, 0, 0, 5, 200, 4, 3, 5, 1, 0, 0, 255, 7};
    attributeBytes.resize(42, 0);
    const auto encoded = attributes.encode();
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), attributeBytes);

    // The record at 2 (kind, flags, x, y, zoom, brightness, contrast, serial), the name
    // field's length at 20 in the record's reserved bytes, the extra length at 28, the name.
    const Bytes head = {
        0xFE, 0xFF, 2,    1,    0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 100, 0, 0, 0,
        0x04, 0x03, 0x02, 0x01, 8,    0,    0,    0,    0, 0, 0, 0, 28,  0, 0, 0,
    };
    Bytes named = head;
    named.insert(named.end(), {'a', 'b', 'c', 0, 0, 0, 0, 0});
    EXPECT_EQ(toneBody(-2, "abc", 28).encode(), named);
    // No name: a field of four zero bytes.
    Bytes unnamed = head;
    unnamed[20] = 4;
    unnamed.resize(36, 0);
    EXPECT_EQ(toneBody(-2, "", 28).encode(), unnamed);
    // A name of four bytes needs the NUL and padding: a field of 12.
    EXPECT_EQ(toneBody(0, "abcd", 0).encode().size(), 32u + 12u);
}

TEST(LayerBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    for (const LayerPairBody body : {LayerPairBody{0, 0}, LayerPairBody{UINT16_MAX, 1}}) {
        const auto decoded = LayerPairBody::decode(body.encode());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
    for (const LayerAttributesBody &body :
         {attributesBody(0, 0, 0, 0, 0, 0, 0),
          attributesBody(UINT16_MAX, UINT8_MAX, UINT8_MAX, UINT16_MAX, UINT32_MAX, UINT8_MAX,
                         UINT8_MAX)}) {
        const auto decoded = LayerAttributesBody::decode(body.encode());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
    LayerTextureBody longest = toneBody(INT16_MIN, std::string(503, 'x'), UINT32_MAX);
    longest.item.offsetY = INT32_MAX;
    longest.item.brightness = -128;
    for (const LayerTextureBody &body : {toneBody(INT16_MAX, "", 0), longest}) {
        const auto decoded = LayerTextureBody::decode(body.encode());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, body);
    }
    // One byte more and the field would reach 512: nothing to send.
    EXPECT_TRUE(toneBody(0, std::string(504, 'x'), 0).encode().empty());
}

TEST(LayerBodies, DecodeRefusesShortBodies) {
    EXPECT_FALSE(LayerPairBody::decode(Bytes(3, 0)));
    EXPECT_FALSE(LayerPairBody::decode(Bytes(5, 0)));
    // The attribute block alone, one byte short, one byte long.
    for (std::size_t size : {0, 26, 41, 43})
        EXPECT_FALSE(LayerAttributesBody::decode(Bytes(size, 0))) << size;
    EXPECT_FALSE(LayerTextureBody::decode(Bytes(31, 0)));
    // A head stating a name field longer than what follows it.
    Bytes body = toneBody(1, "abc", 4).encode();
    body[20] = 9;
    EXPECT_FALSE(LayerTextureBody::decode(body));
    body[20] = 8;
    ASSERT_TRUE(LayerTextureBody::decode(body));
    EXPECT_EQ(LayerTextureBody::decode(body)->name, "abc");
}

} // namespace
} // namespace morvane
