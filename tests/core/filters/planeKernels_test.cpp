/*
 * Checks the 8-bit box mean, median, convolution, mirror and mask merge kernels against plain
 * reference results. The test of a mask filter fills a source, hands the kernel a pointer to an
 * inner pixel along with the strides, size and mask, then walks the output and works out each
 * pixel again from the same bytes. The filters read around that inner pixel, so the kernel and the
 * reference must agree on where the anchor sits in the mask. The tests share nothing but constant
 * data and can run in any order.
 */
#include "core/filters/planeKernels.h"

#include "filterTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvane {
namespace {

// A source with a border wide enough for every mask of the cases below.
struct Plane {
    // The masks of kKernels reach at most 5 pixels from their anchor (11x11 at 5, 5), so 8 leaves
    // 3 to spare. A mask that reaches further than 8 needs a larger border here.
    static constexpr int kBorder = 8;
    int w, h, stride;
    std::vector<std::uint8_t> px;
    Plane(int w, int h, std::uint32_t seed)
        : w(w), h(h), stride(w + 2 * kBorder),
          px(static_cast<std::size_t>(stride * (h + 2 * kBorder))) {
        // The noise takes buffer coordinates, so inner pixel (0, 0) holds the noise of (8, 8). The
        // border is noise of its own and not a copy of the edge, so a filter that clamped at the
        // edge would give other results.
        for (int y = 0; y < h + 2 * kBorder; ++y)
            for (int x = 0; x < stride; ++x)
                px[static_cast<std::size_t>(y * stride + x)] = test::noiseAt(seed, 0, x, y);
    }
    // Pixel (x, y) of the inner area; the border lies at negative and large coordinates.
    int at(int x, int y) const {
        // Nothing checks the range: x may run from -8 to w + 7 and y from -8 to h + 7. An x beyond
        // that lands in a neighbouring row.
        return px[static_cast<std::size_t>((y + kBorder) * stride + x + kBorder)];
    }
    // Points into px, so it is valid only while the Plane lives. With w = 37 the stride is 53 and
    // the inner area starts at byte 8 * 53 + 8 = 432.
    const std::uint8_t *origin() const { return px.data() + kBorder * stride + kBorder; }
};

// Width and height, then the anchor's column and row inside the mask. {3, 5, 0, 4} has its anchor
// at the bottom left and covers x to x + 2 and y - 4 to y, so a kernel that assumes a centred
// anchor fails on it. Every area is odd, which gives the median a single middle value.
const BoxKernel kKernels[] = {{1, 1, 0, 0}, {3, 3, 1, 1}, {5, 5, 2, 2},
                              {7, 3, 3, 1}, {3, 5, 0, 4}, {11, 11, 5, 5}};

TEST(PlaneKernels, BoxFilterIsTheRoundedMean) {
    const Plane src(37, 23, 1);
    for (const auto &k : kKernels) {
        SCOPED_TRACE(testing::Message() << k.maskW << "x" << k.maskH);
        std::vector<std::uint8_t> out(37 * 23);
        boxFilter8(src.origin(), src.stride, out.data(), 37, {37, 23}, k);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                int sum = 0;
                for (int j = 0; j < k.maskH; ++j)
                    for (int i = 0; i < k.maskW; ++i)
                        sum += src.at(x - k.anchorX + i, y - k.anchorY + j);
                const int n = k.maskW * k.maskH;
                // Adding n / 2 first rounds to nearest: for 3x3 a sum of 13 gives 17 / 9 = 1 and
                // 14 gives 18 / 9 = 2. With n odd no sum lies exactly halfway.
                ASSERT_EQ(out[static_cast<std::size_t>(y * 37 + x)], (sum + n / 2) / n)
                    << x << "," << y;
            }
    }
}

TEST(PlaneKernels, BoxFilterOfTheWidestMasksIsTheRoundedMean) {
    // The largest sums (every byte 255, or the most of them) over the widest masks, and
    // masks whose areas are not powers of two, where a divide by multiplying would slip.
    const BoxKernel kernels[] = {
        {201, 201, 100, 100}, {201, 199, 100, 0}, {3, 201, 1, 200}, {199, 1, 0, 0}};
    // A mask 201 wide sliding over 4 output pixels reads 201 + 3 = 204 columns, so 205 holds the
    // reads of these masks.
    constexpr int kSide = 205, kOut = 4;
    for (const auto &k : kernels) {
        // -1 stands for a pattern of bytes from 233 to 255, which keeps the sums large without a
        // flat source. With 255 the 201x201 sum is 40401 * 255 = 10302255, and the mean must still
        // come back as exactly 255.
        for (int fill : {255, 254, -1}) {
            SCOPED_TRACE(testing::Message() << k.maskW << "x" << k.maskH << " fill " << fill);
            std::vector<std::uint8_t> src(kSide * kSide);
            for (int i = 0; i < kSide * kSide; ++i)
                src[static_cast<std::size_t>(i)] =
                    fill >= 0 ? std::uint8_t(fill) : std::uint8_t(255 - (i * 7919 % 23));
            // Starting at the anchor puts the mask of output (0, 0) on the first byte of src, so
            // no separate border is needed. For {3, 201, 1, 200} that is row 200, column 1.
            const std::uint8_t *origin = src.data() + k.anchorY * kSide + k.anchorX;
            std::vector<std::uint8_t> out(kOut * kOut);
            boxFilter8(origin, kSide, out.data(), kOut, {kOut, kOut}, k);
            for (int y = 0; y < kOut; ++y)
                for (int x = 0; x < kOut; ++x) {
                    std::uint64_t sum = 0;
                    for (int j = 0; j < k.maskH; ++j)
                        for (int i = 0; i < k.maskW; ++i)
                            sum += origin[(y - k.anchorY + j) * kSide + x - k.anchorX + i];
                    const std::uint64_t n = std::uint64_t(k.maskW) * k.maskH;
                    ASSERT_EQ(out[static_cast<std::size_t>(y * kOut + x)], (sum + n / 2) / n)
                        << x << "," << y;
                }
        }
    }
}

