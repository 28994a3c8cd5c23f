// Blending one 4096 x 4096 layer onto another, mode by mode, beside pixman's nearest operator
// on the same pictures (OVER and ADD are its fast paths; the rest take its generic path) and a
// plain copy of the layer.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "platform/cpuLevel.h"

namespace morvane {
namespace {

// Has to stay a multiple of the 64-row band in blendNonSeparable: 4096 / 64 gives 64 whole bands,
// while a remainder would make the last band run past the planes.
constexpr int kSize = 4096;
constexpr std::size_t kPlaneBytes = std::size_t(kSize) * kSize;
constexpr double kPixels = double(kPlaneBytes);

// Two layers in planes (B, G, R, A) and the same two as packed premultiplied pixels for pixman.
struct Pictures {
    // Eight planes of 16 MiB here and two packed pictures of 64 MiB below, 256 MiB in all.
    std::vector<std::uint8_t> base[4], layer[4];
    std::vector<std::uint32_t> packedBase, packedLayer;

    Pictures() {
        // The fixed seed gives the same pictures in each run, so figures from different runs
        // compare.
        std::mt19937 rng(7);
        for (int p = 0; p < 4; ++p) {
            base[p].resize(kPlaneBytes);
            layer[p].resize(kPlaneBytes);
        }
        packedBase.resize(kPlaneBytes);
        packedLayer.resize(kPlaneBytes);
        for (std::size_t i = 0; i < kPlaneBytes; ++i) {
            // r1 supplies the base colour and r2 the layer colour and alpha. The low two bits of
            // r2 choose the kind of pixel: about a quarter empty, a quarter with the alpha from
            // r2's top byte, half opaque.
            const std::uint32_t r1 = rng(), r2 = rng();
            std::uint8_t bv[4] = {std::uint8_t(r1), std::uint8_t(r1 >> 8), std::uint8_t(r1 >> 16),
                                  255};
            // A painted layer: mostly opaque strokes, some soft edges, some empty pixels.
            const std::uint8_t alpha = (r2 & 3) == 0   ? 0
                                       : (r2 & 3) == 1 ? std::uint8_t(r2 >> 24)
                                                       : 255;
            std::uint8_t lv[4] = {std::uint8_t(r2), std::uint8_t(r2 >> 8), std::uint8_t(r2 >> 16),
                                  alpha};
            for (int p = 0; p < 4; ++p) {
                base[p][i] = bv[p];
                layer[p][i] = lv[p];
            }
            // The base is built opaque, so its premultiplied colour equals the plain one and needs
            // no scaling. Blue sits in the lowest byte and alpha in the highest, as
            // PIXMAN_a8r8g8b8 expects.
            packedBase[i] = bv[0] | bv[1] << 8 | bv[2] << 16 | 0xFFu << 24;
            // Truncates: colour 200 at alpha 128 gives 25600 / 255 = 100. The result cannot exceed
            // alpha, which premultiplied pixels require.
            auto pre = [&](std::uint8_t c) { return std::uint32_t(c * alpha / 255); };
            packedLayer[i] =
                pre(lv[0]) | pre(lv[1]) << 8 | pre(lv[2]) << 16 | std::uint32_t(alpha) << 24;
        }
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so the filling is not
// measured. The benchmarks share this one object and write into its base pictures in place, so
// changes carry over to later passes and benchmarks.
Pictures &pictures() {
    static Pictures p;
    return p;
}

// The weights of one row: the layer alpha itself at full opacity, else alpha × opacity / 255
// in the scratch row.
const std::uint8_t *layerWeight(Pictures &pic, std::size_t row, std::uint32_t opacity,
                                std::uint8_t *scratch) {
    // `row` is a byte offset into the plane, not a row number: row 2 is passed as 8192. The
    // pointer returned here looks straight into the layer's alpha, hence the const result.
    if (opacity == 255)
        return pic.layer[3].data() + row;
    // The scaling works in place, so it runs on a copy; scaling the plane itself would fade the
    // layer further at each pass. `scratch` needs kSize bytes, and its contents last until the
    // next call with the same buffer. Alpha 255 at opacity 128 becomes 128.
    std::memcpy(scratch, pic.layer[3].data() + row, kSize);
    BlendDispatch::rowMultiplyConst(scratch, opacity, kSize);
    return scratch;
}

// The compositor's row loop: weight = layer alpha × opacity / 255, then the mode's row routine
// on blue, green and red (the normal mode scales the weights as it mixes).
void blendSeparable(benchmark::State &state, int mode, std::uint32_t opacity) {
    Pictures &pic = pictures();
    const BlendModeEntry &e = BlendModeTable::entry(mode);
    const BlendRowScaledFn mixScaled = blendRowsForLevel(detectCpuLevel()).rowMixScaled;
    std::vector<std::uint8_t> weight(kSize);
    for (auto _ : state) {
        for (int y = 0; y < kSize; ++y) {
            const std::size_t row = std::size_t(y) * kSize;
            // The normal mode below full opacity hands the raw alpha and the opacity to one
            // routine, saving the separate pass over the weights. At 255 it takes the common path
            // below with the unscaled alpha.
            if (mode == kBlendNormal && opacity < 255) {
                for (int p = 0; p < 3; ++p)
                    mixScaled(pic.base[p].data() + row, pic.layer[p].data() + row,
                              pic.layer[3].data() + row, opacity, kSize);
                continue;
            }
            // Computed once per row, then used for all three colour planes.
            const std::uint8_t *w = layerWeight(pic, row, opacity, weight.data());
            for (int p = 0; p < 3; ++p)
                e.rowFn(pic.base[p].data() + row, pic.layer[p].data() + row, w, kSize);
        }
        // Makes the compiler treat the written planes as read, so the blending cannot be dropped
        // as unused work.
        benchmark::ClobberMemory();
    }
    // The pixels of one pass, multiplied by the iterations and divided by the time: 16.78 million
    // pixels in 10 ms show as about 1678 MPixel/s.
    state.counters["MPixel/s"] =
        benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The non-separable modes: the planar routine on bands of 64 rows, then the normal mix.
void blendNonSeparable(benchmark::State &state, int mode, std::uint32_t opacity) {
    Pictures &pic = pictures();
    const BlendModeEntry &e = BlendModeTable::entry(mode);
    constexpr int kBand = 64;
    // Nine planes of one band each, 4096 x 64 = 262144 bytes: three for the result, then three for
    // each of the two work areas. Allocated outside the timed loop.
    std::vector<std::uint8_t> work(9 * std::size_t(kSize) * kBand);
    std::uint8_t *result[3];
    std::uint8_t *workA[3];
    std::uint8_t *workB[3];
    for (int p = 0; p < 3; ++p) {
        result[p] = work.data() + std::size_t(p) * kSize * kBand;
        workA[p] = work.data() + std::size_t(3 + p) * kSize * kBand;
        workB[p] = work.data() + std::size_t(6 + p) * kSize * kBand;
    }
    std::vector<std::uint8_t> weight(kSize);
    for (auto _ : state) {
        for (int y0 = 0; y0 < kSize; y0 += kBand) {
            const std::size_t at = std::size_t(y0) * kSize;
            const std::uint8_t *base[4];
            const std::uint8_t *layer[4];
            for (int p = 0; p < 4; ++p) {
                base[p] = pic.base[p].data() + at;
                layer[p] = pic.layer[p].data() + at;
            }
            // Takes base and layer as const and leaves the blended colour in `result`; the base
            // changes only in the weighted mix below.
            const int converted = e.hueRowFn(result, kSize, kSize, kBand, base, kSize, layer, kSize,
                                             workA, kSize, workB, kSize);
            benchmark::DoNotOptimize(converted);
            for (int y = 0; y < kBand; ++y) {
                // The pictures are addressed from their top, the result from the top of the band:
                // for y0 = 64 and y = 2 the picture offset is 270336 and the result offset 8192.
                const std::size_t row = at + std::size_t(y) * kSize;
                const std::uint8_t *w = layerWeight(pic, row, opacity, weight.data());
                for (int p = 0; p < 3; ++p)
                    e.rowFn(pic.base[p].data() + row, result[p] + std::size_t(y) * kSize, w, kSize);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["MPixel/s"] =
        benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void pixmanComposite(benchmark::State &state, pixman_op_t op, std::uint32_t opacity) {
    Pictures &pic = pictures();
    // Both images wrap the vectors' memory without copying it, so compositing writes into
    // packedBase itself. The stride is in bytes, four per pixel.
    pixman_image_t *src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, pic.packedLayer.data(), kSize * 4);
    pixman_image_t *dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, pic.packedBase.data(), kSize * 4);
    pixman_image_t *mask = nullptr;
    if (opacity != 255) {
        // Widens 8 bits to pixman's 16: 255 x 257 = 65535, and 128 becomes 32896. The mask acts
        // through its alpha, so its colour can stay zero.
        const pixman_color_t c = {0, 0, 0, std::uint16_t(opacity * 257)};
        mask = pixman_image_create_solid_fill(&c);
    }
    for (auto _ : state) {
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kSize, kSize);
        benchmark::ClobberMemory();
    }
    // The mask stays null at full opacity, so there is one to release only when it was created.
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.counters["MPixel/s"] =
        benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Copies all four planes, alpha included, but counts pixels like the blends do, so its rate reads
// as a memory-speed yardstick beside theirs.
void copyLayer(benchmark::State &state) {
    Pictures &pic = pictures();
    for (auto _ : state) {
        for (int p = 0; p < 4; ++p)
            std::memcpy(pic.base[p].data(), pic.layer[p].data(), kPlaneBytes);
        benchmark::ClobberMemory();
    }
    state.counters["MPixel/s"] =
        benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

struct ModeBench {
    const char *name;
    int mode;
    bool hasPixman;
    pixman_op_t nearest; // pixman's operator for the same or the nearest picture
};

// The numbers index BlendModeTable, and those from kBlendHue up are sent to blendNonSeparable, so
// a new row needs the table's own number.
const ModeBench kModes[] = {
    {"normal", 0, true, PIXMAN_OP_OVER},
    {"multiply", 1, true, PIXMAN_OP_MULTIPLY},
    {"add", 2, true, PIXMAN_OP_ADD},
    {"subtract", 3, false, PIXMAN_OP_ADD},
    {"screen", 4, true, PIXMAN_OP_SCREEN},
    {"overlay", 5, true, PIXMAN_OP_OVERLAY},
    {"burn", 6, true, PIXMAN_OP_COLOR_BURN},
    {"dodge", 7, true, PIXMAN_OP_COLOR_DODGE},
    {"linearBurn", 8, false, PIXMAN_OP_COLOR_BURN},
    {"linearDodge", 9, false, PIXMAN_OP_ADD},
    {"difference", 10, true, PIXMAN_OP_DIFFERENCE},
    {"exclusion", 11, true, PIXMAN_OP_EXCLUSION},
    {"darken", 12, true, PIXMAN_OP_DARKEN},
    {"lighten", 13, true, PIXMAN_OP_LIGHTEN},
    {"softLight", 14, true, PIXMAN_OP_SOFT_LIGHT},
    {"hardLight", 15, true, PIXMAN_OP_HARD_LIGHT},
    {"vividLight", 16, false, PIXMAN_OP_HARD_LIGHT},
    {"linearLight", 17, false, PIXMAN_OP_HARD_LIGHT},
    {"pinLight", 18, false, PIXMAN_OP_HARD_LIGHT},
    {"hue", 19, true, PIXMAN_OP_HSL_HUE},
    {"saturation", 20, true, PIXMAN_OP_HSL_SATURATION},
    {"colour", 21, true, PIXMAN_OP_HSL_COLOR},
    {"luminosity", 22, true, PIXMAN_OP_HSL_LUMINOSITY},
};

} // namespace
} // namespace morvane

int main(int argc, char **argv) {
    using namespace morvane;
    // Comes before any benchmark runs, because layerWeight goes through BlendDispatch.
    initBlendEngine(detectCpuLevel());
    benchmark::AddCustomContext("blend build", blendRowsForLevel(detectCpuLevel()).name);
    benchmark::RegisterBenchmark("memcpy/layer", copyLayer)->Unit(benchmark::kMillisecond);
    for (const ModeBench &m : kModes) {
        // 255 measures the paths without weight scaling or mask, 128 those with them.
        for (std::uint32_t opacity : {255u, 128u}) {
            const std::string suffix = "/opacity:" + std::to_string(opacity);
            const bool planar = m.mode >= kBlendHue;
            // The lambda runs later, inside RunSpecifiedBenchmarks, when the loop variables are
            // gone; it therefore captures copies.
            benchmark::RegisterBenchmark(("morvane/" + std::string(m.name) + suffix).c_str(),
                                         [=](benchmark::State &s) {
                                             if (planar)
                                                 blendNonSeparable(s, m.mode, opacity);
                                             else
                                                 blendSeparable(s, m.mode, opacity);
                                         })
                ->Unit(benchmark::kMillisecond);
            // pixman has fast paths for OVER and ADD only: those are the peer figures, the
            // other operators run its generic path and are labelled so.
            const bool fastPath = m.nearest == PIXMAN_OP_OVER || m.nearest == PIXMAN_OP_ADD;
            benchmark::RegisterBenchmark(
                ("pixman/" + std::string(m.name) + (m.hasPixman ? "" : "(nearest)") +
                 (fastPath ? "" : "(pixman's generic path)") + suffix)
                    .c_str(),
                [=](benchmark::State &s) { pixmanComposite(s, m.nearest, opacity); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Reads the library's own options, such as the name filter, from the command line, so it has
    // to precede the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
