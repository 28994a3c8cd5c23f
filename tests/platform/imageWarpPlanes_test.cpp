#include "platform/imageWarpPlanes.h"

#include "support/warpReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace morvane {
namespace {

using test::RefPlane;

constexpr int kInterpolations[] = {interNearest, interLinear, interCubic, interSuper, interLanczos};

// Four planes of 70 x 50: noise on the left, smooth ramps on the right.
std::vector<RefPlane> sourcePlanes() {
    std::vector<RefPlane> planes(4, RefPlane(70, 50));
    std::mt19937 rng(9);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x)
                planes[c].row(y)[x] =
                    x < 35 ? std::uint8_t(rng()) : std::uint8_t(3 * x + 2 * y + 40 * c);
    return planes;
}

struct Target {
    int w, h;
    std::vector<std::vector<std::uint8_t>> px;
    Target(int w_, int h_, int planes = 4)
        : w(w_), h(h_), px(planes, std::vector<std::uint8_t>(std::size_t(w_ * h_), 77)) {}
    int at(int c, int x, int y) const { return px[c][std::size_t(y * w + x)]; }
};

WarpPlanes warpPlanes(const std::vector<RefPlane> &src, Target &dst, int first, int count) {
    WarpPlanes wp;
    wp.count = count;
    wp.srcSize = {src[0].w, src[0].h};
    wp.dstStride = dst.w;
    for (int c = 0; c < count; ++c) {
        wp.src[c] = src[first + c].px.data();
        wp.srcStride[c] = src[0].w;
        wp.dst[c] = dst.px[first + c].data();
    }
    return wp;
}

struct Map {
    const char *what;
    double scale, degrees, shear, tx, ty;
};
const Map kMaps[] = {
    {"rotation", 1.0, 15.0, 0.0, 20.0, 5.0},
    {"half size", 0.5, 0.0, 0.0, 3.3, 2.6},
    {"reduced and turned", 0.4, -30.0, 0.0, 20.0, 30.0},
    {"enlarged and sheared", 1.7, 0.0, 0.3, -4.5, -3.0},
};

void coeffsOf(const Map &m, AffineCoeffs c) {
    const double a = m.degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(a) * m.scale, sn = std::sin(a) * m.scale;
    c[0][0] = cs, c[0][1] = -sn + m.shear, c[0][2] = m.tx;
    c[1][0] = sn, c[1][1] = cs, c[1][2] = m.ty;
}

// Against the definitions; and the planes of an image go through one pass, while each plane
// alone (the portable form) must give the same bytes as all of them together (which may take
// the vector form).
TEST(PlanarWarps, AffineWarpsMatchTheDefinitionsWithinOneLevel) {
    const auto src = sourcePlanes();
    for (const Map &m : kMaps)
        for (int interpolation : kInterpolations) {
            SCOPED_TRACE(testing::Message() << m.what << " interpolation " << interpolation);
            AffineCoeffs c;
            coeffsOf(m, c);
            double inv[6];
            ASSERT_TRUE(invertAffineCoeffs(c, inv));
            Target dst(100, 90);
            const ImageRect rect{2, 1, 96, 85};
            ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, dst, 0, 4), rect, c, interpolation),
                      imageOk);
            std::int64_t written = 0;
            for (int y = 0; y < dst.h; ++y)
                for (int x = 0; x < dst.w; ++x) {
                    const bool inRect = x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
                                        y < rect.y + rect.height;
                    for (int p = 0; p < 4; ++p) {
                        double value = 0, near = 0;
                        const bool hit = inRect && test::refWarpPixel(src[p], inv, x, y,
                                                                      interpolation, value, near);
                        if (near < 1e-3)
                            continue; // on the domain's edge either answer is right
                        if (!hit) {
                            ASSERT_EQ(dst.at(p, x, y), 77) << p << " at " << x << "," << y;
                            continue;
                        }
                        ++written;
                        ASSERT_NEAR(dst.at(p, x, y), value, 1.0 + 1e-9)
                            << p << " at " << x << "," << y;
                    }
                }
            EXPECT_GT(written, 1000);
            Target alone(100, 90);
            for (int p = 0; p < 4; ++p)
                ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, alone, p, 1), rect, c, interpolation),
                          imageOk);
            EXPECT_EQ(dst.px, alone.px);
        }
}

