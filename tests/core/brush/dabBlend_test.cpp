/*
 * Checks how brush dabs blend, from single bytes through whole pixels to rows, and which hooks a
 * stroke target installs for its settings. Small integer models give the expected bytes, and the
 * pixel models are put together from the byte models. A harness fills a fake engine, lets the
 * target select its hooks from it, and drives them directly. Most rows are compared with the pixel
 * operation of the same setup, but burn and dodge rows remember what the stroke already gave and
 * have a model of their own. Coverage runs from 0 to 255.
 */
#include <gtest/gtest.h>

#include "core/base/hlsColor.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/dabBlend_p.h"
#include "core/brush/strokePenTarget.h"
#include "core/filters/colourFilters.h"
#include "support/penTargetFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace morvane {
namespace {

// ---- independent models of the per-byte operations -----------------------------------------

std::uint32_t modelLerp(std::uint32_t v, std::uint32_t s, std::uint32_t c) {
    // Drops the remainder, so a rising value can fall short: v = 254, s = 255, c = 128 gives 64898
    // / 255 = 254.
    return (v * (255 - c) + s * c) / 255;
}

// Rounded toward the source: from the complements when the value has to rise.
std::uint32_t modelExactLerp(std::uint32_t v, std::uint32_t s, std::uint32_t c) {
    // Working on the complements turns the truncation round: v = 254, s = 255, c = 128 gives 255 -
    // 127 / 255 = 255, where the plain lerp stays at 254.
    if (v < s)
        return 255 - ((255 - v) * (255 - c) + (255 - s) * c) / 255;
    return modelLerp(v, s, c);
}

// Moves by the truncated share of the distance, so it cannot pass the source: 100 toward 200 at c
// = 128 moves by 50 to 150. A distance of 1 is crossed only at full coverage, so 254 stays 254 at
// c = 128.
std::uint32_t modelStepToward(std::uint32_t v, std::uint32_t s, std::uint32_t c) {
    const std::uint32_t e = c * (v < s ? s - v : v - s) / 255;
    return v < s ? v + e : (v > e ? v - e : 0);
}

// The unnamed parameter is the source, which coverage operations do not use. It stays in the
// signature so that the function fits ByteModel.
std::uint32_t modelUnion(std::uint32_t v, std::uint32_t, std::uint32_t c) {
    return v + c - v * c / 255;
}

std::uint32_t modelErase(std::uint32_t v, std::uint32_t, std::uint32_t c) {
    return v - c * v / 255;
}

std::uint32_t modelStrongErase(std::uint32_t v, std::uint32_t, std::uint32_t c) {
    // Without this early return a value of 0 would lose the minimum of 1 and wrap round, and a
    // coverage of 0 would still erase.
    if (v == 0 || c == 0)
        return v;
    return v - std::max<std::uint32_t>(1, c * v / 255);
}

using ByteModel = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);

// Ties the byte hook and the row hook of one operation to the model that both have to match, so
// one table serves the exhaustive byte test and the row test.
struct ByteCase {
    const char *name;
    PenByteBlendFn hook;
    BlendRowFn row;
    ByteModel model;
};

std::vector<ByteCase> byteCases() {
    return {
        {"lerp", dabLerpByte, BlendDispatch::rowMix, modelLerp},
        {"exact lerp", dabExactLerpByte, BlendDispatch::rowMixTowardSource, modelExactLerp},
        {"step toward", dabStepTowardByte, BlendDispatch::rowStepToward, modelStepToward},
        {"alpha union", dabAlphaUnionByte, dabAlphaUnionRow, modelUnion},
        {"erase", dabEraseByte, BlendDispatch::rowReduce, modelErase},
        {"strong erase", dabStrongEraseByte, BlendDispatch::rowReduceAtLeastOne, modelStrongErase},
    };
}

// The hook changes the byte in place. The arguments are narrowed to bytes, so callers must pass
// values below 256.
std::uint8_t applyByte(PenByteBlendFn fn, std::uint32_t v, std::uint32_t s, std::uint32_t c) {
    auto b = static_cast<std::uint8_t>(v);
    fn(&b, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(c));
    return b;
}

TEST(DabBlendBytes, EveryValueAndCoverageMatchesTheModel) {
    // Values and coverages are covered in full, while the sources are limited to the ends, the
    // middle and a few others. That makes 6 * 11 * 65536 = 4325376 comparisons.
    static constexpr std::uint32_t kSources[] = {0, 1, 2, 63, 127, 128, 129, 200, 253, 254, 255};
    for (const ByteCase &k : byteCases())
        for (std::uint32_t s : kSources)
            for (std::uint32_t v = 0; v < 256; ++v)
                for (std::uint32_t c = 0; c < 256; ++c)
                    ASSERT_EQ(applyByte(k.hook, v, s, c), k.model(v, s, c))
                        << k.name << " v " << v << " s " << s << " c " << c;
}

