// The image-carrying command body: its three layouts, the values taken from the bitmap header
// and the images it refuses to describe.
#include "core/cmd/imageBody.h"

#include "core/base/bmp.h"
#include "core/base/byteFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace morvane {
namespace {

// An info header with a colour table of `entries` entries behind it.
std::vector<std::uint8_t> infoHeader(std::int32_t w, std::int32_t h, std::uint16_t bits,
                                     std::uint32_t used, std::int32_t pelsPerMeter = 2835,
                                     std::uint32_t compression = 0, std::size_t entries = 256) {
    // By default 256 entries follow the 40 header bytes, 1064 bytes in all, often more than the
    // packet may take. A packet that copied everything would fail the length checks.
    std::vector<std::uint8_t> info(40 + 4 * entries, 0);
    putU32(&info[0], 40);
    putI32(&info[4], w);
    putI32(&info[8], h);
    putU16(&info[12], 1);
    putU16(&info[14], bits);
    putU32(&info[16], compression);
    putU32(&info[20], 12345); // a size field that must not be trusted
    putI32(&info[24], pelsPerMeter);
    putU32(&info[32], used);
    // Each entry carries its index in its first byte, so a table that is shifted or cut shows up
    // when the bytes are compared.
    for (std::size_t i = 0; i < entries; ++i)
        info[40 + 4 * i] = static_cast<std::uint8_t>(i);
    return info;
}

TEST(DibPacket, ColourTableAndRowsFollowTheHeaderNotItsCountFields) {
    struct Case {
        const char *name;
        std::uint16_t bits;
        std::uint32_t used;
        std::uint32_t compression;
        std::int32_t colours;
        std::uint32_t rows; // 5 x 3 image
    } cases[] = {
        {"8-bit with no count carries 256 entries", 8, 0, 0, 256, 8 * 3},
        {"8-bit with 16 entries", 8, 16, 0, 16, 8 * 3},
        {"4-bit with no count", 4, 0, 0, 16, 4 * 3},
        {"1-bit", 1, 0, 0, 2, 4 * 3},
        {"24-bit ignores its count", 24, 16, 0, 0, 16 * 3},
        {"32-bit bit fields carry the masks", 32, 0, 3, 3, 20 * 3},
        {"16-bit plain", 16, 0, 0, 0, 12 * 3},
    };
    // Rows are padded to four bytes: five pixels take 15 bytes at 24 bits and so 16, 10 bytes at
    // 16 bits and so 12, and a single byte at 1 bit and so 4.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = infoHeader(5, 3, c.bits, c.used, 2835, c.compression);
        DibPacketBuf packet;
        ASSERT_TRUE(packet.setInfo(info, c.rows));
        EXPECT_EQ(packet.colorCount(), c.colours);
        // The body is a 44-byte head, the 40-byte info header and four bytes per colour: 1108
        // bytes for 256 colours, 96 for the three masks. The pixel rows are only counted, they are
        // not part of the body.
        EXPECT_EQ(packet.bodyLength(), 44 + 40 + 4 * c.colours);
        EXPECT_EQ(packet.pixelByteCount(), c.rows);
        const std::uint8_t *b = packet.body();
        EXPECT_EQ(getI32(b + 24), c.colours);
        EXPECT_EQ(getU32(b + 28), c.rows);
        // The BITMAPINFO closes the body unchanged.
        EXPECT_EQ(std::vector<std::uint8_t>(b + 44, b + packet.bodyLength()),
                  std::vector<std::uint8_t>(info.begin(), info.begin() + 40 + 4 * c.colours));
    }
}

TEST(DibPacket, ResolutionIsRoundedAsRecordingsCarryIt) {
    // Pels per metre times 0.0254 gives 72.009 for 2835 and 96.012 for 3780; both round to the
    // whole value. Zero and negative values give 0.
    EXPECT_EQ(DibPacketBuf::dpiOf(2835), 72);
    EXPECT_EQ(DibPacketBuf::dpiOf(3780), 96);
    EXPECT_EQ(DibPacketBuf::dpiOf(0), 0);
    EXPECT_EQ(DibPacketBuf::dpiOf(-100), 0);
}