// A render warps its blocks one by one through one source cache, which is filled for several
// blocks ahead and refilled when the planes or the part tapped change: every block must still
// get the bytes of each plane warped alone.
TEST(PlanarWarps, WarpsThroughOneSourceCacheGiveThePlanesAloneBytes) {
    const auto src = sourcePlanes();
    for (const Map &m : kMaps)
        for (int interpolation : {interNearest, interLinear}) {
            SCOPED_TRACE(testing::Message() << m.what << " interpolation " << interpolation);
            AffineCoeffs c;
            coeffsOf(m, c);
            WarpSourceCache cache;
            Target cached(96, 96), alone(96, 96);
            // 16 x 16 tiles, row by row, the three-plane group between them now and then.
            for (int ty = 0; ty < 96; ty += 16)
                for (int tx = 0; tx < 96; tx += 16) {
                    const ImageRect tile{tx, ty, 16, 16};
                    const int count = (tx / 16 + ty / 16) % 5 == 4 ? 3 : 4;
                    WarpPlanes wp = warpPlanes(src, cached, 0, count);
                    wp.cache = &cache;
                    ASSERT_EQ(warpAffinePlanes8u(wp, tile, c, interpolation), imageOk);
                    if (count == 3) {
                        ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, cached, 3, 1), tile, c,
                                                     interpolation),
                                  imageOk);
                    }
                    for (int p = 0; p < 4; ++p)
                        ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, alone, p, 1), tile, c,
                                                     interpolation),
                                  imageOk);
                }
            EXPECT_EQ(cached.px, alone.px);
        }
}

// The linear warp in 16.16 as the portable kernel defines it: runs of 256 pixels stepped from
// a rounded start, taps clamped to the edge, weights in 2048ths. -1 where nothing is written.
int linearModel(const RefPlane &p, const double inv[6], ImageRect r, int x, int y) {
    const int runStart = r.x + (x - r.x) / 256 * 256, k = x - runStart;
    const std::int64_t fx = std::llround((inv[0] * runStart + inv[1] * y + inv[2]) * 65536.0) +
                            k * std::llround(inv[0] * 65536.0);
    const std::int64_t fy = std::llround((inv[3] * runStart + inv[4] * y + inv[5]) * 65536.0) +
                            k * std::llround(inv[3] * 65536.0);
    if (fx < 0 || fy < 0 || fx > std::int64_t{p.w - 1} * 65536 ||
        fy > std::int64_t{p.h - 1} * 65536)
        return -1;
    const int x0 = int(fx >> 16), y0 = int(fy >> 16);
    const std::uint32_t ax = std::uint32_t(fx >> 5) & 2047, ay = std::uint32_t(fy >> 5) & 2047;
    const std::uint32_t t = p.at(x0, y0) * (2048 - ax) + p.at(x0 + 1, y0) * ax;
    const std::uint32_t b = p.at(x0, y0 + 1) * (2048 - ax) + p.at(x0 + 1, y0 + 1) * ax;
    return int((t * (2048 - ay) + b * ay + (1u << 21)) >> 22);
}