TEST(DabBlendBytes, WorkedValues) {
    EXPECT_EQ(applyByte(dabEraseByte, 200, 0, 255), 0);
    EXPECT_EQ(applyByte(dabEraseByte, 200, 0, 128), 100);
    // The strong eraser removes at least one level, so repeated dabs always reach 0.
    EXPECT_EQ(applyByte(dabStrongEraseByte, 1, 0, 1), 0);
    EXPECT_EQ(applyByte(dabEraseByte, 1, 0, 1), 1);
    EXPECT_EQ(applyByte(dabAlphaUnionByte, 128, 0, 128), 192);
    EXPECT_EQ(applyByte(dabKeepByte, 77, 200, 255), 77);
}

// The row hooks give the byte hooks' values at every length and misalignment, whichever
// build of the rows the processor runs.
TEST(DabBlendBytes, RowHooksMatchTheByteHooksAtEveryLengthAndAlignment) {
    TestRandom random(7);
    for (const ByteCase &k : byteCases())
        for (std::int32_t offset = 0; offset < 4; ++offset)
            for (std::int32_t n = 0; n <= 70; ++n) {
                // The longest run ends at 3 + 70 = 73, so at least 7 bytes lie behind it.
                // Comparing whole vectors catches writes before or after the run.
                std::vector<std::uint8_t> v(80), s(80), c(80);
                for (std::size_t i = 0; i < v.size(); ++i) {
                    v[i] = random.edgyByte();
                    s[i] = random.edgyByte();
                    c[i] = random.edgyByte();
                }
                std::vector<std::uint8_t> expected = v;
                for (std::int32_t i = 0; i < n; ++i)
                    expected[offset + i] =
                        applyByte(k.hook, v[offset + i], s[offset + i], c[offset + i]);
                k.row(v.data() + offset, s.data() + offset, c.data() + offset, n);
                ASSERT_EQ(v, expected) << k.name << " offset " << offset << " n " << n;
            }
}

// ---- pixel operations -------------------------------------------------------------------

struct DabSetup {
    // The numbers follow the engine's kinds as the cases below name them: 0 pen, 1 airbrush, 2
    // blur, 3 eraser, 4 pull, 5 smudge, 6 burn and dodge, 10 colour filter, 11 colour replacement.
    std::int32_t kind = 0;
    std::int32_t mode = 0;
    bool keepAlpha = false;
    bool grey = false;
    // Selects a form within a kind: 1 makes the eraser strong, and turns burn into dodge.
    std::uint8_t variant = 0;
    // 1 makes the painting kinds step toward the colour instead of using the exact lerp.
    std::int32_t rounding = 0;
    bool allowsModes = true;
    bool jitter = false;
    bool noModeColor = false;
};

// A stroke target over a row of pixels, its hooks selected for a setup.
class DabHarness {
public:
    // The engine must be complete before syncFromEngine(), which selects the hooks from it, so a
    // setting that decides a hook has no place after construction.
    explicit DabHarness(const DabSetup &s, std::int32_t width = 96) {
        engine.settings.kind = s.kind;
        engine.settings.ints[1] = s.mode;
        engine.settings.ints[2] = s.rounding;
        engine.settings.variant = s.variant;
        engine.settings.keepAlpha = s.keepAlpha;
        engine.settings.noModeColor = s.noModeColor;
        engine.greyMode = s.grey ? 1 : 0;
        engine.kindAllowsModes = s.allowsModes;
        engine.colorJitterPossible = s.jitter;
        engine.colors.neutral = 0x00C08040;
        // The left edge is negative and the top is 5, so a mix-up of paper positions and plane
        // indices shows up in the row tests.
        planes.create(Box{-10, 5, width, 2}, true);
        target.setPlaneSource(&planes, &engine, nullptr);
        // ASSERT macros cannot be used in a constructor, so a failed setup is only recorded here.
        EXPECT_TRUE(target.syncFromEngine());
        EXPECT_TRUE(target.prepareRows());
    }

    std::uint32_t pixel(std::uint32_t word, std::uint32_t color, std::uint32_t c) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &word, 4);
        // The cursor points at four local bytes, one per plane, so the pixel operation runs
        // without touching the harness's planes.
        std::uint8_t *cursor[4] = {&bytes[0], &bytes[1], &bytes[2], &bytes[3]};
        target.pixelOp(target, cursor, 0, 0, color, c);
        std::memcpy(&word, bytes, 4);
        return word;
    }

    // The target is given pointers to the engine and the planes, so it is declared last and
    // destroyed first.
    FakePenEngine engine;
    PlaneArray4 planes;
    StrokePenTarget target;
};

std::uint32_t byteOf(std::uint32_t w, int i) {
    return (w >> (8 * i)) & 0xFF;
}

std::uint32_t pack(const std::uint32_t b[4]) {
    return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
}

// composition16 written out in 64 bits: the base is mixed from the mode's backdrop toward the
// value by the alpha, blended with the source, and the value moves toward that by the weight.
std::uint32_t modelCompose16(std::uint64_t d, std::uint64_t s, std::uint64_t p, std::uint64_t a,
                             std::uint64_t w, Blend16Fn fn) {
    // 65535 stands for one. At full alpha the base is the value itself and the backdrop drops out;
    // at alpha 0 the base is the backdrop alone.
    const std::uint64_t base = (p * (65535 - a) + d * a) / 65535;
    const std::uint64_t mixed = fn(static_cast<std::uint32_t>(base), static_cast<std::uint32_t>(s));
    return static_cast<std::uint32_t>((d * (65535 - w) + w * mixed) / 65535);
}