// One packet of each layout for a 5 x -3 image with 48 bytes of rows; the parts hold 7, 9, 11
// and 13 bytes of the values 1 to 4, and the row is 6.
class DibLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        // Five 24-bit pixels pad to 16 bytes, so three rows give the 48 bytes passed below, and
        // 3780 pels per metre give the 96 read back from the head.
        const auto info = infoHeader(5, -3, 24, 0, 3780);
        const std::vector<std::uint8_t> p1(7, 1), p2(9, 2), p3(11, 3), p4(13, 4);
        ASSERT_TRUE(one.setInfo(info, 48));
        ASSERT_TRUE(two.setInfoWithParts(info, 48, 6, p1, p2));
        ASSERT_TRUE(three.setInfoWithFourParts(info, 48, 6, p1, p2, p3, p4));
    }
    DibPacketBuf one, two, three;
};

TEST_F(DibLayouts, HeadOfEachLayout) {
    for (const DibPacketBuf *packet : {&one, &two, &three}) {
        const std::uint8_t *b = packet->body();
        EXPECT_EQ(getI32(b), 5);
        EXPECT_EQ(getI32(b + 4), -3); // a top-down height stays negative
        EXPECT_EQ(getI32(b + 8), 5);
        EXPECT_EQ(getI32(b + 12), -3);
        EXPECT_EQ(getU16(b + 16), 96);
    }
    // Byte 18 holds the layout number. Without parts or colours the info header follows the head
    // directly, so the body ends at 44 + 40 = 84.
    EXPECT_EQ(one.body()[18], 1);
    EXPECT_EQ(getI32(one.body() + 20), 40);
    EXPECT_EQ(one.bodyLength(), 84);

    // Layout 2 puts the row at 32, the length of part 1 in 16 bits at 34 and that of part 2 in 32
    // bits at 36. The parts stand between the head and the info header, part 2 from 44 + 7 on.
    const std::uint8_t *b = two.body();
    EXPECT_EQ(b[18], 2);
    EXPECT_EQ(getU16(b + 32), 6);
    EXPECT_EQ(getU16(b + 34), 7);
    EXPECT_EQ(getI32(b + 36), 9);
    EXPECT_EQ(two.bodyLength(), 44 + 7 + 9 + 40);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[44 + 7], 2);

    // In layout 3 the header size takes 16 bits and the row moves to 28, because the part lengths
    // fill 32 to 43: two of 16 bits, then two of 32. The body ends at 124 and part 4 starts at 71.
    b = three.body();
    EXPECT_EQ(b[18], 3);
    EXPECT_EQ(getU16(b + 20), 40);
    EXPECT_EQ(getU16(b + 22), 0);
    EXPECT_EQ(getU32(b + 24), 48u);
    EXPECT_EQ(getU16(b + 28), 6);
    EXPECT_EQ(getU16(b + 32), 7);
    EXPECT_EQ(getU16(b + 34), 9);
    EXPECT_EQ(getI32(b + 36), 11);
    EXPECT_EQ(getI32(b + 40), 13);
    EXPECT_EQ(three.bodyLength(), 44 + 7 + 9 + 11 + 13 + 40);
    EXPECT_EQ(b[44 + 7 + 9 + 11], 4);
}

// The head a packet was built with is read back whole, and states the packet's own lengths.
TEST_F(DibLayouts, HeadDecodesToWhatEachLayoutStates) {
    const struct {
        const DibPacketBuf *packet;
        std::size_t parts;
    } cases[] = {{&one, 0}, {&two, 2}, {&three, 4}};
    for (const auto &c : cases) {
        const std::span<const std::uint8_t> body(c.packet->body(),
                                                 static_cast<std::size_t>(c.packet->bodyLength()));
        const std::optional<DibPacketHead> head = DibPacketHead::decode(body);
        ASSERT_TRUE(head);
        SCOPED_TRACE(int(head->layout));
        EXPECT_EQ(head->partCount(), c.parts);
        EXPECT_EQ(head->bodyLength(), body.size());
        EXPECT_EQ(head->bitsLength, 48u);
        // Encoding the decoded head has to give the first bytes of the body again, so no field is
        // lost on the way. The head alone, without the parts behind it, is enough to decode.
        const auto again = head->encode();
        EXPECT_TRUE(std::equal(again.begin(), again.end(), body.begin()));
        EXPECT_EQ(DibPacketHead::decode(again), head);
    }
    // Too short, or of a layout no image travels in.
    EXPECT_FALSE(DibPacketHead::decode(std::span(one.body(), DibPacketHead::kSize - 1)));
    std::vector<std::uint8_t> other(one.body(), one.body() + DibPacketHead::kSize);
    // Byte 18 is the layout number; 4 is one beyond the last known layout, while the length is
    // still sufficient.
    other[18] = 4;
    EXPECT_FALSE(DibPacketHead::decode(other));
}