// Block-sized outputs (and widths around them) at the radii the blur offers, on noise and on
// the largest values, against sums taken from a summed-area table of the source.
TEST(PlaneKernels, BoxFilterOfBlocksIsTheRoundedMean) {
    const struct {
        int w, h, r, fill; // fill -1: noise
    } cases[] = {{64, 64, 5, -1},   {64, 64, 50, -1}, {61, 7, 50, -1}, {70, 9, 3, -1},
                 {64, 5, 100, 255}, {64, 5, 100, -1}, {9, 9, 0, -1},   {64, 3, 127, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.r << " fill " << c.fill);
        // The output grown by r on each side is just what the masks read: 64 wide at r 50 makes
        // 164.
        const int sw = c.w + 2 * c.r, sh = c.h + 2 * c.r;
        std::vector<std::uint8_t> src(std::size_t(sw) * sh);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                src[std::size_t(y) * sw + x] =
                    c.fill >= 0 ? std::uint8_t(c.fill) : test::noiseAt(9, 0, x, y);
        // table[y][x]: the sum of the source above and left of (x, y).
        std::vector<std::uint64_t> table(std::size_t(sw + 1) * (sh + 1), 0);
        // Row 0 and column 0 of the table stay zero, so the first source row and column need no
        // special case. The sums above and to the left both contain the part above-left, so it is
        // taken off once.
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                table[std::size_t(y + 1) * (sw + 1) + x + 1] =
                    src[std::size_t(y) * sw + x] + table[std::size_t(y) * (sw + 1) + x + 1] +
                    table[std::size_t(y + 1) * (sw + 1) + x] - table[std::size_t(y) * (sw + 1) + x];
        const int m = 2 * c.r + 1;
        const BoxKernel k{m, m, c.r, c.r};
        std::vector<std::uint8_t> out(std::size_t(c.w) * c.h);
        boxFilter8(src.data() + c.r * sw + c.r, sw, out.data(), c.w, {c.w, c.h}, k);
        const auto t = [&](int x, int y) { return table[std::size_t(y) * (sw + 1) + x]; };
        const std::uint64_t n = std::uint64_t(m) * m;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The output's origin is source (r, r), so the mask of output (x, y) starts at
                // source (x, y) and these are the corners of its square. A step in between may
                // wrap below zero; the last term brings the unsigned value back.
                const std::uint64_t sum = t(x + m, y + m) - t(x, y + m) - t(x + m, y) + t(x, y);
                ASSERT_EQ(out[std::size_t(y) * c.w + x], (sum + n / 2) / n) << x << "," << y;
            }
    }
}

TEST(PlaneKernels, MedianIsTheMiddleOfTheSortedSquare) {
    const Plane src(29, 17, 2);
    for (const auto &k : kKernels) {
        SCOPED_TRACE(testing::Message() << k.maskW << "x" << k.maskH);
        std::vector<std::uint8_t> out(29 * 17);
        medianFilter8(src.origin(), src.stride, out.data(), 29, {29, 17}, k);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 29; ++x) {
                std::vector<int> v;
                for (int j = 0; j < k.maskH; ++j)
                    for (int i = 0; i < k.maskW; ++i)
                        v.push_back(src.at(x - k.anchorX + i, y - k.anchorY + j));
                // nth_element settles only the value at this index, which is enough. A 3x5 mask
                // has 15 values, so index 7 has seven on either side.
                std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                ASSERT_EQ(out[static_cast<std::size_t>(y * 29 + x)], v[v.size() / 2])
                    << x << "," << y;
            }
    }
}

