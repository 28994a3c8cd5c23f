/*
 * Warps small images of seeded noise through the interleaved and single-channel entry points and
 * compares the resulting bytes with a copy, a shift or a quarter turn worked out by hand, or with
 * another warp of the same pixels. Destinations are mostly prefilled with 0x55, so a pixel the
 * warp leaves alone can be told from one it writes. The corner and bound helpers are checked on
 * numbers alone, and refused calls must return their error code and leave the destination as it
 * was.
 */
#include "platform/imageWarp.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    int w, h;
    Bytes px;
    // Pixels are stored as four interleaved bytes with no row padding, so a row's stride is
    // exactly w * 4 bytes.
    Rgba(int w_, int h_, std::uint8_t fill = 0)
        : w(w_), h(h_), px(std::size_t(w_ * h_ * 4), fill) {}
    std::uint8_t *at(int x, int y) { return &px[std::size_t((y * w + x) * 4)]; }
    int stride() const { return w * 4; }
};

Rgba randomImage(int w, int h) {
    Rgba im(w, h);
    // The fixed seed gives the same bytes on every run, so a failure can be reproduced.
    std::mt19937 rng(4);
    for (auto &v : im.px)
        v = std::uint8_t(rng());
    return im;
}

TEST(ImageWarp, IdentityCopies) {
    const Rgba src = randomImage(13, 9);
    const AffineCoeffs id = {{1, 0, 0}, {0, 1, 0}};
    // At whole-pixel positions each of these kernels must give back the sample itself, so the
    // comparison is exact, border pixels included.
    for (int kind : {interNearest, interLinear, interCubic}) {
        Rgba dst(13, 9, 0x55);
        ASSERT_EQ(warpAffine8uC4(src.px.data(), {13, 9}, src.stride(), {0, 0, 13, 9}, dst.px.data(),
                                 dst.stride(), {0, 0, 13, 9}, id, kind),
                  imageOk);
        EXPECT_EQ(dst.px, src.px) << kind;
    }
}

TEST(ImageWarp, PixelsWithoutSourceAreLeftAlone) {
    Rgba src = randomImage(6, 6);
    const AffineCoeffs shift = {{1, 0, 3}, {0, 1, 2}}; // source (x, y) lands at (x + 3, y + 2)
    Rgba dst(10, 10, 0x55);
    ASSERT_EQ(warpAffine8uC4(src.px.data(), {6, 6}, src.stride(), {0, 0, 6, 6}, dst.px.data(),
                             dst.stride(), {0, 0, 10, 10}, shift, interLinear),
              imageOk);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The 6 x 6 source lands on columns 3 to 8 and rows 2 to 7. Destination (3, 2) reads
            // source (0, 0), while column 9 would read source column 6, one past the last. The
            // shift is whole, so even the linear warp must copy exactly.
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 8;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(dst.at(x, y)[c], inside ? src.at(x - 3, y - 2)[c] : 0x55)
                    << x << "," << y;
        }
}

TEST(ImageWarp, QuarterTurnAboutTheCentre) {
    Rgba src = randomImage(8, 8);
    double xs, ys;
    // The shifts keep the centre (3.5, 3.5) in place: at 90 degrees x' = y + xs and y' = -x + ys,
    // which gives xs = 0 and ys = 7.
    rotateShift(3.5, 3.5, 90.0, &xs, &ys);
    Rgba dst(8, 8);
    ASSERT_EQ(rotate8uC4(src.px.data(), {8, 8}, src.stride(), {0, 0, 8, 8}, dst.px.data(),
                         dst.stride(), {0, 0, 8, 8}, 90.0, xs, ys, interLinear),
              imageOk);
    // Counter-clockwise on screen: source (x, y) lands at (y, 7 - x).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(dst.at(y, 7 - x)[c], src.at(x, y)[c]);
}

