#include "core/base/blkPlanes.h"
#include "core/base/blockPool.h"
#include "core/cmd/cmdMngr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {
namespace {

// A closed document leaves none of the slabs its layers held with the block pool, however
// large a reserve the pool keeps while documents live.
TEST(CmdMngrMemory, ClosingADocumentGivesItsSlabsBack) {
    BlockPool &pool = BlockPool::instance();
    pool.releaseUnused();
    const std::uint64_t before = pool.reservedBytes();
    auto document = std::make_unique<CmdMngr>();
    ASSERT_TRUE(document->paper().setup({1024, 1024}, 72));
    BlkPlanes &planes = *document->paper().layers().at(0)->image();
    std::vector<std::uint8_t> row(1024);
    for (std::int32_t p = 0; p < planes.planeCount; ++p)
        for (std::int32_t y = 0; y < 1024; ++y) {
            for (std::size_t x = 0; x < row.size(); ++x)
                row[x] = static_cast<std::uint8_t>(x + y + p);
            ASSERT_EQ(planes.plane(p)->writeRow(Point{0, y}, 1024, row.data(), 1024), 1024u);
        }
    // 4 planes of 256 blocks: more slabs than any reserve of the pool would let go of.
    ASSERT_GE(pool.reservedBytes(), before + 1024 * BlockPool::kPixelBytes);
    document.reset();
    EXPECT_LE(pool.reservedBytes(), before);
}

} // namespace
} // namespace morvane
