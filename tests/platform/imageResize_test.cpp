/*
 * Tests the 8-bit image resizer through properties its results must have: flat input stays flat,
 * mirrored input gives mirrored output, and tiles, single channels, parts and changed areas
 * reproduce the bytes of a full resize. Image holds the pixels, randomImage fills one repeatably
 * from a seed, and resized makes the whole-image call that several tests use as their reference.
 * Destinations start filled with a marker byte, so pixels the resizer left alone can be told from
 * those it wrote. The last test feeds bad arguments and expects a status and an untouched
 * destination.
 */
#include "platform/imageResize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Rows are packed without padding and channels are interleaved, so the stride in bytes is simply w
// * ch.
struct Image {
    int w, h, ch;
    Bytes px;
    Image(int w_, int h_, int ch_, std::uint8_t fill = 0)
        : w(w_), h(h_), ch(ch_), px(std::size_t(w_ * h_ * ch_), fill) {}
    int stride() const { return w * ch; }
    // In an image 10 wide with 4 channels, pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48.
    std::uint8_t &at(int x, int y, int c = 0) { return px[std::size_t((y * w + x) * ch + c)]; }
    ImageSize size() const { return {w, h}; }
    ImageRect rect() const { return {0, 0, w, h}; }
};

Image randomImage(int w, int h, int ch, unsigned seed) {
    Image im(w, h, ch);
    // The standard fixes the output sequence of mt19937 for a given seed, so a failing picture can
    // be reproduced anywhere.
    std::mt19937 rng(seed);
    for (auto &v : im.px)
        v = std::uint8_t(rng());
    return im;
}

// Resizes the whole source with factors that are the exact size ratios, such as 40 / 23 for a
// width going from 23 to 40. The status is checked with EXPECT because ASSERT can only be used in
// functions returning void; after a failure the caller still gets an image.
Image resized(const Image &src, int w, int h, int interpolation) {
    Image out(w, h, src.ch, 0xEE);
    EXPECT_EQ(resize8u(src.px.data(), src.size(), src.stride(), src.rect(), out.px.data(),
                       out.stride(), out.size(), double(w) / src.w, double(h) / src.h,
                       interpolation, src.ch),
              imageOk);
    return out;
}

const int allKinds[] = {interNearest, interLinear, interCubic, interSuper, interLanczos};

TEST(ImageResize, FlatImageStaysFlat) {
    for (int ch : {1, 4})
        for (int kind : allKinds)
            for (auto [w, h] :
                 {std::pair{7, 5}, std::pair{40, 40}, std::pair{131, 3}, std::pair{600, 2}}) {
                SCOPED_TRACE(std::to_string(ch) + " ch, kind " + std::to_string(kind) + ", " +
                             std::to_string(w) + "x" + std::to_string(h));
                // A flat result needs filter weights that add up to one at every output, borders
                // included; otherwise 201 would drift. The sizes also mix directions: 131x3
                // enlarges the width from 23 while it reduces the height from 17.
                const Image src(23, 17, ch, 201);
                const Image out = resized(src, w, h, kind);
                EXPECT_EQ(out.px, Bytes(out.px.size(), 201));
            }
}

TEST(ImageResize, SameSizeIsIdentity) {
    // At factor 1 each output centre falls on a source centre, so every kind must hand back that
    // pixel unchanged.
    const Image src = randomImage(19, 13, 4, 5);
    for (int kind : allKinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(resized(src, 19, 13, kind).px, src.px);
    }
}

