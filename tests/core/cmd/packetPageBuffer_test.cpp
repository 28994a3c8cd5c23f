/*
 * Checks a paged byte buffer with sizes chosen around the page edge: one byte short of it, exactly
 * on it, one past it and several pages long. The tests write known bytes through append or
 * writeAt, then compare them with what read and readAcross give back. Both reads depend on the
 * write position, which append moves and writeAt leaves alone. Adopting ready-made pages is the
 * other way in, and there the caller states how many bytes count as data.
 */
#include "core/cmd/packetPageBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace morvane {
namespace {

constexpr std::uint32_t kPage = PacketPageBuffer::kPageSize;

// The i >> 8 term breaks the repeat that i * 7 alone would have every 256 bytes: byte 0 is seed
// and byte 256 is seed + 1, so data read from the wrong stretch shows up.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

TEST(PacketPageBuffer, PacketAcrossAPageBoundaryReadsBackBothWays) {
    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    // Fill up to one byte before the boundary, so the header straddles it.
    const auto filler = pattern(kPage - 1, 1);
    ASSERT_EQ(buf.append(0, filler.data(), filler.size()), filler.size());
    const auto packet = pattern(300, 9);
    ASSERT_EQ(buf.append(buf.writePosition(), packet.data(), packet.size()), packet.size());
    EXPECT_EQ(buf.pageCount(), 2u);
    EXPECT_EQ(buf.writePosition(), kPage - 1 + 300);

    std::vector<std::uint8_t> one(300), across(300);
    EXPECT_EQ(buf.read(kPage - 1, one.data(), 300), 300u);
    EXPECT_EQ(buf.readAcross(kPage - 1, across.data(), 300), 300u);
    EXPECT_EQ(one, packet);
    EXPECT_EQ(across, packet);
}

TEST(PacketPageBuffer, PieceLimitsAndGrowth) {
    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    const auto page = pattern(kPage + 1, 3);
    // A whole page goes in one piece; one byte more is refused.
    EXPECT_EQ(buf.writeAt(0, page.data(), kPage + 1), 0u);
    // A write that ends exactly at the capacity reserves the next page first.
    EXPECT_EQ(buf.writeAt(0, page.data(), kPage), kPage);
    EXPECT_EQ(buf.pageCount(), 2u);
    EXPECT_EQ(buf.writePosition(), 0u) << "writeAt never moves the write position";
}

TEST(PacketPageBuffer, MultiPageExtraMovesTheWritePositionToItsEnd) {
    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    const auto big = pattern(3 * kPage + 17, 5);
    // Starting at 10 puts the source out of step with the pages: the first takes kPage - 10 bytes,
    // and the last byte falls in the fourth page.
    ASSERT_EQ(buf.append(10, big.data(), big.size()), big.size());
    EXPECT_EQ(buf.writePosition(), 10 + big.size());
    std::vector<std::uint8_t> back(big.size());
    EXPECT_EQ(buf.readAcross(10, back.data(), back.size()), back.size());
    EXPECT_EQ(back, big);
}

TEST(PacketPageBuffer, ReadsStopAtTheWritePosition) {
    PacketPageBuffer buf;
    ASSERT_TRUE(buf.reservePages(1));
    const auto data = pattern(100, 2);
    buf.append(0, data.data(), data.size());
    std::uint8_t out[101];
    // A read is all or nothing: 101 bytes asked of 100 give 0, not 100.
    EXPECT_EQ(buf.read(0, out, 101), 0u);
    EXPECT_EQ(buf.read(0, out, 100), 100u);
    // Cut back: the bytes stay in the page but are never read.
    buf.setWritePosition(50);
    // 40 + 20 ends at 60, past the new position of 50.
    EXPECT_EQ(buf.read(40, out, 20), 0u);
    EXPECT_EQ(buf.readAcross(0, out, 50), 50u);
    EXPECT_EQ(buf.readAcross(0, out, 100), 0u) << "a piece beyond the end stops the read";
}

TEST(PacketPageBuffer, AdoptedPagesMustBeWholeAndHoldTheData) {
    PacketPageBuffer buf;
    std::vector<std::unique_ptr<PacketPage>> pages;
    pages.push_back(std::make_unique<PacketPage>(kPage));
    ASSERT_TRUE(pages.back()->allocate());
    pages.back()->data()[5] = 42;
    EXPECT_FALSE(buf.adoptPages(std::move(pages), kPage + 1));

    // The move leaves the vector in an unspecified state, so it is emptied before reuse.
    pages.clear();
    pages.push_back(std::make_unique<PacketPage>(kPage));
    ASSERT_TRUE(pages.back()->allocate());
    pages.back()->data()[5] = 42;
    ASSERT_TRUE(buf.adoptPages(std::move(pages), 6));
    std::uint8_t b = 0;
    EXPECT_EQ(buf.read(5, &b, 1), 1u);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(buf.capacity(), kPage);
}

} // namespace
} // namespace morvane