TEST(DibPacket, RefusesImagesItCannotDescribe) {
    // 0x10000 is one more than a 16-bit length can state.
    const std::vector<std::uint8_t> small(4, 0), huge(0x10000, 0);
    struct Case {
        const char *name;
        std::vector<std::uint8_t> info;
        std::uint64_t pixels;
    } cases[] = {
        {"more colours than the depth holds", infoHeader(5, 3, 4, 17), 12},
        {"more than 256 colours", infoHeader(5, 3, 8, 300), 24},
        {"rows longer than the pixel block", infoHeader(5, 3, 24, 0), 47},
        {"compressed rows", infoHeader(5, 3, 8, 0, 2835, 1), 24},
        {"no width", infoHeader(0, 3, 24, 0), 48},
        {"a colour table cut short", infoHeader(5, 3, 8, 0, 2835, 0, 10), 24},
    };
    // Apart from the named defect the values fit: 12 bytes are right for three 4-bit rows and 24
    // for three 8-bit rows, and 47 is one byte short of the 48 that 24-bit rows need. So each
    // refusal has one cause.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        DibPacketBuf packet;
        EXPECT_FALSE(packet.setInfo(c.info, c.pixels));
        // A refused image leaves an empty packet, so a caller cannot send half a body.
        EXPECT_EQ(packet.bodyLength(), 0);
    }
    auto info = infoHeader(5, 3, 24, 0);
    putU32(&info[0], 108); // a newer header
    DibPacketBuf packet;
    EXPECT_FALSE(packet.setInfo(info, 48));
    info = infoHeader(5, 3, 24, 0);
    // Part 1 of layout 2 and parts 1 and 2 of layout 3 have 16-bit lengths.
    EXPECT_FALSE(packet.setInfoWithParts(info, 48, 0, huge, small));
    // The same lengths swapped are accepted, since part 2 of layout 2 has a 32-bit length.
    EXPECT_TRUE(packet.setInfoWithParts(info, 48, 0, small, huge));
    EXPECT_FALSE(packet.setInfoWithFourParts(info, 48, 0, small, huge, small, small));
    // Layout 3 needs both extra channels.
    EXPECT_FALSE(packet.setInfoWithFourParts(info, 48, 0, small, small, small, {}));
}

TEST(DibPacket, BitmapCarriesItsOwnTableAndRows) {
    BMP grey;
    ASSERT_TRUE(grey.create(5, 3, 8));
    // The nine bytes go in as the second part and the first stays empty, so in the body they start
    // right at 44 and the info header at 53.
    const std::vector<std::uint8_t> none, layer(9, 2);
    DibPacketBuf packet;
    ASSERT_TRUE(packet.setBitmap(grey, 2, 4, {none, layer, none, none}));
    EXPECT_EQ(packet.colorCount(), grey.colorCount);
    EXPECT_EQ(packet.pixelByteCount(), 8u * 3);
    EXPECT_EQ(packet.bodyLength(), 44 + 9 + 40 + 4 * grey.colorCount);
    EXPECT_EQ(getU16(packet.body() + 32), 4);
    // The table closes the body as the bitmap holds it.
    const auto *table = reinterpret_cast<const std::uint8_t *>(grey.colorTable());
    EXPECT_EQ(
        std::vector<std::uint8_t>(packet.body() + 44 + 9 + 40, packet.body() + packet.bodyLength()),
        std::vector<std::uint8_t>(table, table + 4 * grey.colorCount));

    BMP noRows;
    EXPECT_FALSE(packet.setBitmap(noRows, 1, 0, {}));
    EXPECT_FALSE(packet.setBitmap(grey, 4, 0, {}));
    // Layout 3 without its channels.
    EXPECT_FALSE(packet.setBitmap(grey, 3, 0, {none, layer, layer, none}));
    // The packet held a good body before the refused calls; it must be gone and not be left to be
    // sent by mistake.
    EXPECT_EQ(packet.bodyLength(), 0);
}

} // namespace
} // namespace morvane
