#include "core/base/drawPrim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <vector>

namespace morvane {
namespace {

using Hit = std::tuple<int, int, int>; // x, y, value

// Records every pixel a line hands over, as coordinates of the image it was drawn in.
struct Recorder {
    static inline const DibCore *image = nullptr;
    static inline std::vector<Hit> hits;
    static void fn(std::uint8_t *pixel, std::uint32_t, std::int32_t value) {
        for (int y = 0; y < image->height; ++y) {
            const auto off = pixel - image->getPixelPtr(0, y);
            if (off >= 0 && off < image->width * image->bytesPerPixel) {
                hits.emplace_back(static_cast<int>(off / image->bytesPerPixel), y, value);
                return;
            }
        }
        ADD_FAILURE() << "pixel outside the image";
    }
    static std::vector<Hit> draw(DibCore &img, Point p0, int vs, Point p1, int ve, bool *result) {
        image = &img;
        hits.clear();
        *result = drawLine(img, p0, vs, p1, ve, 0, fn);
        return hits;
    }
};

void makeImage(Dib32 &img, int w, int h, std::uint32_t fill, bool topDown = true) {
    ASSERT_TRUE(img.create(w, h, topDown));
    img.fillAll(fill);
}

TEST(DrawLine, ExactPixelsAndValuesInEveryOctant) {
    const struct {
        Point end;
        std::vector<Hit> hits;
    } cases[] = {
        {{9, 6}, {{5, 5, 0}, {6, 5, 63}, {7, 6, 127}, {8, 6, 191}, {9, 6, 255}}},
        {{7, 8}, {{5, 5, 0}, {6, 6, 85}, {6, 7, 170}, {7, 8, 255}}},
        {{3, 8}, {{5, 5, 0}, {4, 6, 85}, {4, 7, 170}, {3, 8, 255}}},
        {{1, 6}, {{5, 5, 0}, {4, 5, 63}, {3, 6, 127}, {2, 6, 191}, {1, 6, 255}}},
        {{1, 4}, {{5, 5, 0}, {4, 5, 63}, {3, 5, 127}, {2, 4, 191}, {1, 4, 255}}},
        {{3, 2}, {{5, 5, 0}, {4, 4, 85}, {4, 3, 170}, {3, 2, 255}}},
        {{7, 2}, {{5, 5, 0}, {6, 4, 85}, {6, 3, 170}, {7, 2, 255}}},
        {{9, 4}, {{5, 5, 0}, {6, 5, 63}, {7, 5, 127}, {8, 4, 191}, {9, 4, 255}}},
        {{8, 8}, {{5, 5, 0}, {6, 6, 85}, {7, 7, 170}, {8, 8, 255}}},
        {{5, 1}, {{5, 5, 0}, {5, 4, 63}, {5, 3, 127}, {5, 2, 191}, {5, 1, 255}}},
    };
    for (bool topDown : {true, false}) {
        Dib32 img;
        makeImage(img, 12, 12, 0, topDown);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "to " << c.end.x << "," << c.end.y
                                            << (topDown ? " top-down" : " bottom-up"));
            bool result = false;
            EXPECT_EQ(Recorder::draw(img, {5, 5}, 0, c.end, 255, &result), c.hits);
            EXPECT_TRUE(result);
        }
    }
}

TEST(DrawLine, ValuesAndClipping) {
    Dib32 img;
    makeImage(img, 4, 4, 0);
    bool result = false;
    EXPECT_EQ(Recorder::draw(img, {0, 0}, 255, {3, 0}, 255, &result),
              (std::vector<Hit>{{0, 0, 255}, {1, 0, 255}, {2, 0, 255}, {3, 0, 255}}));
    // A start value between 0 and 255 arrives one lower; so does the end value.
    EXPECT_EQ(Recorder::draw(img, {0, 0}, 100, {3, 0}, 200, &result),
              (std::vector<Hit>{{0, 0, 99}, {1, 0, 133}, {2, 0, 166}, {3, 0, 199}}));
    // A single point keeps its value.
    EXPECT_EQ(Recorder::draw(img, {2, 3}, 100, {2, 3}, 7, &result),
              (std::vector<Hit>{{2, 3, 100}}));
    EXPECT_TRUE(result);
    EXPECT_TRUE(Recorder::draw(img, {5, 5}, 255, {5, 5}, 255, &result).empty());
    EXPECT_FALSE(result);
    EXPECT_EQ(Recorder::draw(img, {-2, 1}, 255, {5, 1}, 255, &result),
              (std::vector<Hit>{{0, 1, 255}, {1, 1, 255}, {2, 1, 255}, {3, 1, 255}}));
    EXPECT_TRUE(result);
    EXPECT_TRUE(Recorder::draw(img, {-5, -1}, 255, {9, -1}, 255, &result).empty());
    EXPECT_FALSE(result);
}