// The models of the pixel operations, each with the byte models of the setup's hooks.
std::uint32_t modelPaintOver(std::uint32_t px, std::uint32_t color, std::uint32_t c,
                             ByteModel colour) {
    std::uint32_t b[4] = {byteOf(px, 0), byteOf(px, 1), byteOf(px, 2), byteOf(px, 3)};
    // The alpha grows first, because the colour weight is the dab's share of the new alpha. Alpha
    // 128 under c = 128 becomes 192, and the weight is 32640 / 192 = 170. At a new alpha of 255
    // the weight is the coverage itself.
    b[3] = modelUnion(b[3], 0, c);
    if (b[3] != 0) {
        const std::uint32_t w = b[3] == 255 ? c : c * 255 / b[3];
        for (int i = 0; i < 3; ++i)
            b[i] = colour(b[i], byteOf(color, i), w);
    }
    return pack(b);
}

std::uint32_t modelModePixel(std::uint32_t px, std::uint32_t color, std::uint32_t c,
                             std::int32_t mode) {
    const BlendModeEntry &e = BlendModeTable::entry(mode);
    std::uint32_t b[4] = {byteOf(px, 0), byteOf(px, 1), byteOf(px, 2), byteOf(px, 3)};
    // An opaque pixel takes the mode's byte routine directly with the coverage as weight; the
    // others go through the 16-bit composition.
    if (b[3] == 255) {
        for (int i = 0; i < 3; ++i) {
            auto v = static_cast<std::uint8_t>(b[i]);
            e.pixelFn(&v, static_cast<std::uint8_t>(byteOf(color, i)),
                      static_cast<std::uint8_t>(c));
            b[i] = v;
        }
        return pack(b);
    }
    // The factor 257 takes 255 to 65535. For c = 128 over alpha 128 both become 32896, n16 is
    // 65792 - 16512 = 49280, the weight is 43746 and the new alpha is 49280 >> 8 = 192. The
    // division needs c or the alpha to be nonzero; the caller deals with c = 0 itself.
    const std::uint64_t c16 = 257 * c, a16 = 257 * b[3];
    const std::uint64_t n16 = c16 + a16 - c16 * a16 / 65535;
    const std::uint64_t w = c16 * 65535 / n16;
    for (int i = 0; i < 3; ++i)
        b[i] =
            modelCompose16(257 * b[i], 257 * byteOf(color, i), e.backdrop16, a16, w, e.pixelFn16) >>
            8;
    b[3] = static_cast<std::uint32_t>(n16 >> 8);
    return pack(b);
}

std::uint32_t modelModeWordPixel(std::uint32_t px, std::uint32_t color, std::uint32_t c,
                                 std::int32_t mode) {
    const BlendModeEntry &e = BlendModeTable::entry(mode);
    std::uint32_t b[4] = {byteOf(px, 0), byteOf(px, 1), byteOf(px, 2), byteOf(px, 3)};
    // Here the alpha moves toward the colour's own alpha instead of growing, and the moved alpha
    // is the one used for the weight and the backdrop mix.
    b[3] = modelLerp(b[3], byteOf(color, 3), c);
    const std::uint64_t a = b[3];
    if (a != 0) {
        // The same union and quotient as in modelModePixel with the factors drawn together:
        // 16842495 is 257 * 65535. For c = 128 and a = 128, u is again 49280.
        const std::uint64_t u = 257 * (c + a) - c * a * 257 / 255;
        const std::uint64_t w = c * 16842495ull / u;
        for (int i = 0; i < 3; ++i)
            b[i] = modelCompose16(257 * b[i], 257 * byteOf(color, i), e.backdrop16, 257 * a, w,
                                  e.pixelFn16) >>
                   8;
    }
    return pack(b);
}

std::uint32_t modelWordBlend(std::uint32_t px, std::uint32_t color, std::uint32_t c) {
    std::uint32_t b[4] = {byteOf(px, 0), byteOf(px, 1), byteOf(px, 2), byteOf(px, 3)};
    b[3] = modelLerp(b[3], byteOf(color, 3), c);
    // A pixel that ends up fully transparent keeps its old colour bytes. The alpha is rounded
    // down, while the colours round toward the source.
    if (b[3] != 0)
        for (int i = 0; i < 3; ++i)
            b[i] = modelExactLerp(b[i], byteOf(color, i), c);
    return pack(b);
}

std::uint32_t modelPlaneBlend(std::uint32_t px, std::uint32_t color, std::uint32_t c,
                              ByteModel colour, ByteModel alpha) {
    // The planes are blended independently: the coverage is used as it is, and the alpha has no
    // influence on the colour weight.
    std::uint32_t b[4];
    for (int i = 0; i < 3; ++i)
        b[i] = colour(byteOf(px, i), byteOf(color, i), c);
    b[3] = alpha(byteOf(px, 3), byteOf(color, 3), c);
    return pack(b);
}

std::uint32_t keepModel(std::uint32_t v, std::uint32_t, std::uint32_t) {
    return v;
}