// One-channel images warp exactly as each channel of a four-channel image.
TEST(ImageWarp, OneChannelMatchesEachOfFour) {
    const Rgba src = randomImage(11, 7);
    double xs, ys;
    rotateShift(5.0, 3.0, 33.0, &xs, &ys);
    for (int kind : {interNearest, interLinear, interCubic}) {
        // Both destinations start at 0x55, so the comparison also requires the two forms to leave
        // the same pixels unwritten.
        Rgba four(12, 10, 0x55);
        ASSERT_EQ(rotate8uC4(src.px.data(), {11, 7}, src.stride(), {0, 0, 11, 7}, four.px.data(),
                             four.stride(), {0, 0, 12, 10}, 33.0, xs, ys, kind),
                  imageOk);
        for (int c = 0; c < 4; ++c) {
            Bytes plane(std::size_t(11 * 7)), one(std::size_t(12 * 10), 0x55);
            for (std::size_t i = 0; i < plane.size(); ++i)
                plane[i] = src.px[i * 4 + std::size_t(c)];
            // Bottom-up rows: the first row's address and a negative stride.
            Bytes flipped(plane.size());
            for (int y = 0; y < 7; ++y)
                std::copy_n(&plane[std::size_t(y * 11)], 11, &flipped[std::size_t((6 - y) * 11)]);
            // Image row 0 is stored last, at offset 66, and each step of -11 bytes reaches the
            // next row down the image.
            ASSERT_EQ(rotate8uC1(&flipped[6 * 11], {11, 7}, -11, {0, 0, 11, 7}, one.data(), 12,
                                 {0, 0, 12, 10}, 33.0, xs, ys, kind),
                      imageOk);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(one[std::size_t(y * 12 + x)], four.at(x, y)[c])
                        << kind << " " << c << " " << x << "," << y;
        }
    }
}

TEST(ImageWarp, BoundOfATurnedRectangle) {
    AffineCoeffs c;
    rotateCoeffs(90.0, 10.0, 20.0, c);
    double quad[4][2], bound[2][2];
    ASSERT_EQ(affineQuad({0, 0, 5, 3}, c, quad), imageOk);
    // Corners are pixel centres, so a width of 5 ends at x = 4, not 5. The turn maps (x, y) to (10
    // + y, 20 - x).
    EXPECT_NEAR(quad[1][0], 10.0, 1e-9); // (4, 0) -> (10, 16)
    EXPECT_NEAR(quad[1][1], 16.0, 1e-9);
    ASSERT_EQ(affineBound({0, 0, 5, 3}, c, bound), imageOk);
    EXPECT_NEAR(bound[0][0], 10.0, 1e-9);
    EXPECT_NEAR(bound[0][1], 16.0, 1e-9);
    EXPECT_NEAR(bound[1][0], 12.0, 1e-9);
    EXPECT_NEAR(bound[1][1], 20.0, 1e-9);
}

TEST(ImageWarp, RejectsBadArguments) {
    Rgba src(4, 4), dst(4, 4, 0x55);
    // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is zero and the matrix
    // has no inverse.
    const AffineCoeffs flat = {{1, 2, 0}, {2, 4, 0}};
    const AffineCoeffs id = {{1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(warpAffine8uC4(src.px.data(), {4, 4}, 16, {0, 0, 4, 4}, dst.px.data(), 16,
                             {0, 0, 4, 4}, flat, interLinear),
              imageFactorError);
    // The source rectangle starts at column 4, just past the last column of a 4-pixel-wide image,
    // so the two share no pixel.
    EXPECT_EQ(warpAffine8uC4(src.px.data(), {4, 4}, 16, {4, 0, 4, 4}, dst.px.data(), 16,
                             {0, 0, 4, 4}, id, interLinear),
              imageRectError);
    EXPECT_EQ(warpAffine8uC4(src.px.data(), {4, 4}, 16, {0, 0, 4, 4}, dst.px.data(), 16,
                             {0, 0, 4, 4}, id, interLanczos),
              imageInterpolationError);
    EXPECT_EQ(dst.px, Bytes(dst.px.size(), 0x55));
}

} // namespace
} // namespace morvane