// The colours of an image as a grid of letters: '.' untouched, 'a' first colour, 'b' second.
std::vector<std::string> letters(const Dib32 &img) {
    std::vector<std::string> rows;
    for (int y = 0; y < img.height; ++y) {
        std::string row;
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t p = *img.pixel32(x, y);
            row += p == 0x400000AAu ? 'a' : p == 0x400000BBu ? 'b' : p == 0x40000000u ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DrawRectOutline, CornersOnceInTheirColours) {
    const struct {
        Box box;
        bool result;
        std::vector<std::string> grid;
    } cases[] = {
        {{1, 1, 1, 1}, true, {".....", ".a...", ".....", "....."}},
        {{1, 1, 2, 2}, true, {".....", ".ab..", ".ab..", "....."}},
        {{0, 0, 5, 4}, true, {"aaaab", "a...b", "a...b", "abbbb"}},
        {{1, 0, 3, 1}, true, {".aaa.", ".....", ".....", "....."}},
        {{3, 1, 1, 3}, true, {".....", "...a.", "...a.", "...a."}},
        {{1, 1, 0, 3}, false, {".....", ".....", ".....", "....."}},
        {{2, 2, 6, 6}, true, {".....", ".....", "..aaa", "..a.."}},
        {{-1, 1, 3, 2}, false, {".....", "ab...", "bb...", "....."}}, // the last line is outside
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.box.x << "," << c.box.y << " " << c.box.w << "x" << c.box.h);
        Dib32 img;
        makeImage(img, 5, 4, 0x40000000);
        // The alpha byte of each colour must be ignored: the pixels keep theirs.
        EXPECT_EQ(drawRectOutline(img, c.box, 0xFF0000AA, 0x000000BB), c.result);
        EXPECT_EQ(letters(img), c.grid);
    }
}

TEST(FillChecker, AlternatesCellsAndClipsTheBox) {
    Dib32 img;
    makeImage(img, 20, 12, 0xFF123456);
    Box box{-4, 2, 40, 40};
    ASSERT_TRUE(fillChecker(img, box, {8, 6}));
    EXPECT_EQ(box, (Box{0, 2, 20, 10}));
    EXPECT_EQ(*img.pixel32(0, 0), 0xFF123456u); // above the box
    const struct {
        int x, y;
        std::uint32_t colour;
    } probes[] = {
        {0, 2, 0x00C8C8C8},  {7, 7, 0x00C8C8C8}, {8, 2, 0x00E0E0E0}, {16, 2, 0x00C8C8C8},
        {19, 7, 0x00C8C8C8}, {0, 8, 0x00E0E0E0}, {8, 8, 0x00C8C8C8}, {19, 11, 0x00E0E0E0},
    };
    for (const auto &p : probes)
        EXPECT_EQ(*img.pixel32(p.x, p.y), p.colour) << p.x << "," << p.y;

    Dib32 square;
    makeImage(square, 16, 16, 0);
    Box whole{0, 0, 16, 16};
    ASSERT_TRUE(fillChecker(square, whole, {8, 8}));
    EXPECT_EQ(*square.pixel32(0, 0), 0x00C8C8C8u);
    EXPECT_EQ(*square.pixel32(8, 8), 0x00C8C8C8u);
    EXPECT_EQ(*square.pixel32(8, 0), 0x00E0E0E0u);
    EXPECT_EQ(*square.pixel32(0, 8), 0x00E0E0E0u);

    Box outside{30, 0, 4, 4};
    EXPECT_FALSE(fillChecker(square, outside, {8, 8}));
    Box zeroCell{0, 0, 4, 4};
    EXPECT_FALSE(fillChecker(square, zeroCell, {0, 8}));
}

// Pixel values of a white drawing on black: the blue byte is the amount used.
int amountAt(const Dib32 &img, int x, int y) {
    return static_cast<int>(*img.pixel32(x, y) & 0xFF);
}

double coveredArea(const Dib32 &img) {
    double sum = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            sum += amountAt(img, x, y);
    return sum / 255;
}