// Wide masks over images whose median sits in one coarse level for long stretches (gradients,
// flat areas, a few outliers) as well as over noise: the kept fine counts must follow the
// mask exactly.
TEST(PlaneKernels, WideMediansMatchTheSortedSquare) {
    constexpr int kW = 70, kH = 30, kBorder = 20;
    const int stride = kW + 2 * kBorder;
    struct Image {
        const char *what;
        std::uint8_t (*px)(int x, int y);
    };
    const Image images[] = {
        {"gradient", [](int x, int y) { return std::uint8_t(std::clamp(x + y / 2 + 60, 0, 255)); }},
        {"flat with spikes",
         [](int x, int y) {
             // Flat levels of 100, 116 and 132 that change at buffer columns 40 and 80, with 250
             // wherever the noise is below 20.
             return std::uint8_t(test::noiseAt(5, 0, x, y) < 20 ? 250 : (x / 40) * 16 + 100);
         }},
        {"noise", [](int x, int y) { return test::noiseAt(6, 0, x, y); }},
    };
    const BoxKernel kernels[] = {{41, 41, 20, 20}, {31, 17, 3, 12}};
    for (const auto &im : images)
        for (const auto &k : kernels) {
            SCOPED_TRACE(testing::Message() << im.what << " " << k.maskW << "x" << k.maskH);
            std::vector<std::uint8_t> px(static_cast<std::size_t>(stride * (kH + 2 * kBorder)));
            for (int y = 0; y < kH + 2 * kBorder; ++y)
                for (int x = 0; x < stride; ++x)
                    px[static_cast<std::size_t>(y * stride + x)] = im.px(x, y);
            const std::uint8_t *origin = px.data() + kBorder * stride + kBorder;
            std::vector<std::uint8_t> out(kW * kH);
            medianFilter8(origin, stride, out.data(), kW, {kW, kH}, k);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    std::vector<int> v;
                    for (int j = 0; j < k.maskH; ++j)
                        for (int i = 0; i < k.maskW; ++i)
                            v.push_back(origin[(y - k.anchorY + j) * stride + x - k.anchorX + i]);
                    // These areas are odd as well: 1681 and 527 values have their middles at index
                    // 840 and 263.
                    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                    ASSERT_EQ(out[static_cast<std::size_t>(y * kW + x)], v[v.size() / 2])
                        << x << "," << y;
                }
        }
}

TEST(PlaneKernels, ConvolutionRoundsAndSaturates) {
    const Plane src(19, 13, 3);
    const std::int32_t sharpen[9] = {0, -1, 0, -1, 8, -1, 0, -1, 0};
    const std::int32_t edge[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
    struct Case {
        const std::int32_t *w;
        int divisor;
    };
    // The sharpen weights add up to 4, so divisor 4 keeps a flat area's level, while 3 raises it
    // by a third and leaves fractions to round. The edge weights add up to 0 and their sums can
    // run from -2040 to 2040, past both ends of a byte.
    for (const Case c : {Case{sharpen, 4}, Case{edge, 1}, Case{sharpen, 3}}) {
        std::vector<std::uint8_t> out(19 * 13);
        convolve8(src.origin(), src.stride, out.data(), 19, {19, 13}, {3, 3, 1, 1}, c.w, c.divisor);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 19; ++x) {
                int sum = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        sum += c.w[j * 3 + i] * src.at(x - 1 + i, y - 1 + j);
                const double q = static_cast<double>(sum) / c.divisor;
                // lround takes halves away from zero, so 10 / 4 = 2.5 gives 3. Rounding comes
                // before the clamp: 1022 / 4 = 255.5 becomes 256 and then 255.
                const int expected = std::clamp(static_cast<int>(std::lround(q)), 0, 255);
                ASSERT_EQ(out[static_cast<std::size_t>(y * 19 + x)], expected) << x << "," << y;
            }
    }
}

TEST(PlaneKernels, MirrorTwiceGivesTheOriginal) {
    const Plane src(9, 5, 4);
    for (bool horizontal : {true, false}) {
        std::vector<std::uint8_t> once(45), twice(45);
        mirror8(src.origin(), src.stride, once.data(), 9, {9, 5}, horizontal);
        mirror8(once.data(), 9, twice.data(), 9, {9, 5}, horizontal);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                EXPECT_EQ(twice[static_cast<std::size_t>(y * 9 + x)], src.at(x, y));
                // The round trip alone would also pass for a plain copy, so the first pass is
                // compared with the flipped source: column 0 must hold column 8, or row 0 must
                // hold row 4.
                EXPECT_EQ(once[static_cast<std::size_t>(y * 9 + x)],
                          horizontal ? src.at(8 - x, y) : src.at(x, 4 - y));
            }
    }
}

TEST(PlaneKernels, MaskMergeWeights) {
    struct Case {
        std::uint8_t u, f, m, expected;
    };
    // Weight 255 must give f in full and 0 must leave u as it is, so the scale is 255 and not 256.
    // In the last case 51 / 255 is a fifth: 200 - 100 / 5 = 180.
    const Case cases[] = {
        {0, 255, 128, 128}, {0, 255, 255, 255}, {0, 255, 0, 0}, {200, 100, 51, 180}};
    for (const auto &c : cases) {
        std::uint8_t u = c.u;
        maskMerge8(&u, 1, &c.f, 1, &c.m, 1, {1, 1});
        EXPECT_EQ(u, c.expected) << int(c.u) << " " << int(c.f) << " " << int(c.m);
    }
}

} // namespace
} // namespace morvane