TEST(ImageResize, HalvingACheckerboardAverages) {
    Image src(32, 32, 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            src.at(x, y) = (x + y) % 2 ? 255 : 0;
    // Each 2x2 block holds two pixels of 0 and two of 255, a mean of 127.5. interNearest is left
    // out because it picks a pixel instead of averaging. The two outermost rows and columns are
    // skipped, as wider filters can reach past the image border there.
    for (int kind : {interLinear, interCubic, interSuper, interLanczos}) {
        SCOPED_TRACE(kind);
        Image out = resized(src, 16, 16, kind);
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x) {
                EXPECT_GE(out.at(x, y), 126);
                EXPECT_LE(out.at(x, y), 129);
            }
    }
    // Supersampling averages the exact footprint everywhere, edges included.
    const Image super = resized(src, 16, 16, interSuper);
    // 127.5 has no byte of its own, so rounding either way is accepted.
    for (auto v : super.px)
        EXPECT_TRUE(v == 127 || v == 128);
}

TEST(ImageResize, MirroredSourceGivesMirroredResult) {
    Image src = randomImage(37, 11, 1, 9);
    Image mirror = src;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            mirror.at(x, y) = src.at(src.w - 1 - x, y);
    // interNearest is left out: where a sample falls between two pixels it has to choose one, and
    // that choice need not mirror.
    for (int kind : {interLinear, interCubic, interSuper, interLanczos}) {
        for (int w : {13, 29, 90}) {
            SCOPED_TRACE(std::to_string(kind) + " to " + std::to_string(w));
            Image a = resized(src, w, 7, kind), b = resized(mirror, w, 7, kind);
            // Column x is compared with column w - 1 - x, so at width 13 column 0 meets column 12.
            // A difference of 1 is allowed for rounding, since the mirrored sums add their terms
            // in another order.
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < w; ++x)
                    EXPECT_LE(std::abs(a.at(x, y) - b.at(w - 1 - x, y)), 1);
        }
    }
}

// A resize done tile by tile with the shifted form, each tile started at the source position
// of its first pixel, equals the resize of the whole image.
TEST(ImageResize, ShiftedTilesJoinWithoutSeams) {
    const Image src = randomImage(90, 70, 4, 2);
    for (int kind : allKinds)
        for (double factor : {0.37, 0.5, 1.6}) {
            SCOPED_TRACE(std::to_string(kind) + " x" + std::to_string(factor));
            // The sizes are cut to whole pixels: 90 * 0.37 = 33.3 gives 33. The factor is
            // therefore not exactly w / src.w, and the call below passes the factor itself instead
            // of going through resized.
            const int w = int(src.w * factor), h = int(src.h * factor);
            Image whole(w, h, 4);
            ASSERT_EQ(resize8u(src.px.data(), src.size(), src.stride(), src.rect(), whole.px.data(),
                               whole.stride(), whole.size(), factor, factor, kind, 4),
                      imageOk);
            // These are the source steps per destination pixel, which the shifted form takes in
            // place of factors. Every tile must use the same steps, or its samples would drift
            // from those of the whole resize.
            double fx = 0, fy = 0;
            ASSERT_EQ(resizeFractions(src.size(), src.rect(), factor, factor, kind, &fx, &fy),
                      imageOk);
            Image tiled(w, h, 4, 0xEE);
            for (int ty = 0; ty < h; ty += 16)
                for (int tx = 0; tx < w; tx += 16) {
                    // The tile's start in the source is split into a whole pixel and a remainder,
                    // passed as the shift. At factor 0.37 the step is about 2.70, so tx = 16 lands
                    // near 43.24: x0 is 43 and the shift about 0.24.
                    const int x0 = int(tx * fx), y0 = int(ty * fy);
                    // The two extra pixels make up for the fractions cut off by int, and min keeps
                    // the span inside the source. Wide filters read beyond the span, so the full
                    // source and its size are passed as well; taps clamped at the span's edge
                    // would leave seams.
                    const ImageRect span{x0, y0, std::min(src.w - x0, int(16 * fx) + 2),
                                         std::min(src.h - y0, int(16 * fy) + 2)};
                    // Tiles at the right and bottom are cut to what is left: a width of 33 is done
                    // as 16, 16 and 1.
                    const ImageSize tile{std::min(16, w - tx), std::min(16, h - ty)};
                    ASSERT_EQ(resizeShift8uC4(src.px.data(), src.size(), src.stride(), span,
                                              &tiled.at(tx, ty), tiled.stride(), tile, fx, fy,
                                              tx * fx - x0, ty * fy - y0, kind),
                              imageOk);
                }
            EXPECT_TRUE(tiled.px == whole.px);
        }
}