// Integer-form pen modes other than normal: the ones composed in 16 bits.
std::vector<std::int32_t> integerPenModes() {
    std::vector<std::int32_t> modes;
    // Starts at 1 because mode 0 is the plain blend. Modes flagged as unclamped are left out,
    // since modelCompose16 works in unsigned integers and has no room for values outside the
    // range.
    for (std::int32_t m = 1; m < kBlendModeCount; ++m) {
        const BlendModeEntry &e = BlendModeTable::entry(m);
        if (e.isPenMode() && !(e.flags & kBlendFlagUnclamped16))
            modes.push_back(m);
    }
    return modes;
}

using PixelModel = std::uint32_t (*)(std::uint32_t px, std::uint32_t color, std::uint32_t c);

void expectPixelsMatch(const DabSetup &setup, PixelModel model, const char *name) {
    DabHarness h(setup);
    TestRandom random(1234);
    for (int k = 0; k < 20000; ++k) {
        // The top byte is widened to unsigned before the shift: a byte promotes to int, and
        // shifting 128 or more by 24 would run into the sign bit.
        const std::uint32_t px = random.edgyByte() | random.edgyByte() << 8 |
                                 random.edgyByte() << 16 | std::uint32_t{random.edgyByte()} << 24;
        const std::uint32_t color = random.next();
        const std::uint32_t c = random.edgyByte();
        // A coverage of 0 has to leave the pixel alone. It is settled here because the models
        // expect a nonzero coverage; modelModePixel would divide by 0 on a transparent pixel.
        const std::uint32_t expected = c == 0 ? px : model(px, color, c);
        ASSERT_EQ(h.pixel(px, color, c), expected)
            << name << std::hex << " pixel " << px << " colour " << color << " c " << c;
    }
}

TEST(DabPixelOps, PenPixelsMatchTheirModels) {
    const struct {
        const char *name;
        DabSetup setup;
        // A plain function pointer, so the lambdas in this table cannot capture anything.
        PixelModel model;
    } rows[] = {
        {"paint-over, exact lerp",
         {.kind = 0},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             return modelPaintOver(p, col, c, modelExactLerp);
         }},
        {"paint-over, step toward",
         {.kind = 1, .rounding = 1},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             return modelPaintOver(p, col, c, modelStepToward);
         }},
        {"keep alpha: plane blend",
         {.kind = 0, .keepAlpha = true},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             return modelPlaneBlend(p, col, c, modelExactLerp, keepModel);
         }},
        {"eraser",
         {.kind = 3},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             return modelPlaneBlend(p, col, c, keepModel, modelErase);
         }},
        {"strong eraser",
         {.kind = 3, .variant = 1},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             return modelPlaneBlend(p, col, c, keepModel, modelStrongErase);
         }},
        {"eraser keeping alpha paints the neutral colour",
         {.kind = 3, .keepAlpha = true},
         [](std::uint32_t p, std::uint32_t, std::uint32_t c) {
             // The dab's colour is ignored: an eraser that must keep the alpha paints the
             // harness's neutral colour 0x00C08040 instead.
             return modelPlaneBlend(p, 0x00C08040, c, modelExactLerp, keepModel);
         }},
        {"smudge: word blend", {.kind = 5}, modelWordBlend},
        {"filter in colour keeps alpha",
         {.kind = 10},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             return modelPlaneBlend(p, col, c, modelExactLerp, keepModel);
         }},
        {"grey pen",
         {.kind = 0, .grey = true},
         [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
             // In grey mode the value lives in plane 3 and the source is byte 0 of the colour
             // word. The other three planes must come through unchanged.
             return (p & 0x00FFFFFFu) | modelExactLerp(byteOf(p, 3), byteOf(col, 0), c) << 24;
         }},
        {"grey pen keeping alpha changes nothing",
         {.kind = 0, .keepAlpha = true, .grey = true},
         [](std::uint32_t p, std::uint32_t, std::uint32_t) { return p; }},
        {"no mode colour leaves the colour planes",
         {.kind = 0, .noModeColor = true},
         [](std::uint32_t p, std::uint32_t, std::uint32_t c) {
             // The alpha still grows; the colour planes keep their bytes.
             return (p & 0x00FFFFFFu) | modelUnion(byteOf(p, 3), 0, c) << 24;
         }},
    };
    for (const auto &row : rows)
        expectPixelsMatch(row.setup, row.model, row.name);
}

TEST(DabPixelOps, ModePixelsMatchTheSixteenBitModel) {
    for (std::int32_t mode : integerPenModes()) {
        // The models are plain function pointers and cannot capture the loop variable. A static
        // local can be read without a capture, so it carries the mode into the lambdas.
        static std::int32_t current;
        current = mode;
        expectPixelsMatch(
            {.kind = 0, .mode = mode},
            [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
                return modelModePixel(p, col, c, current);
            },
            BlendModeTable::modeName(mode));
        expectPixelsMatch(
            {.kind = 4, .mode = mode},
            [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
                return modelModeWordPixel(p, col, c, current);
            },
            BlendModeTable::modeName(mode));
        expectPixelsMatch(
            {.kind = 0, .mode = mode, .grey = true},
            [](std::uint32_t p, std::uint32_t col, std::uint32_t c) {
                const BlendModeEntry &e = BlendModeTable::entry(current);
                // The grey value is treated as opaque: with alpha 65535 the backdrop drops out,
                // and the coverage alone, scaled by 257, is the weight.
                const std::uint32_t v = modelCompose16(257 * byteOf(p, 3), 257 * byteOf(col, 0),
                                                       e.backdrop16, 65535, 257 * c, e.pixelFn16) >>
                                        8;
                return (p & 0x00FFFFFFu) | v << 24;
            },
            BlendModeTable::modeName(mode));
    }
}

