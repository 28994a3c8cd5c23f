/*
 * Builds the bytes of grid and guide option blocks by hand and checks what the block reader makes
 * of them. Each body goes through a temporary file into the reader, which hands the decoded
 * settings to a fake view; the tests then compare the returned code and what the view recorded.
 * The view belongs to the fixture, so it keeps its state between reads within one test.
 */
#include "core/base/byteFields.h"
#include "core/fileio/blockFileCodes.h"
#include "paperFileFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::test {
namespace {

// The body of an "OPTN" block after its size: the sub-tag and what follows.
std::string gridBody(std::uint8_t opaque, std::uint16_t orgX, std::uint16_t lenX, std::int16_t degX,
                     std::size_t size = 32) {
    // The fixed writes below reach byte 24 of the record, so size must be at least 24; 31 and 33
    // change only the zero tail.
    std::string b(4 + size, '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(b.data());
    std::memcpy(p, "GRID", 4);
    std::uint8_t *r = p + 4;
    r[0] = 9; // type beyond 3
    r[1] = opaque;
    putU16(r + 2, 1);
    putU32(r + 8, 0x00112233);
    putU16(r + 12, orgX);
    putU16(r + 14, 10);
    putU16(r + 16, lenX);
    putU16(r + 18, 2000);
    putU16(r + 20, static_cast<std::uint16_t>(degX));
    putU16(r + 22, static_cast<std::uint16_t>(-90));
    return b;
}

std::string guideBody(std::uint16_t recordSize, std::vector<GuideLine> lines,
                      std::int32_t extraBytes = 0) {
    // Sub-tag, 20-byte header, then 16 bytes a line: one line with 4 extra bytes makes 44. The
    // recordSize argument goes only into the header, so 20 there contradicts the real spacing.
    std::string b(4 + 20 + lines.size() * 16 + static_cast<std::size_t>(extraBytes), '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(b.data());
    std::memcpy(p, "GLIN", 4);
    GuideHeader h{static_cast<std::uint16_t>(lines.size()), recordSize, 1, 128, 0xFF0000};
    h.pack(p + 4);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::uint8_t *r = p + 24 + i * 16;
        putF32(r, lines[i].x);
        putF32(r + 4, lines[i].y);
        putF32(r + 8, lines[i].dx);
        putF32(r + 12, lines[i].dy);
    }
    return b;
}

class GridOption : public ::testing::Test {
protected:
    TempDir dir;
    FakeView view;

    std::int32_t read(const std::string &body) {
        const std::string path = dir.file("o.bin");
        // EXPECT is used because ASSERT returns without a value, which this function cannot do.
        EXPECT_TRUE(writeFileBytes(path, body));
        File file;
        EXPECT_TRUE(file.open(path, File::ModeRead));
        return BlockFileReader::readOption(file, &view, static_cast<std::uint32_t>(body.size()));
    }
};

TEST_F(GridOption, OutOfRangeValuesAreClampedOnReading) {
    ASSERT_EQ(read(gridBody(0, 1200, 3, 270)), 0);
    // 1200 comes back as 999, 3 as 5, 2000 as 1000 and 270 degrees as -90, while -200 below passes
    // unchanged.
    EXPECT_EQ(view.grid, (GridSettings{3, 999, 10, 5, 1000, -90, -90, 0x00112233, 1}));
    EXPECT_TRUE(view.gridShown);
    ASSERT_EQ(read(gridBody(200, 5, 1000, -200)), 0);
    EXPECT_EQ(view.grid.opaque, 100);
    EXPECT_EQ(view.grid.degX, -200);
}

TEST_F(GridOption, DamagedBlocksAreRefusedWithTheirCodes) {
    const GuideLine good{1, 2, 0, 1};
    struct Case {
        const char *name;
        std::string body;
        std::int32_t code;
    };
    const Case cases[] = {
        {"grid of 31 bytes", gridBody(10, 0, 100, 0, 31), BlockCode::kBadDataLength},
        {"grid of 33 bytes", gridBody(10, 0, 100, 0, 33), BlockCode::kBadDataLength},
        {"guide records of 20 bytes", guideBody(20, {good}), BlockCode::kBadDataLength},
        {"guide size not count x 16", guideBody(16, {good}, 4), BlockCode::kBadDataLength},
        {"guide without direction", guideBody(16, {good, {5, 5, 0, 0}}), BlockCode::kBadDataFormat},
        {"unknown sub-tag", "WHAT", BlockCode::kBadTag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view keeps one case's result from reaching the hasGrid check of the next.
        view = FakeView{};
        EXPECT_EQ(read(c.body), c.code);
        EXPECT_FALSE(view.hasGrid);
    }
}

TEST_F(GridOption, GuidesReachTheViewInOrder) {
    const std::vector<GuideLine> lines = {{1, 2, 0, 1}, {-3.5f, 7, 2, 2}};
    ASSERT_EQ(read(guideBody(16, lines)), 0);
    EXPECT_EQ(view.guides, lines);
    EXPECT_EQ(view.guideHeader.color, 0xFF0000u);
    // The same bytes loaded with 0 just above, so this code can come only from the view's refusal.
    view.refuseGuides = true;
    EXPECT_EQ(read(guideBody(16, lines)), BlockCode::kObjectCreate);
}

} // namespace
} // namespace morvane::test