// Four channels are resized together in vectors (two pixels to a vector where the processor
// has AVX2, an odd last pixel alone), one channel alone in plain floats: each channel of the
// four must get exactly the bytes it gets resized alone, for every kind, reduced and enlarged,
// from the image's corner and from inside it, at widths that leave a pixel over and not.
TEST(ImageResize, FourChannelsGiveEachChannelsOwnBytes) {
    const Image src = randomImage(83, 61, 4, 5);
    struct Case {
        ImageRect from;
        int w, h;
        double xFactor, yFactor;
    };
    const auto whole = [&](int w, int h) {
        return Case{src.rect(), w, h, double(w) / src.w, double(h) / src.h};
    };
    // The display's tiles at 33 % lower the factor a little so that no tile overflows.
    constexpr double third = 0.33 - 1e-7;
    // The rows that begin with a rectangle give factors of their own, which need not fill the
    // destination exactly: 50 columns at about 0.33 make 16.5, of which 16 are produced.
    const Case cases[] = {
        whole(27, 20),
        whole(41, 30),
        whole(124, 91),
        whole(83, 61),
        whole(9, 57),
        whole(1, 3),
        whole(2, 2),
        {{0, 0, 83, 61}, 27, 20, third, third},
        {{33, 17, 50, 44}, 16, 14, third, third},
        {{50, 3, 33, 58}, 11, 19, third, third},
        {{7, 9, 70, 50}, 21, 16, 0.3, 0.31},
        {{12, 20, 64, 40}, 16, 10, 0.25, 0.25},
        {{5, 5, 60, 50}, 43, 36, 0.71, 0.71},
        {{40, 30, 20, 20}, 32, 32, 1.6, 1.6},
    };
    for (int kind : allKinds)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(kind) + ", " + std::to_string(c.w) + "x" +
                         std::to_string(c.h) + " from " + std::to_string(c.from.x) + ", " +
                         std::to_string(c.from.y));
            // Stride and channel count come from the image passed in, while rectangle, sizes,
            // factors and kind come from the case, so the two runs being compared can differ in
            // nothing but the channels.
            const auto run = [&](const Image &image) {
                Image out(c.w, c.h, image.ch, 0xEE);
                EXPECT_EQ(resize8u(image.px.data(), image.size(), image.stride(), c.from,
                                   out.px.data(), out.stride(), out.size(), c.xFactor, c.yFactor,
                                   kind, image.ch),
                          imageOk);
                return out;
            };
            const Image together = run(src);
            for (int ch = 0; ch < 4; ++ch) {
                // Collects every fourth byte, starting at ch, into a plane with the same geometry
                // as the source.
                Image plane(src.w, src.h, 1);
                for (int y = 0; y < src.h; ++y)
                    for (int x = 0; x < src.w; ++x)
                        plane.at(x, y) = src.px[std::size_t((y * src.w + x) * 4 + ch)];
                const Image alone = run(plane);
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x)
                        ASSERT_EQ(together.px[std::size_t((y * c.w + x) * 4 + ch)],
                                  alone.px[std::size_t(y * c.w + x)])
                            << "channel " << ch << " at " << x << ", " << y;
            }
        }
}