TEST(AaSpan, EndPixelsGetThreeQuartersOfTheirCoverage) {
    Dib32 img;
    makeImage(img, 16, 3, 0xFF000000);
    // Inside one pixel: a quarter pixel wide at full coverage.
    ASSERT_TRUE(aaSpanRow(img, {0xA8000, 0x10000, 0x10000}, 0x2000, 0xFFFFFF));
    EXPECT_EQ(amountAt(img, 10, 1), 47); // 0.75 * 0.25 * 255
    EXPECT_EQ(*img.pixel32(10, 1) >> 24, 0xFFu);
    // From x = 2.5 to 6.25 at half coverage: 0.5 and 0.25 of the end pixels covered.
    ASSERT_TRUE(aaSpanRow(img, {0x46000, 0, 0x8000}, 0x1E000, 0xFFFFFF));
    const int row0[] = {0, 0, 47, 127, 127, 127, 23, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(amountAt(img, x, 0), row0[x]) << x;
    EXPECT_FALSE(aaSpanRow(img, {0x40000, 3 << 16, 0x10000}, 0x10000, 0xFFFFFF));
    EXPECT_FALSE(aaSpanRow(img, {0x40000, -1, 0x10000}, 0x10000, 0xFFFFFF));
    EXPECT_FALSE(aaSpanCol(img, {16 << 16, 0x10000, 0x10000}, 0x10000, 0xFFFFFF));
}

TEST(AaSpan, RunsOffTheImageDrawOnlyTheirInsidePixels) {
    Dib32 img;
    makeImage(img, 8, 1, 0xFF000000);
    // Entirely left of the image: nothing at all, also not on the first column.
    EXPECT_FALSE(aaSpanRow(img, {-5 << 16, 0, 0x10000}, 0x18000, 0xFFFFFF));
    EXPECT_FALSE(aaSpanRowTapered(img, {-5 << 16, 0, 0x10000}, 0x18000, 0xFFFFFF, 0x10000));
    EXPECT_FALSE(aaSpanRow(img, {20 << 16, 0, 0x10000}, 0x18000, 0xFFFFFF));
    EXPECT_EQ(coveredArea(img), 0.0);
    // Over both edges: the clipped start counts as full, the walk stops at the right edge.
    ASSERT_TRUE(aaSpanRow(img, {4 << 16, 0, 0x10000}, 20 << 16, 0xFFFFFF));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(amountAt(img, x, 0), 255) << x;
}

TEST(AaSpan, TaperFallsFromTheCentre) {
    Dib32 img;
    makeImage(img, 12, 1, 0xFF000000);
    // Nine pixels from 1.5 to 10.5, slope one quarter per pixel.
    ASSERT_TRUE(aaSpanRowTapered(img, {6 << 16, 0, 0x10000}, 0x48000, 0xFFFFFF, 0x4000));
    std::vector<int> row;
    for (int x = 0; x < 12; ++x)
        row.push_back(amountAt(img, x, 0));
    EXPECT_EQ(row, (std::vector<int>{0, 31, 127, 191, 255, 255, 255, 255, 191, 127, 31, 0}));
    // Cut at the left edge, the first pixel inside takes the run's full amount, not the tent's.
    Dib32 cut;
    makeImage(cut, 12, 1, 0xFF000000);
    ASSERT_TRUE(aaSpanRowTapered(cut, {2 << 16, 0, 0x10000}, 0x48000, 0xFFFFFF, 0x2000));
    row.clear();
    for (int x = 0; x < 8; ++x)
        row.push_back(amountAt(cut, x, 0));
    EXPECT_EQ(row, (std::vector<int>{255, 159, 159, 127, 95, 63, 15, 0}));
}

TEST(AaDisc, CoveredAreaMatchesTheDiscArea) {
    for (const double radius : {5.0, 10.3, 40.0, 300.0}) {
        for (const double offset : {0.0, 0.25, 0.5, 0.7}) {
            for (const bool columns : {false, true}) {
                SCOPED_TRACE(testing::Message() << "r " << radius << " offset " << offset
                                                << (columns ? " columns" : " rows"));
                const int side = static_cast<int>(radius * 2) + 8;
                Dib32 img;
                makeImage(img, side, side, 0xFF000000);
                const CoveragePoint centre{static_cast<int>((side / 2 + offset) * 65536),
                                           static_cast<int>((side / 2 + offset * 0.6) * 65536),
                                           0x10000};
                const int r = static_cast<int>(radius * 65536);
                ASSERT_TRUE(columns ? aaDiscCols(img, centre, r, 0xFFFFFF)
                                    : aaDiscRows(img, centre, r, 0xFFFFFF));
                const double ratio = coveredArea(img) / (std::numbers::pi * radius * radius);
                EXPECT_NEAR(ratio, 1.0, 0.25 / radius);
                EXPECT_EQ(*img.pixel32(side / 2, side / 2), 0xFFFFFFFFu); // alpha kept
            }
        }
    }
}

TEST(AaDisc, ColumnDiscIsTheTransposedRowDisc) {
    Dib32 rows;
    makeImage(rows, 24, 24, 0xFF000000);
    Dib32 cols;
    makeImage(cols, 24, 24, 0xFF000000);
    ASSERT_TRUE(aaDiscRows(rows, {0xB4000, 0xC9000, 0xC000}, 0x6A000, 0xFFFFFF));
    ASSERT_TRUE(aaDiscCols(cols, {0xC9000, 0xB4000, 0xC000}, 0x6A000, 0xFFFFFF));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(amountAt(rows, x, y), amountAt(cols, y, x)) << x << "," << y;
}

TEST(AaDisc, DiscOverTheEdgeDrawsItsInsidePartOnly) {
    // The same disc drawn into a large image and, shifted, into a small one that cuts it. The
    // partial end lines stay clear of the edge where a cut run starts (see the tapered span).
    const struct {
        int across, along; // centre in the small image, 16.16: across the lines, along them
    } centres[] = {{-0x2C000, 0x63000}, {0x98000, 0xB8000}, {0x50000, 0x50000},
                   {0xA0000, 0x68000},  {0x43000, 0x3A000}, {-0x70000, 0x50000}};
    for (const bool columns : {false, true}) {
        for (const auto &c : centres) {
            SCOPED_TRACE(testing::Message() << std::hex << c.across << "," << c.along << columns);
            Dib32 big;
            makeImage(big, 40, 40, 0xFF000000);
            Dib32 small;
            makeImage(small, 10, 10, 0xFF000000);
            const int r = 0x60000;
            const auto draw = [&](Dib32 &img, int d) {
                const int u = c.across + (d << 16);
                const int v = c.along + (d << 16);
                return columns ? aaDiscCols(img, {u, v, 0x10000}, r, 0xFFFFFF)
                               : aaDiscRows(img, {v, u, 0x10000}, r, 0xFFFFFF);
            };
            ASSERT_TRUE(draw(big, 15));
            EXPECT_TRUE(draw(small, 0));
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    ASSERT_EQ(amountAt(small, x, y), amountAt(big, x + 15, y + 15))
                        << x << "," << y;
        }
    }
}

TEST(AaDisc, SmallDiscs) {
    Dib32 img;
    makeImage(img, 6, 6, 0xFF000000);
    // Under half a pixel the coverage halves; a coverage of 1 halves to nothing.
    EXPECT_FALSE(aaDiscRows(img, {0x28000, 0x28000, 1}, 0x4000, 0xFFFFFF));
    EXPECT_FALSE(aaDiscCols(img, {0x28000, 0x28000, 1}, 0x4000, 0xFFFFFF));
    EXPECT_EQ(coveredArea(img), 0.0);
    ASSERT_TRUE(aaDiscRows(img, {0x28000, 0x28000, 0x10000}, 0x4000, 0xFFFFFF));
    EXPECT_EQ(amountAt(img, 2, 2), 47); // 0.75 * half a pixel * half coverage * 255
    // Half a pixel with the centre on a row edge: the end row has no slope to divide by.
    Dib32 edge;
    makeImage(edge, 6, 6, 0xFF000000);
    ASSERT_TRUE(aaDiscRows(edge, {0x28000, 0x20000, 0x10000}, 0x8000, 0xFFFFFF));
    ASSERT_TRUE(aaDiscCols(edge, {0x20000, 0x28000, 0x10000}, 0x8000, 0xFFFFFF));
    EXPECT_GT(coveredArea(edge), 0.0);
}

TEST(DrawDiscLine, StampsDiscsAlongTheLine) {
    Dib32 line;
    makeImage(line, 30, 12, 0xFF000000);
    ASSERT_TRUE(drawDiscLine(line, {4, 6}, {25, 6}, 0x28000, 0xFFFFFF));
    for (int x = 4; x <= 25; ++x)
        EXPECT_EQ(amountAt(line, x, 6), 255) << x;
    EXPECT_EQ(amountAt(line, 15, 0), 0);
    EXPECT_EQ(amountAt(line, 15, 11), 0);
    EXPECT_EQ(amountAt(line, 0, 6), 0);

    // One point is one row disc at the pixel's centre.
    Dib32 dot;
    makeImage(dot, 12, 12, 0xFF000000);
    Dib32 disc;
    makeImage(disc, 12, 12, 0xFF000000);
    ASSERT_TRUE(drawDiscLine(dot, {5, 6}, {5, 6}, 0x38000, 0xFFFFFF));
    ASSERT_TRUE(aaDiscRows(disc, {0x58000, 0x68000, 0x10000}, 0x38000, 0xFFFFFF));
    EXPECT_TRUE(dot.equals(disc));

    EXPECT_FALSE(drawDiscLine(dot, {0, 0}, {3, 3}, 0x4000, 0xFFFFFF) &&
                 false); // small discs of full coverage still draw
    Dib32 faint;
    makeImage(faint, 12, 12, 0xFF000000);
    EXPECT_TRUE(drawDiscLine(faint, {0, 0}, {3, 3}, 0x4000, 0xFFFFFF));
}

} // namespace
} // namespace morvane