// Scales without rotation read their rows straight from the planes; every byte must be the
// portable kernel's, over source widths around the row kernel's 16-byte window, destination
// widths that leave part groups, odd offsets, runs longer than 256, mirrored and steep steps.
TEST(PlanarWarps, LinearScalesGiveThePortableKernelsBytes) {
    struct Case {
        int srcW, srcH;
        double sx, sy, tx, ty;
        ImageRect rect;
        int dstW, dstH;
    };
    const Case cases[] = {
        {70, 50, 2.0, 2.0, 0.3, -0.7, {3, 1, 137, 97}, 141, 99},
        {70, 50, 0.5, 0.5, 1.25, 0.5, {1, 2, 35, 25}, 37, 28},
        {70, 50, 1.37, 0.61, -2.2, 3.1, {5, 3, 91, 29}, 99, 33},
        {70, 50, 0.26, 1.0, 0.0, 0.0, {0, 0, 19, 50}, 20, 50},     // steps of nearly four pixels
        {70, 50, 0.24, 1.0, 0.0, 0.0, {0, 0, 17, 50}, 20, 50},     // more than four: another path
        {70, 50, -1.5, 1.5, 104.0, 0.4, {2, 2, 103, 70}, 106, 75}, // mirrored
        {16, 9, 3.0, 3.0, 0.1, 0.1, {1, 1, 46, 25}, 48, 27},       // one window wide
        {17, 5, 1.0, 1.0, 0.5, 0.5, {0, 0, 17, 5}, 17, 5},
        {12, 12, 2.0, 2.0, 0.0, 0.0, {0, 0, 24, 24}, 24, 24}, // narrower than a window
        {300, 8, 2.0, 1.0, 0.7, 0.0, {3, 0, 597, 8}, 600, 8}, // several runs per row
    };
    std::mt19937 rng(21);
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message()
                     << t.srcW << "x" << t.srcH << " by " << t.sx << "," << t.sy);
        std::vector<RefPlane> src(4, RefPlane(t.srcW, t.srcH));
        for (auto &plane : src)
            for (auto &v : plane.px)
                v = std::uint8_t(rng());
        const AffineCoeffs c = {{t.sx, 0, t.tx}, {0, t.sy, t.ty}};
        double inv[6];
        ASSERT_TRUE(invertAffineCoeffs(c, inv));
        for (int count : {4, 3, 1}) {
            Target dst(t.dstW, t.dstH);
            ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, dst, 0, count), t.rect, c, interLinear),
                      imageOk);
            for (int p = 0; p < count; ++p)
                for (int y = 0; y < t.dstH; ++y)
                    for (int x = 0; x < t.dstW; ++x) {
                        const bool inRect = x >= t.rect.x && x < t.rect.x + t.rect.width &&
                                            y >= t.rect.y && y < t.rect.y + t.rect.height;
                        const int want = inRect ? linearModel(src[p], inv, t.rect, x, y) : -1;
                        ASSERT_EQ(dst.at(p, x, y), want < 0 ? 77 : want)
                            << count << " planes, plane " << p << " at " << x << "," << y;
                    }
        }
    }
}

TEST(PlanarWarps, FlatImagesStayFlat) {
    std::vector<RefPlane> src(2, RefPlane(30, 20));
    std::fill(src[0].px.begin(), src[0].px.end(), 200);
    std::fill(src[1].px.begin(), src[1].px.end(), 3);
    AffineCoeffs c;
    coeffsOf({"", 0.3, 40.0, 0.0, 10.0, 5.0}, c);
    for (int interpolation : kInterpolations) {
        Target dst(40, 40, 2);
        ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, dst, 0, 2), {0, 0, 40, 40}, c, interpolation),
                  imageOk);
        for (int i = 0; i < 40 * 40; ++i) {
            ASSERT_TRUE(dst.px[0][std::size_t(i)] == 200 || dst.px[0][std::size_t(i)] == 77);
            ASSERT_TRUE(dst.px[1][std::size_t(i)] == 3 || dst.px[1][std::size_t(i)] == 77);
        }
    }
}

// A quadrilateral that is the affine image of the source rectangle maps like the affine warp,
// away from the rectangle's edges (where the quad warp reads nothing outside it).
TEST(PlanarWarps, ParallelogramQuadMatchesTheAffineWarp) {
    const auto src = sourcePlanes();
    const ImageRect srcRect{3, 2, 60, 44};
    for (int interpolation : {interNearest, interLinear, interCubic, interLanczos}) {
        SCOPED_TRACE(interpolation);
        AffineCoeffs c;
        coeffsOf({"", 1.2, 20.0, 0.0, 15.0, -2.0}, c);
        double quad[8];
        const double xs[4] = {3.0, 62.0, 62.0, 3.0}, ys[4] = {2.0, 2.0, 45.0, 45.0};
        for (int i = 0; i < 4; ++i) {
            quad[2 * i] = c[0][0] * xs[i] + c[0][1] * ys[i] + c[0][2];
            quad[2 * i + 1] = c[1][0] * xs[i] + c[1][1] * ys[i] + c[1][2];
        }
        Target byQuad(90, 90), byMatrix(90, 90);
        const ImageRect rect{0, 0, 90, 90};
        ASSERT_EQ(
            warpBilinearPlanes8u(warpPlanes(src, byQuad, 0, 4), rect, srcRect, quad, interpolation),
            imageOk);
        ASSERT_EQ(warpAffinePlanes8u(warpPlanes(src, byMatrix, 0, 4), rect, c, interpolation),
                  imageOk);
        double inv[6];
        ASSERT_TRUE(invertAffineCoeffs(c, inv));
        int compared = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x) {
                const double sx = inv[0] * x + inv[1] * y + inv[2];
                const double sy = inv[3] * x + inv[4] * y + inv[5];
                const bool inside = sx > 7 && sx < 58 && sy > 6 && sy < 41;
                const bool outside = sx < 2 || sx > 63 || sy < 1 || sy > 46;
                for (int p = 0; p < 4; ++p) {
                    if (outside) {
                        ASSERT_EQ(byQuad.at(p, x, y), 77) << x << "," << y;
                    }
                    if (!inside)
                        continue;
                    ++compared;
                    const double near = std::min(std::fabs(sx + 0.5 - std::round(sx + 0.5)),
                                                 std::fabs(sy + 0.5 - std::round(sy + 0.5)));
                    // Positions are stepped in 16.16: near a half either pixel is right.
                    if (interpolation == interNearest && near < 1e-3)
                        continue;
                    ASSERT_NEAR(byQuad.at(p, x, y), byMatrix.at(p, x, y), 1) << x << "," << y;
                }
            }
        EXPECT_GT(compared, 1000);
    }
}