// A part of the destination gets exactly the bytes the whole resize gives it; outside it,
// at most the column on either side that shares its two-pixel vectors is written (with the
// whole resize's bytes too) and everything else keeps what was there. Parts start and end
// at odd and even columns, take the odd last column of an odd width alone, reach past the
// destination, and miss it.
TEST(ImageResize, PartGetsTheWholeResizesBytes) {
    const Image src = randomImage(83, 61, 4, 11);
    struct Case {
        const char *name;
        int w, h;
        ImageRect part;
    };
    const Case cases[] = {
        {"even to even", 27, 20, {4, 3, 10, 6}},
        {"odd to odd", 27, 20, {5, 2, 9, 7}},
        {"odd to even", 28, 21, {3, 0, 8, 21}},
        {"the odd last column", 27, 20, {26, 5, 1, 4}},
        {"one pixel", 41, 30, {17, 11, 1, 1}},
        {"past the corner", 41, 30, {30, 22, 40, 40}},
        {"before the corner", 41, 30, {-5, -5, 8, 9}},
        {"everything", 124, 91, {0, 0, 124, 91}},
        {"outside", 27, 20, {27, 0, 5, 5}},
        {"empty", 27, 20, {3, 3, 0, 4}},
    };
    for (int kind : allKinds)
        for (int ch : {1, 4})
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind) + ", " +
                             std::to_string(ch) + " channels");
                Image source(src.w, src.h, ch);
                // For one channel this takes the first 83 * 61 random bytes as they lie, not a
                // channel of src. Any noise will do, because whole and part are made from the same
                // source.
                for (std::size_t i = 0; i < source.px.size(); ++i)
                    source.px[i] = src.px[i];
                Image whole = resized(source, c.w, c.h, kind);
                Image part(c.w, c.h, ch, 0xEE);
                // The factors are those of the whole resize, not derived from the part: the part
                // only limits which outputs are produced.
                ASSERT_EQ(resize8u(source.px.data(), source.size(), source.stride(), source.rect(),
                                   part.px.data(), part.stride(), part.size(), double(c.w) / src.w,
                                   double(c.h) / src.h, kind, ch, &c.part),
                          imageOk);
                // Clips the part to the destination. The part at (-5, -5) of size 8x9 leaves
                // columns 0 to 2 and rows 0 to 3.
                const int x0 = std::max(c.part.x, 0), x1 = std::min(c.part.x + c.part.width, c.w);
                const int y0 = std::max(c.part.y, 0), y1 = std::min(c.part.y + c.part.height, c.h);
                // False when the part is empty or misses the destination, and then every pixel
                // must keep its marker. In the "outside" case x0 and x1 are both 27, and without
                // this flag column 26 would be excused as a neighbour.
                const bool some = x0 < x1 && y0 < y1;
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x)
                        for (int k = 0; k < ch; ++k) {
                            const std::uint8_t got = part.at(x, y, k);
                            const bool inside = some && y >= y0 && y < y1 && x >= x0 && x < x1;
                            const bool beside =
                                some && y >= y0 && y < y1 && (x == x0 - 1 || x == x1);
                            if (inside)
                                ASSERT_EQ(got, whole.at(x, y, k)) << x << ", " << y;
                            else if (beside)
                                ASSERT_TRUE(got == 0xEE || got == whole.at(x, y, k))
                                    << x << ", " << y;
                            else
                                ASSERT_EQ(got, 0xEE) << "outside the part at " << x << ", " << y;
                        }
            }
}