TEST(DabPixelOps, WorkedPixels) {
    DabHarness pen({.kind = 0});
    // A transparent pixel under a half-covered opaque dab takes the colour exactly: the new
    // alpha is 128 and the colour weight 128 x 255 / 128 = 255.
    EXPECT_EQ(pen.pixel(0x00000000, 0xFF336699, 128), 0x80336699u);
    DabHarness eraser({.kind = 3});
    EXPECT_EQ(eraser.pixel(0xC8102030, 0, 255) >> 24, 0u);
    // 0xC8 is 200, and 200 * 128 / 255 = 100 is taken away, which leaves 100.
    EXPECT_EQ(eraser.pixel(0xC8102030, 0, 128) >> 24, 100u);
    DabHarness keepingEraser({.kind = 3, .keepAlpha = true});
    for (std::uint32_t c : {1u, 128u, 255u})
        EXPECT_EQ(keepingEraser.pixel(0x7F000000, 0xFF000000, c) >> 24, 0x7Fu);
    EXPECT_EQ(keepingEraser.pixel(0x7F000000, 0xFF000000, 255) & 0xFFFFFF, 0xC08040u);
}

// A test curve that brightens: entry i = sqrt(i / 16383), the last exactly 65536.
std::vector<std::int32_t> brighteningCurve() {
    // The square root lifts the middle most visibly: an entry a quarter of the way along holds
    // about half of 65536. A wrong index or a skipped lookup therefore changes the result clearly.
    std::vector<std::int32_t> table(PenEngineLink::kCurveTableLength);
    for (std::int32_t i = 0; i < PenEngineLink::kCurveTableLength; ++i)
        table[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(std::lround(std::sqrt(i / 16383.0) * 65536.0));
    return table;
}

TEST(DabPixelOps, CurvePixelsFollowTheCurveTable) {
    const std::vector<std::int32_t> table = brighteningCurve();
    DabHarness colour({.kind = 6});
    // The engine stores only the pointer, so the table has to outlive both harnesses.
    colour.engine.curveTable = table.data();
    DabHarness grey({.kind = 6, .grey = true});
    grey.engine.curveTable = table.data();
    TestRandom random(99);
    for (int k = 0; k < 5000; ++k) {
        const std::uint32_t px = random.next();
        const std::uint32_t col = random.next();
        const std::uint32_t c = random.edgyByte();
        if (c == 0)
            continue;
        // The source colour comes from the pixel itself with its lightness sent through the curve.
        // The colour argument is passed along, but the model makes no use of it.
        HlsColor hls;
        rgbToHls(Rgb8{static_cast<std::uint8_t>(byteOf(px, 2)),
                      static_cast<std::uint8_t>(byteOf(px, 1)),
                      static_cast<std::uint8_t>(byteOf(px, 0))},
                 hls);
        // The factor 255 brings the table's 65536 to 255 * 65536, the scale the index formula
        // expects of a lightness.
        hls.lightness =
            table[static_cast<std::size_t>(std::int64_t{hls.lightness} * 16383 / 16711935)] * 255;
        Rgb8 rgb;
        hlsToRgb(hls, rgb);
        const std::uint32_t curved = rgb.blue | rgb.green << 8 | rgb.red << 16;
        // The alpha stays: burn and dodge never change it.
        std::uint32_t b[4] = {modelExactLerp(byteOf(px, 0), byteOf(curved, 0), c),
                              modelExactLerp(byteOf(px, 1), byteOf(curved, 1), c),
                              modelExactLerp(byteOf(px, 2), byteOf(curved, 2), c), byteOf(px, 3)};
        ASSERT_EQ(colour.pixel(px, col, c), pack(b)) << std::hex << px << " " << c;

        const std::int64_t v = byteOf(px, 3);
        // The grey pixel looks itself up: a value of 64 gives index 4111, whose entry is about
        // half of 65536, and the source becomes 127.
        const std::uint32_t s = static_cast<std::uint32_t>(
            (std::int64_t{table[static_cast<std::size_t>((v << 16) * 16383 / 16711935)]} * 255) >>
            16);
        ASSERT_EQ(grey.pixel(px, col, c), (px & 0xFFFFFF) | modelExactLerp(byteOf(px, 3), s, c)
                                                                << 24);
    }
}

// ---- row operations ----------------------------------------------------------------------

// Blends one row through the installed row operation and through the pixel operation alone;
// both must leave the same planes.
void expectRowMatchesPixels(const DabSetup &setup, bool oneColour, const char *name) {
    TestRandom random(4321);
    // Lengths run from 1 to 20 one by one, then from 27 to 69 in steps of 7, each at three start
    // offsets. Short runs and uneven ends are thus covered closely and longer ones by sample.
    for (std::int32_t offset = 0; offset < 3; ++offset)
        for (std::int32_t n = 1; n <= 70; n += (n < 20 ? 1 : 7)) {
            DabHarness rows(setup), pixels(setup);
            ASSERT_NE(rows.target.rowOp, nullptr) << name;
            fillPlanesRandom(rows.planes, random);
            // Both harnesses must start from the same random planes, or the comparison at the end
            // would mean nothing.
            pixels.planes.copyFrom(pixels.planes.rect.position(), rows.planes, rows.planes.rect);
            std::vector<std::uint32_t> channels(static_cast<std::size_t>(n));
            std::vector<std::uint8_t> coverage(static_cast<std::size_t>(n));
            const std::uint32_t colour = random.next();
            for (std::int32_t i = 0; i < n; ++i) {
                channels[static_cast<std::size_t>(i)] = oneColour ? colour : random.next();
                coverage[static_cast<std::size_t>(i)] = random.edgyByte();
            }
            const std::int32_t x = rows.target.targetRect.x + offset;
            for (DabHarness *h : {&rows, &pixels}) {
                if (oneColour) {
                    std::vector<std::uint32_t> words(static_cast<std::size_t>(n));
                    // Needed for a single colour, where the row operation may work from rows
                    // filled beforehand instead of the channels passed to blendRow().
                    h->target.prepareRowBuffers(words.data(), n, colour);
                }
                // Cleared only after the setup, so the two harnesses differ in nothing but the row
                // operation, and blendRow() has to go pixel by pixel.
                if (h == &pixels)
                    h->target.rowOp = nullptr;
                // The request has to be set before beginRow(), which returns the cursor for it, or
                // null when there is none.
                h->target.rowRequest = {x, 6, n};
                std::uint8_t **cursor = h->target.beginRow();
                ASSERT_NE(cursor, nullptr);
                h->target.blendRow(cursor, x, 6, n, channels.data(), coverage.data());
            }
            // Compares the full width, not just the run, so pixels beside it must be equal too.
            // Index 1 is paper row 6, as the planes start at 5.
            for (std::int32_t i = 0; i < rows.planes.rect.w; ++i)
                ASSERT_EQ(planeWord(rows.planes, i, 1), planeWord(pixels.planes, i, 1))
                    << name << " offset " << offset << " n " << n << " pixel " << i;
        }
}

TEST(DabRowOps, RowOperationsMatchTheirPixelOperations) {
    const struct {
        const char *name;
        DabSetup setup;
        bool oneColour;
    } rows[] = {
        {"paint-over row, one colour kept in the scratch rows", {.kind = 0}, true},
        {"paint-over row, jittered colours", {.kind = 0, .jitter = true}, false},
        {"paint-over row, step toward", {.kind = 8, .rounding = 1, .jitter = true}, false},
        {"split row blend keeping alpha", {.kind = 1, .keepAlpha = true}, true},
        {"opaque row blend", {.kind = 2}, false},
        {"split row blend of smudge keeping alpha", {.kind = 5, .keepAlpha = true}, false},
        {"eraser", {.kind = 3}, true},
        {"strong eraser", {.kind = 3, .variant = 1}, false},
        {"neutral row paint", {.kind = 3, .keepAlpha = true}, false},
        {"grey row", {.kind = 0, .grey = true, .jitter = true}, false},
        {"grey filter: opaque row blend", {.kind = 10, .grey = true}, false},
        {"colour filter: split row blend", {.kind = 11}, false},
        // Multiply's rows round toward the source where its pixel routine rounds down, so the
        // mode rows are compared on screen, whose two forms agree.
        {"screen mode rows on a smudge keeping alpha",
         {.kind = 5, .mode = 4, .keepAlpha = true},
         false},
    };
    for (const auto &row : rows)
        expectRowMatchesPixels(row.setup, row.oneColour, row.name);
}

// Burn and dodge rows: the lightness (or grey value) follows the curve by what the stroke
// already gave each pixel, kept in the tracking plane.
TEST(DabRowOps, CurveRowsTrackWhatTheStrokeGave) {
    const std::vector<std::int32_t> table = brighteningCurve();
    const auto curveAt = [&](std::int64_t u) {
        // Sums and differences from the tracking can leave the range, so they are clamped before
        // the lookup. The result is scaled from 65536 to 65535: u = 16384 reads entry 4095, which
        // holds 32765, and gives 32764.
        u = std::clamp<std::int64_t>(u, 0, 65535);
        return static_cast<std::uint32_t>(
            (std::uint64_t(std::uint32_t(table[static_cast<std::size_t>(16383 * u / 65535)])) *
             65535) >>
            16);
    };
    for (bool grey : {false, true})
        for (std::uint8_t variant : {0, 1}) {
            DabHarness h({.kind = 6, .grey = grey, .variant = variant});
            h.engine.curveTable = table.data();
            // Has to follow the assignment of the curve table and come before the first row is
            // blended.
            ASSERT_TRUE(h.target.prepareCurve());
            TestRandom random(5);
            fillPlanesRandom(h.planes, random);
            const std::int32_t n = 40, x = h.target.targetRect.x + 3, y = 5;
            // The model's own copy of the tracking plane. It lives outside the dab loop because
            // each dab continues from what the earlier ones gave.
            std::vector<std::uint32_t> tracked(n, 0);
            for (int dab = 0; dab < 3; ++dab) {
                std::vector<std::uint32_t> source(n);
                std::vector<std::uint8_t> coverage(n);
                std::vector<std::uint32_t> before(n), expected(n);
                for (std::int32_t i = 0; i < n; ++i) {
                    source[i] = random.next();
                    coverage[i] = random.edgyByte();
                    before[i] = planeWord(h.planes, 3 + i, 0);
                }
                for (std::int32_t i = 0; i < n; ++i) {
                    // The tracking moves on even where the coverage is 0. The pixel does not
                    // change then, but a later dab on it starts from the new amount.
                    const std::uint32_t c = coverage[i];
                    std::uint32_t b[4] = {byteOf(before[i], 0), byteOf(before[i], 1),
                                          byteOf(before[i], 2), byteOf(before[i], 3)};
                    // Grey values run inverted: the variants swap directions.
                    const bool raise = grey ? variant == 0 : variant == 1;
                    // Looks up the value shifted by what was given before, and stores the new
                    // difference. Raising 16384 with nothing tracked gives 32764 and stores 16380.
                    // If the curve leads the other way, the value comes back unchanged and the
                    // stored amount stays: lowering 16384 would also find 32764, so nothing
                    // happens.
                    const auto track = [&](std::uint32_t value) {
                        const std::uint32_t t = tracked[i];
                        const std::uint32_t next =
                            curveAt(raise ? std::int64_t{value} + t : std::int64_t{value} - t);
                        if (raise ? next < value : value < next)
                            return value;
                        tracked[i] = raise ? next - value : value - next;
                        return next;
                    };
                    if (grey) {
                        // The grey value is taken from the source word's top byte, tracked in 16
                        // bits and brought back to a byte before the lerp.
                        b[3] = modelExactLerp(b[3], track(257 * byteOf(source[i], 3)) >> 8, c);
                    } else {
                        // The curve is applied to the source colour, not to the pixel already in
                        // the planes. Only the lightness is replaced, so the hue and the
                        // saturation carry over into the converted colour.
                        Hls16 hls =
                            rgbToHls16(static_cast<std::uint16_t>(257 * byteOf(source[i], 2)),
                                       static_cast<std::uint16_t>(257 * byteOf(source[i], 1)),
                                       static_cast<std::uint16_t>(257 * byteOf(source[i], 0)));
                        hls.l = static_cast<std::uint16_t>(track(hls.l));
                        std::uint16_t r, g, bl;
                        hlsToRgb16(hls, r, g, bl);
                        const std::uint32_t out[3] = {std::uint32_t(bl) >> 8, std::uint32_t(g) >> 8,
                                                      std::uint32_t(r) >> 8};
                        for (int k = 0; k < 3; ++k)
                            b[k] = modelExactLerp(b[k], out[k], c);
                    }
                    expected[i] = pack(b);
                }
                h.target.rowRequest = {x, y, n};
                std::uint8_t **cursor = h.target.beginRow();
                ASSERT_NE(cursor, nullptr);
                h.target.blendRow(cursor, x, y, n, source.data(), coverage.data());
                for (std::int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(planeWord(h.planes, 3 + i, 0), expected[i])
                        << "grey " << grey << " variant " << int(variant) << " dab " << dab
                        << " pixel " << i;
            }
            // Counted from the planes' corner, with the right and bottom edges exclusive: 40
            // pixels from x = 3 in the first row give (3, 0, 43, 1). Three dabs on the same run do
            // not enlarge it.
            EXPECT_EQ(h.target.touched, (Rect{3, 0, 3 + n, 1}));
        }
}

// ---- selection ---------------------------------------------------------------------------

TEST(DabBlendSelection, HooksFollowKindModeAndOptions) {
    const std::int32_t multiply = 1, add = 2;
    const BlendModeEntry &mul = BlendModeTable::entry(multiply);
    // The multiply rows below make sense only if pens may use the mode; otherwise the plain hooks
    // would be selected.
    ASSERT_TRUE(mul.isPenMode());
    const struct {
        const char *name;
        DabSetup setup;
        PenPixelOp pixelOp;
        // Null in the mode rows of this table, which means that no row operation is installed and
        // the pixel operation does the work.
        PenRowOp rowOp;
        PenByteBlendFn colorBlend;
        PenByteBlendFn alphaBlend;
        // Expected to be false with jitter and for kinds 2, 4, 5, 10 and 11, and true for the
        // other setups in the table.
        bool rowBuffersValid;
    } rows[] = {
        {"pen",
         {.kind = 0},
         dabPaintOverPixel,
         dabPaintOverRow,
         dabExactLerpByte,
         dabAlphaUnionByte,
         true},
        {"pen with jitter",
         {.kind = 0, .jitter = true},
         dabPaintOverPixel,
         dabPaintOverRow,
         dabExactLerpByte,
         dabAlphaUnionByte,
         false},
        {"airbrush, step toward",
         {.kind = 1, .rounding = 1},
         dabPaintOverPixel,
         dabPaintOverRow,
         dabStepTowardByte,
         dabAlphaUnionByte,
         true},
        {"pen in multiply",
         {.kind = 0, .mode = multiply},
         dabModePixel,
         nullptr,
         mul.pixelFn,
         dabAlphaUnionByte,
         true},
        {"multiply where the kind allows no modes",
         {.kind = 0, .mode = multiply, .allowsModes = false},
         dabPaintOverPixel,
         dabPaintOverRow,
         dabExactLerpByte,
         dabAlphaUnionByte,
         true},
        {"pen keeping alpha",
         {.kind = 7, .keepAlpha = true},
         dabPlaneBlend,
         dabSplitRowBlend,
         dabExactLerpByte,
         dabKeepByte,
         true},
        {"grey pen",
         {.kind = 9, .grey = true},
         dabGreyPixel,
         dabGreyRow,
         dabExactLerpByte,
         dabExactLerpByte,
         true},
        {"grey pen in multiply",
         {.kind = 0, .mode = multiply, .grey = true},
         dabGreyModePixel,
         nullptr,
         mul.pixelFn,
         mul.pixelFn,
         true},
        {"blur",
         {.kind = 2},
         dabWordBlend,
         dabOpaqueRowBlend,
         dabExactLerpByte,
         dabLerpByte,
         false},
        {"pull in multiply",
         {.kind = 4, .mode = multiply},
         dabModeWordPixel,
         nullptr,
         mul.pixelFn,
         dabLerpByte,
         false},
        {"smudge keeping alpha",
         {.kind = 5, .keepAlpha = true},
         dabPlaneBlend,
         dabSplitRowBlend,
         dabExactLerpByte,
         dabKeepByte,
         false},
        {"eraser", {.kind = 3}, dabPlaneBlend, dabSplitRowBlend, dabKeepByte, dabEraseByte, true},
        {"strong eraser",
         {.kind = 3, .variant = 1},
         dabPlaneBlend,
         dabSplitRowBlend,
         dabKeepByte,
         dabStrongEraseByte,
         true},
        {"eraser keeping alpha",
         {.kind = 3, .keepAlpha = true},
         dabNeutralPaint,
         dabNeutralRowPaint,
         dabExactLerpByte,
         dabKeepByte,
         true},
        {"dodge",
         {.kind = 6, .variant = 1},
         dabCurvePixel,
         dabCurveRow,
         dabExactLerpByte,
         dabKeepByte,
         true},
        {"grey burn",
         {.kind = 6, .grey = true},
         dabGreyCurvePixel,
         dabGreyCurveRow,
         dabExactLerpByte,
         dabKeepByte,
         true},
        {"colour filter",
         {.kind = 10},
         dabPlaneBlend,
         dabSplitRowBlend,
         dabExactLerpByte,
         dabKeepByte,
         false},
        {"grey colour replacement",
         {.kind = 11, .grey = true},
         dabWordBlend,
         dabOpaqueRowBlend,
         dabKeepByte,
         dabLerpByte,
         false},
        {"no mode colour",
         {.kind = 0, .noModeColor = true},
         dabPaintOverPixel,
         dabPaintOverRow,
         dabKeepByte,
         dabAlphaUnionByte,
         true},
    };
    for (const auto &row : rows) {
        DabHarness h(row.setup);
        EXPECT_EQ(h.target.pixelOp, row.pixelOp) << row.name;
        EXPECT_EQ(h.target.rowOp, row.rowOp) << row.name;
        EXPECT_EQ(h.target.colorBlend, row.colorBlend) << row.name;
        EXPECT_EQ(h.target.alphaBlend, row.alphaBlend) << row.name;
        EXPECT_EQ(h.target.rowBuffersValid, row.rowBuffersValid) << row.name;
    }
    // Modes whose 16-bit routine leaves the range are composed in floating point.
    DabHarness adding({.kind = 0, .mode = add});
    // Checked only if the mode table lets pens use this mode, since the plain hooks apply
    // otherwise.
    if (BlendModeTable::entry(add).isPenMode()) {
        EXPECT_EQ(adding.target.compose16, &composite16BackdropClamped);
    }
    DabHarness multiplying({.kind = 0, .mode = multiply});
    EXPECT_EQ(multiplying.target.compose16, &composite16Backdrop);
    EXPECT_EQ(multiplying.target.modeParameter, mul.backdrop16);
    DabHarness plain({.kind = 0});
    EXPECT_EQ(plain.target.fn16, &dabKeep16);
    EXPECT_EQ(plain.target.modeParameter, 0u);
}

TEST(DabBlendSelection, ModesThatPensCannotUseBlendPlainly) {
    for (std::int32_t mode = 1; mode < kBlendModeCount; ++mode) {
        // Modes open to pens are skipped. The others must end up with the same hooks as mode 0, so
        // choosing one still paints.
        if (BlendModeTable::entry(mode).isPenMode())
            continue;
        DabHarness h({.kind = 0, .mode = mode});
        EXPECT_EQ(h.target.pixelOp, &dabPaintOverPixel) << mode;
        EXPECT_EQ(h.target.colorBlend, &dabExactLerpByte) << mode;
    }
}

} // namespace
} // namespace morvane