// A source rectangle reaching past the source maps as a whole; pixels whose source point lies
// beyond the source keep their values.
TEST(PlanarWarps, QuadOverARectanglePastTheSourceDrawsOnlyWhatExists) {
    const auto src = sourcePlanes();
    const ImageRect srcRect{-10, -4, 80, 54}; // the source is 70 x 50
    // Corners moved by (5, 5): destination (i, j) reads source (i - 5, j - 5).
    const double quad[8] = {-5, 1, 74, 1, 74, 54, -5, 54};
    Target dst(90, 70);
    ASSERT_EQ(warpBilinearPlanes8u(warpPlanes(src, dst, 0, 4), {0, 0, 90, 70}, srcRect, quad,
                                   interNearest),
              imageOk);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
            const int sx = x - 5, sy = y - 5;
            const bool in = sx >= 0 && sx < 70 && sy >= 0 && sy < 50;
            for (int p = 0; p < 4; ++p)
                ASSERT_EQ(dst.at(p, x, y), in ? src[p].at(sx, sy) : 77) << x << "," << y;
        }
}

TEST(PlanarWarps, Refusals) {
    const auto src = sourcePlanes();
    Target dst(10, 10);
    const AffineCoeffs id = {{1, 0, 0}, {0, 1, 0}};
    WarpPlanes wp = warpPlanes(src, dst, 0, 4);
    EXPECT_EQ(warpAffinePlanes8u(wp, {0, 0, 10, 10}, id, 3), imageInterpolationError);
    EXPECT_EQ(warpAffinePlanes8u(wp, {0, 0, 11, 10}, id, interLinear), imageRectError);
    const AffineCoeffs singular = {{1, 2, 0}, {2, 4, 0}};
    EXPECT_EQ(warpAffinePlanes8u(wp, {0, 0, 10, 10}, singular, interLinear), imageFactorError);
    const AffineCoeffs tiny = {{1e-9, 0, 0}, {0, 1e-9, 0}};
    EXPECT_EQ(warpAffinePlanes8u(wp, {0, 0, 10, 10}, tiny, interLinear), imageFactorError);
    wp.count = 5;
    EXPECT_EQ(warpAffinePlanes8u(wp, {0, 0, 10, 10}, id, interLinear), imageChannelError);
    wp.count = 4;
    const double flat[8] = {0, 0, 5, 5, 10, 10, 0, 9};
    EXPECT_EQ(warpBilinearPlanes8u(wp, {0, 0, 10, 10}, {75, 0, 20, 10}, flat, interLinear),
              imageRectError);
    const AffineCoeffs far = {{1, 0, 1e6}, {0, 1, 0}};
    EXPECT_EQ(warpAffineCoverage({70, 50}, {0, 0, 10, 10}, far, interLinear), 0);
    EXPECT_EQ(warpAffineCoverage({70, 50}, {0, 0, 10, 10}, id, interLinear), 100);
    for (const auto &row : dst.px)
        for (std::uint8_t v : row)
            ASSERT_EQ(v, 77) << "refused warps write nothing";
}

} // namespace
} // namespace morvane