// Told which source rectangle changed, a resize works the outputs whose taps read it, each with
// the whole resize's bytes, and leaves the rest: every output the change alters is written,
// and some are not, for every kind, reduced and enlarged, the change inside the source, at
// its edge (where the taps clamp) and one pixel.
TEST(ImageResize, ChangedSourceWorksTheOutputsThatReadIt) {
    const Image before = randomImage(83, 61, 4, 21);
    struct Case {
        const char *name;
        int w, h;
        ImageRect changed;
    };
    const Case cases[] = {
        {"reduced, inside", 27, 20, {30, 20, 12, 9}},
        {"reduced, at the edge", 27, 20, {0, 50, 7, 11}},
        {"reduced, one pixel", 41, 30, {40, 30, 1, 1}},
        {"enlarged, inside", 124, 91, {30, 20, 12, 9}},
        {"enlarged, at the corner", 124, 91, {78, 57, 5, 4}},
    };
    constexpr std::uint8_t kUntouched = 0xEE;
    for (int kind : allKinds)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
            // Only pixels inside the changed rectangle get new bytes. The effect reaches further,
            // because outputs near it also read those pixels, so it is measured by comparing the
            // two full resizes.
            Image after = before;
            std::mt19937 rng(3);
            for (int y = c.changed.y; y < c.changed.y + c.changed.height; ++y)
                for (int x = c.changed.x; x < c.changed.x + c.changed.width; ++x)
                    for (int k = 0; k < 4; ++k)
                        after.at(x, y, k) = std::uint8_t(rng());
            Image was = resized(before, c.w, c.h, kind), now = resized(after, c.w, c.h, kind);
            // Starts from the marker rather than from the old result, so that outputs left alone
            // can be told from outputs computed again.
            Image got(c.w, c.h, 4, kUntouched);
            ASSERT_EQ(resize8u(after.px.data(), after.size(), after.stride(), after.rect(),
                               got.px.data(), got.stride(), got.size(), double(c.w) / after.w,
                               double(c.h) / after.h, kind, 4, nullptr, &c.changed),
                      imageOk);
            int left = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    bool untouched = true, altered = false;
                    for (int k = 0; k < 4; ++k) {
                        untouched = untouched && got.at(x, y, k) == kUntouched;
                        altered = altered || was.at(x, y, k) != now.at(x, y, k);
                    }
                    // A pixel may be skipped only when the change does not alter it. One that is
                    // altered but still holds the marker falls through to the comparison with the
                    // new result and fails there, unless the marker happens to be the right value.
                    if (untouched && !altered) {
                        ++left;
                        continue;
                    }
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(got.at(x, y, k), now.at(x, y, k)) << x << ", " << y;
                }
            // Without this check a resize that ignored the changed rectangle and worked every
            // output would pass.
            EXPECT_GT(left, 0) << "the change narrowed nothing";
        }
}

// A thread keeps the taps of the tiles it resized recently. A resize that differs from an
// earlier one in any one input (origin, fraction, kind, source width, destination width) gets
// the bytes it gets in a thread that never resized anything.
TEST(ImageResize, ResultsDoNotDependOnEarlierResizes) {
    const Image src = randomImage(90, 70, 4, 9);
    struct Call {
        const char *name;
        int srcWidth;
        double shift, fraction;
        int kind, dstWidth;
    };
    const Call base{"base", 90, 0.0, 3.03, interSuper, 16};
    // With a source width of 50 the rectangle is only 40 wide, less than the 16 * 3.03 = 48.5
    // columns the tile covers. The taps then meet the source's edge, which is what makes that
    // variant differ from the base.
    const Call variants[] = {
        {"origin", 90, 0.5, 3.03, interSuper, 16},
        {"fraction", 90, 0.0, 2.5, interSuper, 16},
        {"kind", 90, 0.0, 3.03, interCubic, 16},
        {"source width", 50, 0.0, 3.03, interSuper, 16},
        {"destination width", 90, 0.0, 3.03, interSuper, 15},
    };
    const auto resize = [&](const Call &c) {
        // The buffer is 16x16 for every call, so at destination width 15 the last column keeps the
        // marker and the results stay comparable.
        Image out(16, 16, 4, 0xEE);
        // The stride remains that of the 90-pixel image even when srcWidth is 50, so the narrower
        // source is the left part of the same rows.
        EXPECT_EQ(resizeShift8uC4(src.px.data(), {c.srcWidth, src.h}, src.stride(),
                                  {10, 10, c.srcWidth - 10, 50}, out.px.data(), out.stride(),
                                  {c.dstWidth, 16}, c.fraction, c.fraction, c.shift, c.shift,
                                  c.kind),
                  imageOk);
        return out.px;
    };
    const auto inNewThread = [&](const Call &c) {
        Bytes result;
        std::thread([&] { result = resize(c); }).join();
        return result;
    };
    const Bytes fresh = inNewThread(base);
    for (const Call &v : variants) {
        SCOPED_TRACE(v.name);
        const Bytes own = inNewThread(v);
        ASSERT_NE(own, fresh) << "the variant must change the result";
        // The order matters: the first call leaves the base's taps in the thread, the second must
        // not pick them up for the variant, and the third must not pick up the variant's for the
        // base.
        std::thread([&] {
            EXPECT_EQ(resize(base), fresh);
            EXPECT_EQ(resize(v), own);
            EXPECT_EQ(resize(base), fresh);
        }).join();
    }
}

