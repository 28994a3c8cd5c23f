/*
 * Exercises the block walks over a BlkImgChannel, whose pixels sit in square blocks counted from
 * coordinate 0. A test creates channels, runs a walk with a callback and compares the pieces, the
 * adjusted arguments and the result. Channels made without a size cut at multiples of 64, which
 * gives most expected numbers. Points and boxes are in-out arguments: a successful walk writes the
 * clipped or block-aligned values back to the caller.
 */
#include "core/base/appException.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blockWalk.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <vector>

namespace morvane {
namespace {

// A copy of one callback's context, kept so whole walks compare by value. The point is in
// destination coordinates, the box in source coordinates.
struct Piece {
    Point point;
    Box box;
    bool partial;
    friend bool operator==(const Piece &, const Piece &) = default;
};

// Runs a walk whose callback accepts each piece, so a false ok comes from the walk itself. p and b
// are references so that tests can see the clipping written back.
std::vector<Piece> pieces(const BlockBase &grid, Rect srcBounds, Point &p, Box &b, bool &ok) {
    std::vector<Piece> out;
    ok = transferBlocks(grid, srcBounds, p, b, [&](BlockTransferCtx &ctx) {
        out.push_back({ctx.piecePoint, ctx.pieceBox, ctx.partial});
        return true;
    });
    return out;
}

TEST(TransferBlocks, ClipsAndCutsAlongDestinationBlocks) {
    BlkImgChannel dst;
    ASSERT_TRUE(dst.create(Box{0, 0, 1000, 1000}, true));
    // The ten columns left of the destination are cut: x moves from -10 to 0, so the source starts
    // at 10 with width 190. Cuts at 64 and 128 leave widths 64, 64 and 62, partial because ten
    // rows do not fill a block.
    Point p{-10, 0};
    Box b{0, 0, 200, 10};
    bool ok = false;
    const auto got = pieces(dst, Rect{0, 0, 1000, 1000}, p, b, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(p, (Point{0, 0}));
    EXPECT_EQ(b, (Box{10, 0, 190, 10}));
    const std::vector<Piece> want = {
        {{0, 0}, {10, 0, 64, 10}, true},
        {{64, 0}, {74, 0, 64, 10}, true},
        {{128, 0}, {138, 0, 62, 10}, true},
    };
    EXPECT_EQ(got, want);
}

TEST(TransferBlocks, WholeBlockIsOnePieceNotPartial) {
    BlkImgChannel dst;
    ASSERT_TRUE(dst.create(Box{0, 0, 256, 256}, true));
    // Exactly block (1, 1), so nothing is cut.
    Point p{64, 64};
    Box b{0, 0, 64, 64};
    bool ok = false;
    const auto got = pieces(dst, Rect{0, 0, 64, 64}, p, b, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].partial);
}

TEST(TransferBlocks, BandsFollowNegativeBlockRows) {
    BlkImgChannel dst;
    ASSERT_TRUE(dst.create(Box{-100, -100, 200, 200}, true));
    // Block rows must round down, not toward zero: row -70 is in block -2. Division toward zero
    // would put rows -63 to 63 in one block and merge bands. Columns -60 to -51 stay inside one
    // block, so each band is one piece.
    Point p{-60, -70};
    Box b{0, 0, 10, 140};
    bool ok = false;
    const auto got = pieces(dst, Rect{0, 0, 1000, 1000}, p, b, ok);
    ASSERT_TRUE(ok);
    // Rows -70..-65 (block -2), -64..-1 (block -1), 0..63, 64..69.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].box.h, 6);
    EXPECT_EQ(got[1].box.h, 64);
    EXPECT_EQ(got[2].box.h, 64);
    EXPECT_EQ(got[3].box.h, 6);
    EXPECT_EQ(got[3].point, (Point{-60, 64}));
}

TEST(TransferBlocks, SourceOutsideItsBoundsLeavesArgumentsAlone) {
    BlkImgChannel dst;
    ASSERT_TRUE(dst.create(Box{0, 0, 100, 100}, true));
    Point p{5, 5};
    Box b{200, 0, 10, 10};
    // Starts as true so that the false checked below must come from the call.
    bool ok = true;
    EXPECT_TRUE(pieces(dst, Rect{0, 0, 100, 100}, p, b, ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(p, (Point{5, 5}));
    EXPECT_EQ(b, (Box{200, 0, 10, 10}));
}

TEST(TransferBlocks, ExceptionsInsideTheWalkBecomeFalse) {
    BlkImgChannel dst;
    ASSERT_TRUE(dst.create(Box{0, 0, 200, 10}, true));
    RecordingMessageSink sink;
    ThreadSinkScope scope(sink);
    const struct {
        std::function<void()> raise;
    } cases[] = {
        {[] { throwAppException(40, "vch", 96); }},
        {[] { throw std::bad_alloc(); }},
        {[] { throw 7; }},
    };
    for (const auto &c : cases) {
        Point p{0, 0};
        Box b{0, 0, 200, 10};
        int calls = 0;
        const bool ok = transferBlocks(dst, Rect{0, 0, 200, 10}, p, b, [&](BlockTransferCtx &) {
            // The 200-wide walk has four pieces. Raising in the second shows that the walk stops
            // there, since a count above 2 would mean it went on after the exception.
            if (++calls == 2)
                c.raise();
            return true;
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(p, (Point{0, 0}));
    }
    const auto errors = sink.texts(RecordingMessageSink::Kind::Error);
    ASSERT_FALSE(errors.empty());
    // The last text belongs to the last case, the thrown int, which matches neither an application
    // nor a standard exception.
    EXPECT_EQ(errors.back(), "不正な例外が発生しました (8)\n");
}

TEST(ForEachBlockPair, PairsWholeBlocksFromTheDestinationPoint) {
    BlkImgChannel src, dst;
    ASSERT_TRUE(src.create(Box{0, 0, 256, 256}, true));
    ASSERT_TRUE(dst.create(Box{0, 0, 512, 512}, true));
    // (130, 70) lies in block (2, 1), so the point snaps back to (128, 64). The source spans 10 to
    // 109 each way and grows to whole blocks, 0 to 127, giving 2 x 2 pairs.
    Point p{130, 70};
    Box r{10, 10, 100, 100};
    std::vector<std::pair<BlockPoint, BlockPoint>> got;
    ASSERT_TRUE(forEachBlockPair(dst, src, p, r, [&](BlockPoint d, BlockPoint s) {
        got.push_back({d, s});
        return true;
    }));
    EXPECT_EQ(p, (Point{128, 64}));
    EXPECT_EQ(r, (Box{0, 0, 128, 128}));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].first.col, 2);
    EXPECT_EQ(got[0].first.row, 1);
    EXPECT_EQ(got[3].second.col, 1);
    EXPECT_EQ(got[3].second.row, 1);
}

TEST(ForEachBlockPair, RefusesOtherBlockSizesAndDisjointAreas) {
    BlkImgChannel a(64), b(32);
    ASSERT_TRUE(a.create(Box{0, 0, 128, 128}, true));
    ASSERT_TRUE(b.create(Box{0, 0, 128, 128}, true));
    Point p{0, 0};
    Box r{0, 0, 128, 128};
    // Accepts any pair, so a false result cannot come from a callback stopping the walk.
    auto none = [](BlockPoint, BlockPoint) { return true; };
    EXPECT_FALSE(forEachBlockPair(a, b, p, r, none));
    Box far{1000, 1000, 10, 10};
    EXPECT_FALSE(forEachBlockPair(a, a, p, far, none));
    Point outside{5000, 0};
    EXPECT_FALSE(forEachBlockPair(a, a, outside, r, none));
    // Rectangles at the end of the integer range are refused, not overflowed.
    Box huge{std::numeric_limits<std::int32_t>::max() - 10, 0, 100, 10};
    EXPECT_FALSE(forEachBlockPair(a, a, p, huge, none));
}

TEST(ForEachBlockInRect, VisitsPiecesAndReportsTheUnion) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 300, 300}, true));
    std::vector<Box> got;
    Box u{};
    const auto count = forEachBlockInRect(
        c, Box{10, 10, 100, 20},
        [&](ImgBlock &, BlockPoint, const Box &piece) {
            got.push_back(piece);
            return true;
        },
        &u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(got, (std::vector<Box>{{10, 10, 54, 20}, {64, 10, 46, 20}}));
    // The union is made of whole blocks, two of 64 side by side, not of the clipped pieces.
    EXPECT_EQ(u, (Box{0, 0, 128, 64}));

    // With no block visited the union is not written, so a caller must check the count before
    // using it.
    Box untouched{1, 2, 3, 4};
    EXPECT_EQ(forEachBlockInRect(
                  c, Box{400, 0, 10, 10}, [](ImgBlock &, BlockPoint, const Box &) { return true; },
                  &untouched),
              0u);
    EXPECT_EQ(untouched, (Box{1, 2, 3, 4}));
}

TEST(CopyBlock, UniformSourceFreesTheDestinationPixels) {
    BlkImgChannel src, dst;
    ASSERT_TRUE(src.create(Box{0, 0, 64, 64}, true));
    ASSERT_TRUE(dst.create(Box{0, 0, 64, 64}, true));
    src.setBlockUniform({0, 0}, 77);
    // One written pixel gives the destination block pixel memory, which the uniform copy must then
    // release.
    const std::uint8_t px = 5;
    dst.writeRow(Point{0, 0}, 1, &px, 1);
    ASSERT_TRUE(copyBlock(dst, src, {0, 0}, {0, 0}));
    EXPECT_EQ(dst.usedBytes(), 0u);
    EXPECT_EQ(dst.findBlock({0, 0})->value, 77u);
}

TEST(CopyFrom, CopiesRectangleRowOrderAndPixels) {
    BlkImgChannel src, dst;
    ASSERT_TRUE(src.create(Box{-30, 20, 150, 90}, true));
    std::vector<std::uint8_t> row(150);
    // Distinct bytes over x -30 to 119 cross three block columns, so a shifted or swapped block
    // shows up.
    for (int i = 0; i < 150; ++i)
        row[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    src.writeRow(Point{-30, 50}, 150, row.data(), 150);
    src.setBlockUniform({1, 1}, 9);
    ASSERT_TRUE(copyFrom(dst, src));
    EXPECT_EQ(dst.rect, src.rect);
    std::vector<std::uint8_t> back(150);
    ASSERT_EQ(dst.readRow(Point{-30, 50}, 150, back.data(), 150), 150u);
    EXPECT_EQ(back, row);
    EXPECT_EQ(dst.findBlock({1, 1})->value, 9u);
    // Equal usage shows that the uniform block was copied as a value and not expanded into pixels.
    EXPECT_EQ(dst.usedBytes(), src.usedBytes());

    BlkImgChannel empty;
    EXPECT_FALSE(copyFrom(dst, empty));
}

TEST(GetBlockAccess, AllocatesOnlyWhenAsked) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 128, 64}, true));
    c.setBlockUniform({1, 0}, 3);
    BlockAccess a;
    // x 70 is offset 6 in block column 1. Without allocation a uniform block gives its value and a
    // null address, so callers must test hasData before reading through it.
    ASSERT_TRUE(getBlockAccess(c, BlockAccessLoc{{70, 5}, {1, 0}, 6, 5}, a, false));
    EXPECT_FALSE(a.hasData);
    EXPECT_EQ(a.address, nullptr);
    EXPECT_EQ(a.value, 3u);
    ASSERT_TRUE(getBlockAccess(c, BlockAccessLoc{{70, 5}, {1, 0}, 6, 5}, a, true));
    ASSERT_NE(a.address, nullptr);
    // The newly allocated pixels take over the block's uniform value.
    EXPECT_EQ(*a.address, 3);
    // Column 3 lies beyond the two columns of a 128-wide channel, so even a request to allocate is
    // refused.
    EXPECT_FALSE(getBlockAccess(c, BlockAccessLoc{{200, 5}, {3, 0}, 0, 0}, a, true));
}

} // namespace
} // namespace morvane