TEST(ImageResize, EnlargingNearestRepeatsPixels) {
    // At factor 2, linear output x samples the source at (x + 0.5) / 2 - 0.5. For x = 1 that is
    // 0.25, giving 12.5, rounded to 13; for x = 2 it is 0.75, giving 17.5, rounded to 18. Outputs
    // 0 and 3 fall beyond the centres and repeat 10 and 20.
    Image src(2, 1, 1);
    src.at(0, 0) = 10;
    src.at(1, 0) = 20;
    EXPECT_EQ(resized(src, 6, 1, interNearest).px, (Bytes{10, 10, 10, 20, 20, 20}));
    // Linear enlarging interpolates between the two centres and replicates beyond them.
    EXPECT_EQ(resized(src, 4, 1, interLinear).px, (Bytes{10, 13, 18, 20}));
}

TEST(ImageResize, RejectsBadArguments) {
    Image src(8, 8, 4), dst(4, 4, 4, 0x77);
    struct Case {
        const char *name;
        const std::uint8_t *s;
        ImageSize size;
        ImageRect rect;
        double factor;
        int kind;
        int channels;
        int status;
    };
    // The empty source also leaves its 8x8 rectangle outside a zero-width image, so the size has
    // to be checked before the rectangle to give this status. NaN compares false with everything,
    // so a check of the form factor <= 0 would let it through.
    const Case cases[] = {
        {"null source", nullptr, src.size(), src.rect(), 0.5, interLinear, 4, imageNullPointer},
        {"empty source", src.px.data(), {0, 8}, src.rect(), 0.5, interLinear, 4, imageSizeError},
        {"rect outside",
         src.px.data(),
         src.size(),
         {8, 0, 4, 4},
         0.5,
         interLinear,
         4,
         imageRectError},
        {"zero factor", src.px.data(), src.size(), src.rect(), 0.0, interLinear, 4,
         imageFactorError},
        {"nan factor", src.px.data(), src.size(), src.rect(), std::nan(""), interLinear, 4,
         imageFactorError},
        {"unknown kind", src.px.data(), src.size(), src.rect(), 0.5, 3, 4, imageInterpolationError},
        {"three channels", src.px.data(), src.size(), src.rect(), 0.5, interLinear, 3,
         imageChannelError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resize8u(c.s, c.size, src.stride(), c.rect, dst.px.data(), dst.stride(),
                           dst.size(), c.factor, c.factor, c.kind, c.channels),
                  c.status);
        // A refused call must write nothing. All rows share dst, so a stray write would also fail
        // the rows after it.
        EXPECT_EQ(dst.px, Bytes(dst.px.size(), 0x77));
    }
    // The smooth-edge flag is accepted beside any kind.
    EXPECT_EQ(resize8u(src.px.data(), src.size(), src.stride(), src.rect(), dst.px.data(),
                       dst.stride(), dst.size(), 0.5, 0.5, interSuper | interSmoothEdge, 4),
              imageOk);
}

} // namespace
} // namespace morvane
