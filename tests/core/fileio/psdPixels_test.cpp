// The PSD reader against files as other programs lay them out: short composites, the colour
// order of the composite, layers that fail and ZIP-compressed channels.
#include "core/base/blkImgChannel.h"
#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/progressSink.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "paperFileFixture.h"
#include "platform/workerPool.h"
#include "psdFixtures.h"
#include "support/fuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

using Kind = RecordingMessageSink::Kind;

// An RGB file of width x height with a raw composite of the given bytes.
PsdBytes rgb(std::uint32_t width, std::uint32_t height, std::string composite) {
    PsdBytes psd;
    psd.width = width;
    psd.height = height;
    psd.composite = std::move(composite);
    return psd;
}

std::string plane(std::size_t n, char value) {
    return std::string(n, value);
}

// A PackBits channel: the big-endian byte counts of the rows, then the rows.
std::string rle(const std::vector<std::string> &rows) {
    std::string out;
    for (const std::string &row : rows) {
        out += static_cast<char>(row.size() >> 8);
        out += static_cast<char>(row.size() & 0xFF);
    }
    for (const std::string &row : rows)
        out += row;
    return out;
}

class PsdPixels : public PaperTest {
protected:
    std::string write(const std::string &name, const PsdBytes &psd) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeFileBytes(path, psd.build()));
        return path;
    }

    // Loads the file into a new paper; the load's result.
    bool import(const std::string &path, std::int32_t &code) {
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        return loadPsdSafe(path, args, code);
    }

    // Loads the file's layers into a paper of the caller's; the load's result.
    bool importLayers(Paper &target, const std::string &path, std::int32_t &code) {
        PaperFileArgs args;
        args.paper = &target;
        args.flags = PaperContent::kLayers;
        return loadPsdSafe(path, args, code);
    }

    std::string rowOf(const BlkImgChannel &channel, std::int32_t y, std::int32_t w) {
        std::string row(static_cast<std::size_t>(w), '\0');
        channel.readRow(Point{0, y}, w, reinterpret_cast<std::uint8_t *>(row.data()),
                        static_cast<std::uint32_t>(w));
        return row;
    }

    TempDir dir;
    RecordingMessageSink::Installed sink;
};

// A raw composite shorter than its planes is refused with code 69; nothing is read past the
// section (the 41-byte file holds one byte of a 4 x 4 image).
TEST_F(PsdPixels, AShortRawCompositeIsRefusedNotOverread) {
    const struct {
        std::size_t bytes;
        std::int32_t code;
    } cases[] = {{0, 69}, {1, 69}, {47, 69}, {48, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = write("short.psd", rgb(4, 4, plane(c.bytes, '\x40')));
        if (c.bytes == 1) {
            EXPECT_EQ(readFileBytes(path).size(), 41u);
            keepFuzzSeed("psdRead", "composite-short.psd", path);
        }
        PsdFile psd;
        ASSERT_EQ(psd.open(path), 0);
        BMP image;
        BmpBMPIF target(&image);
        EXPECT_EQ(psd.readComposite(target), c.code);
        BMP preview;
        BmpBMPIF previewTarget(&preview);
        ImageFileInfo info;
        std::int32_t code = -1;
        EXPECT_EQ(getPsdImage(path, previewTarget, info, code), c.code == 0);
        EXPECT_EQ(code, c.code);
    }
}

// The composite's red, green and blue channels land in the red, green and blue bytes of the
// blue-green-red bitmap, raw or RLE.
TEST_F(PsdPixels, ARedCompositeReadsBackRed) {
    // Two pixels: red, then blue.
    PsdBytes raw = rgb(2, 1,
                       std::string("\xFF\x00"
                                   "\x00\x00"
                                   "\x00\xFF",
                                   6));
    PsdBytes rle = rgb(2, 1, {});
    rle.compositeCompression = 1;
    // Three row counts of 3, then each row as one literal run of 2 bytes.
    rle.composite = std::string("\x00\x03\x00\x03\x00\x03", 6) + std::string("\x01\xFF\x00"
                                                                             "\x01\x00\x00"
                                                                             "\x01\x00\xFF",
                                                                             9);
    for (const PsdBytes &file : {raw, rle}) {
        SCOPED_TRACE(file.compositeCompression);
        BMP image;
        BmpBMPIF target(&image);
        ImageFileInfo info;
        std::int32_t code = -1;
        ASSERT_TRUE(getPsdImage(write("red.psd", file), target, info, code)) << code;
        const std::uint8_t *red = image.rowAddress(0, 0);
        EXPECT_EQ(std::vector<int>(red, red + 6), (std::vector<int>{0, 0, 255, 255, 0, 0}));
    }
}

// Every layer that fails is named in the warning and the load's code is the first failure's:
// a cut bottom layer, and a red layer whose green channel is cut, under a whole top layer.
TEST_F(PsdPixels, EveryFailedLayerIsNamed) {
    const std::string full = plane(8, '\x80');
    const PsdChannelBytes cut{0, 1, "\x01"}; // a row-count table of one byte
    PsdBytes file = rgb(4, 2, plane(24, '\x10'));
    PsdChannelBytes cutGreen = cut;
    cutGreen.id = 1;
    PsdChannelBytes cutBlue = cut;
    cutBlue.id = 2;
    file.layers = {
        {0, 0, 4, 2, "bottom", {cut, cutGreen, cutBlue}},
        {0, 0, 4, 2, "red", {{0, 0, plane(8, '\xFF')}, cutGreen, {2, 0, plane(8, 0)}}},
        {0, 0, 4, 2, "top", {{0, 0, full}, {1, 0, full}, {2, 0, full}}},
    };
    std::int32_t code = -1;
    const std::string path = write("cut.psd", file);
    keepFuzzSeed("psdRead", "layers-cut.psd", path);
    ASSERT_TRUE(import(path, code));
    EXPECT_EQ(code, 69);
    EXPECT_EQ(sink.texts(Kind::Warning),
              std::vector<std::string>{"レイヤ読み込み中にエラーがありました. (err=69)\n"
                                       "レイヤ(bottom)の読み込みに失敗しました. (err=69)\n"
                                       "レイヤ(red)の読み込みに失敗しました. (err=69)\n"});
    ASSERT_EQ(paper.layers().count(), 3);
    EXPECT_EQ(rowOf(*paper.layers().at(1)->image()->plane(2), 0, 4), plane(4, '\xFF'));
    EXPECT_EQ(rowOf(*paper.layers().at(2)->image()->plane(1), 1, 4), plane(4, '\x80'));

    // A whole file loads without a warning.
    file.layers.erase(file.layers.begin(), file.layers.begin() + 2);
    Paper other(&limits);
    sink.clear();
    ASSERT_TRUE(importLayers(other, write("whole.psd", file), code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(sink.texts(Kind::Warning).empty());
}

// Samples that use the whole range of their depth, so that the prediction wraps.
std::string samplesOf(std::int32_t w, std::int32_t h, std::int32_t depth, std::int32_t seed) {
    std::string out;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const auto v = static_cast<std::uint32_t>(x * 40503 + y * 7919 + seed * 104729);
            if (depth == 16)
                out += static_cast<char>(v >> 11);
            out += static_cast<char>(v >> 3);
        }
    return out;
}

TEST_F(PsdPixels, ZipChannelsDecodeWithAndWithoutPrediction) {
    constexpr std::int32_t w = 5, h = 3;
    for (const std::int32_t depth : {8, 16})
        for (const bool predicted : {false, true}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, predicted " << predicted);
            const std::size_t rowBytes = w * depth / 8;
            const std::string samples = samplesOf(w, h, depth, predicted ? 2 : 1);
            const std::string zipped = zipChannel(samples, rowBytes, depth, predicted);
            PsdBytes file = rgb(w, h, plane(rowBytes * h * 3, 0));
            file.depth = static_cast<std::uint16_t>(depth);
            const std::int16_t compression = predicted ? 3 : 2;
            file.layers = {{0,
                            0,
                            w,
                            h,
                            "zip",
                            {{0, compression, zipped},
                             {1, compression, zipped.substr(0, zipped.size() - 6)},
                             {2, 4, zipped}}}};
            const std::string path = write("zip.psd", file);
            keepFuzzSeed("psdRead",
                         "zip" + std::to_string(depth) + (predicted ? "-predicted" : "") + ".psd",
                         path);
            PsdFile psd;
            ASSERT_EQ(psd.open(path), 0);
            PsdChannelData whole;
            ASSERT_EQ(psd.readLayerChannel(whole), 0);
            EXPECT_EQ(whole.compression, compression);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(whole.data),
                                  static_cast<std::size_t>(whole.delivered)),
                      samples);
            PsdChannelData cut;
            cut.channelIndex = 1;
            EXPECT_EQ(psd.readLayerChannel(cut), 69) << "a stream that ends early";
            PsdChannelData unknown;
            unknown.channelIndex = 2;
            EXPECT_EQ(psd.readLayerChannel(unknown), 9);
        }
}

// An 8-bit file whose layer channels are all ZIP-compressed opens with their pixels.
TEST_F(PsdPixels, ZipLayersOpenWithTheirPixels) {
    constexpr std::int32_t w = 6, h = 4;
    PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
    PsdLayerBytes layer{0, 0, w, h, "zip", {}};
    for (const std::int16_t id : {0, 1, 2, -1})
        layer.channels.push_back({id, static_cast<std::int16_t>(id % 2 ? 3 : 2),
                                  zipChannel(samplesOf(w, h, 8, id + 5), w, 8, id % 2 != 0)});
    file.layers = {layer};
    std::int32_t code = -1;
    const std::string path = write("ziplayer.psd", file);
    keepFuzzSeed("psdRead", "zip-layer.psd", path);
    ASSERT_TRUE(import(path, code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(sink.texts(Kind::Warning).empty());
    ASSERT_EQ(paper.layers().count(), 1);
    const BlkPlanes &planes = *paper.layers().at(0)->image();
    const std::int32_t planeOf[] = {3, 2, 1, 0}; // by channel id + 1
    for (const std::int16_t id : {0, 1, 2, -1}) {
        const std::string samples = samplesOf(w, h, 8, id + 5);
        for (std::int32_t y = 0; y < h; ++y)
            EXPECT_EQ(rowOf(*planes.plane(planeOf[id + 1]), y, w), samples.substr(y * w, w))
                << "channel " << id << " row " << y;
    }
}

// PackBits rows as other programs store them: a row may expand past the layer's width (cut to
// it) or stop short of it (the rest of that row is zero, and every other row stays whole and in
// its place); a row whose run is cut off fails the layer.
TEST_F(PsdPixels, PackBitsRowsAreCutOrPaddedToTheWidth) {
    constexpr std::int32_t w = 6, h = 3;
    const std::string opaque = std::string("\xFB\xFF", 2); // six times 0xFF
    const std::string exact = std::string("\x05") + "abcdef";
    const std::string longer = std::string("\x05") + "ghijkl" + "\xFD" + "z"; // four past
    const std::string half = std::string("\xFE") + "q";                       // three q
    const std::string halfRow("qqq\0\0\0", 6);
    struct Case {
        std::vector<std::string> stored;
        std::vector<std::string> expected; // the red plane's rows; none when the layer fails
        std::int32_t code;
        const char *seed;
    } cases[] = {
        {{exact, longer, half}, {"abcdef", "ghijkl", halfRow}, 0, "rle-rows.psd"},
        {{half, exact, longer}, {halfRow, "abcdef", "ghijkl"}, 0, "rle-short-first-row.psd"},
        {{exact, longer, std::string("\x05") + "abc"}, {}, 69, "rle-truncated.psd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        sink.clear();
        PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
        PsdLayerBytes layer{0, 0, w, h, "rle", {}};
        layer.channels.push_back({0, 1, rle(c.stored)});
        for (const std::int16_t id : {1, 2, -1})
            layer.channels.push_back({id, 1, rle({opaque, opaque, opaque})});
        file.layers = {layer};
        const std::string path = write(c.seed, file);
        keepFuzzSeed("psdRead", c.seed, path);
        Paper opened(&limits);
        std::int32_t code = -1;
        ASSERT_TRUE(importLayers(opened, path, code));
        EXPECT_EQ(code, c.code);
        if (c.code != 0)
            continue;
        EXPECT_TRUE(sink.texts(Kind::Warning).empty());
        const BlkImgChannel &red = *opened.layers().at(0)->image()->plane(2);
        for (std::int32_t y = 0; y < h; ++y)
            EXPECT_EQ(rowOf(red, y, w), c.expected[static_cast<std::size_t>(y)]) << "row " << y;
    }
}

// Sizes a file declares are checked before anything is made for them. A depth no PSD has
// reads no rows (it once expanded rows of a negative size); a 196-byte file whose ZIP layer
// declares 30000 x 30000 pixels on a 4 x 2 paper makes no layer of that size and no buffer of
// its channels' declared size, which the few stored bytes cannot fill: the layer keeps the
// paper's part and its channels fail.
TEST_F(PsdPixels, DeclaredSizesAreCheckedBeforeAnythingIsMadeForThem) {
    PsdBytes depth = rgb(6, 3, plane(6 * 3 * 3, 0));
    depth.depth = 65527;
    PsdLayerBytes rows{0, 0, 6, 3, "rle", {}};
    for (const std::int16_t id : {0, 1, 2, -1})
        rows.channels.push_back({id, 1,
                                 rle({"\x05"
                                      "abcdef",
                                      "\xFEq", "\xFB\xFF"})});
    depth.layers = {rows};
    PsdBytes wide = rgb(4, 2, plane(4 * 2 * 3, 0));
    PsdLayerBytes huge{0, 0, 30000, 30000, "huge", {}};
    for (const std::int16_t id : {0, 1, 2, -1})
        huge.channels.push_back({id, 2, zipChannel(plane(8, 'x'), 4, 8, false)});
    wide.layers = {huge};
    struct Case {
        const char *seed;
        const PsdBytes &file;
        std::size_t bytes;
        std::int32_t channelCode; // of reading a layer channel
        bool opens;
        std::int32_t openCode;
    } cases[] = {
        {"depth-65527-rle.psd", depth, 246, PsdCode::kBadDepth, false, PsdCode::kBadDepth},
        {"zip-30000-on-4x2.psd", wide, 196, PsdCode::kImageShort, true, PsdCode::kImageShort},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        const std::string path = write(c.seed, c.file);
        EXPECT_EQ(readFileBytes(path).size(), c.bytes);
        keepFuzzSeed("psdRead", c.seed, path);
        PsdFile psd;
        psd.open(path);
        PsdChannelData request;
        EXPECT_EQ(psd.readLayerChannel(request), c.channelCode);
        EXPECT_TRUE(request.owned == nullptr) << "a buffer was made";
        Paper opened(&limits);
        std::int32_t code = -1;
        EXPECT_EQ(importLayers(opened, path, code), c.opens);
        EXPECT_EQ(code, c.openCode);
        if (!c.opens)
            continue;
        ASSERT_EQ(opened.layers().count(), 1);
        EXPECT_EQ(opened.layers().at(0)->name(), "huge");
        EXPECT_EQ(opened.layers().at(0)->rect(), Box::fromSize(opened.size()));
    }
}

// A channel taller than a block row, starting off the block grid, goes into its planes a
// band of block rows at a time: every row lands in its place, with short rows padded and long
// ones cut in any band, in RGB and in grey (one channel into three planes). A row damaged in
// the last band fails the layer and leaves the plane as it was: as the layer was made (every
// block uniform again), or holding the rows an earlier channel of the same plane wrote.
TEST_F(PsdPixels, TallPackBitsChannelsLandRowForRowOrNotAtAll) {
    constexpr std::int32_t w = 100, h = 200;
    constexpr std::int32_t left = 3, top = 50, cw = 70, ch = 140; // bands of 14, 64, 62 rows
    // Row r of the channel as it expands, and as it is stored.
    const auto pixels = [&](std::int32_t r) {
        std::string row(10, static_cast<char>(r));
        for (std::int32_t x = 10; x < cw; ++x)
            row += static_cast<char>(x * 3 + r * 5);
        if (r == 20 || r == 100)
            row.replace(40, std::string::npos, std::string(cw - 40, '\0')); // stored short
        return row;
    };
    const auto stored = [&](std::int32_t r) {
        std::string row{static_cast<char>(257 - 10), static_cast<char>(r)};
        const std::int32_t literal = r == 20 || r == 100 ? 30 : cw - 10;
        row += static_cast<char>(literal - 1);
        row += pixels(r).substr(10, static_cast<std::size_t>(literal));
        if (r == 70)
            row += std::string("\xFD") + "z"; // four past the width, cut
        return row;
    };
    struct Case {
        const char *what;
        std::uint16_t mode;
        std::vector<std::int32_t> planes; // those the first channel goes into
        bool damaged;
        bool again; // the damaged rows come in a second channel of the same plane
    } cases[] = {
        {"rgb", 3, {2}, false, false},
        {"grey", 1, {0, 1, 2}, false, false},
        {"rgb, last band damaged", 3, {2}, true, false},
        {"rgb, last band of a second red channel damaged", 3, {2}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows, damaged, opaque;
        for (std::int32_t r = 0; r < ch; ++r) {
            rows.push_back(stored(r));
            // Other rows than the channel's, then one cut inside a run.
            damaged.push_back(r + 1 < ch ? stored(r + 1) : std::string("\x05") + "abc");
            opaque.push_back(std::string("\xBB\xFF", 2)); // 70 times 0xFF
        }
        if (c.damaged && !c.again)
            rows = damaged;
        const std::size_t colours = c.mode == 3 ? 3 : 1;
        PsdBytes file = rgb(w, h, plane(w * h * colours, 0));
        file.colorMode = c.mode;
        file.channelCount = static_cast<std::uint16_t>(colours);
        PsdLayerBytes layer{left, top, left + cw, top + ch, "tall", {{0, 1, rle(rows)}}};
        if (c.again)
            layer.channels.push_back({0, 1, rle(damaged)});
        for (std::int16_t id = 1; id < static_cast<std::int16_t>(colours); ++id)
            layer.channels.push_back({id, 1, rle(opaque)});
        layer.channels.push_back({-1, 1, rle(opaque)});
        file.layers = {layer};
        Paper opened(&limits);
        std::int32_t code = -1;
        ASSERT_TRUE(importLayers(opened, write("tall.psd", file), code));
        EXPECT_EQ(code, c.damaged ? 69 : 0);
        const BlkPlanes &planes = *opened.layers().at(0)->image();
        for (const std::int32_t p : c.planes) {
            const BlkImgChannel &channel = *planes.plane(p);
            for (std::int32_t r = 0; r < ch; ++r) {
                const std::string row = rowOf(channel, top + r, w);
                // Left of the channel the plane keeps the value it was made with.
                const std::string expected = c.damaged && !c.again
                                                 ? std::string(static_cast<std::size_t>(cw), row[0])
                                                 : pixels(r);
                ASSERT_EQ(row.substr(left, cw), expected) << "plane " << p << " row " << r;
            }
            if (c.damaged && !c.again)
                for (const ImgBlock &block : channel.blocks)
                    EXPECT_FALSE(block.hasData) << "plane " << p;
        }
    }
}

// A thread expands channel after channel through the same buffers, which are not cleared in
// between: a short row that follows a channel of other bytes still reads zeros past its end.
TEST_F(PsdPixels, ShortRowsReadZerosAfterOtherChannelsUsedTheBuffers) {
    constexpr std::int32_t w = 8, h = 2;
    const std::string full = std::string("\x07") + plane(w, '\xAB');
    const std::string half = std::string("\xFE") + "q"; // three q
    PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
    // The larger channels are expanded first.
    file.layers = {{0, 0, w, h, "full", {{0, 1, rle({full, full})}, {-1, 1, rle({full, full})}}},
                   {0, 0, w, h, "short", {{0, 1, rle({half, half})}}}};
    const std::string path = write("reused.psd", file);
    const ScopedThreadCount oneThread(1);
    Paper opened(&limits);
    std::int32_t code = -1;
    ASSERT_TRUE(importLayers(opened, path, code));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(opened.layers().count(), 2);
    const BlkImgChannel &red = *opened.layers().at(1)->image()->plane(2);
    for (std::int32_t y = 0; y < h; ++y)
        EXPECT_EQ(rowOf(red, y, w), std::string("qqq\0\0\0\0\0", w)) << "row " << y;
}

// A layer mask is merged into the alpha only when every one of its PackBits rows is whole: a
// row the file left short or empty gives no values for the rest of the row, so the mask is
// ignored and the layer keeps its alpha, instead of being erased where the zeros would fall.
TEST_F(PsdPixels, ALayerMaskWithShortRowsIsIgnored) {
    constexpr std::int32_t w = 4, h = 2;
    const std::string opaque("\xFD\xFF", 2); // four times 0xFF
    const std::string half("\xFD\x80", 2);   // four times 0x80
    // The mask record: top 0, left 0, bottom h, right w, default colour 255, no flags.
    std::string record(20, '\0');
    record[11] = static_cast<char>(h);
    record[15] = static_cast<char>(w);
    record[16] = '\xFF';
    struct Case {
        const char *what;
        std::vector<std::string> maskRows;
        std::uint8_t alpha; // of every pixel after the load
    } cases[] = {
        {"whole rows are merged", {half, half}, 0x80},
        {"a short row is ignored", {half, std::string("\xFF\x80", 2)}, 0xFF},
        {"an empty row is ignored", {std::string(), half}, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
        PsdLayerBytes layer{0, 0, w, h, "masked", {}, record};
        for (const std::int16_t id : {0, 1, 2, -1})
            layer.channels.push_back({id, 1, rle({opaque, opaque})});
        layer.channels.push_back({-2, 1, rle(c.maskRows)});
        file.layers = {layer};
        Paper opened(&limits);
        std::int32_t code = -1;
        ASSERT_TRUE(importLayers(opened, write("mask.psd", file), code));
        ASSERT_EQ(code, 0);
        const BlkImgChannel &alpha = *opened.layers().at(0)->image()->plane(3);
        for (std::int32_t y = 0; y < h; ++y)
            EXPECT_EQ(rowOf(alpha, y, w), std::string(w, static_cast<char>(c.alpha)))
                << "row " << y;
    }
}

// A layer's channels are written side by side unless two of them name one plane: then they
// are taken in their order, and the later one wins, at every thread count. A layer mask
// merges only into an alpha read before it.
TEST_F(PsdPixels, ChannelsTakeEffectInTheirOrderAtEveryThreadCount) {
    constexpr std::int32_t w = 4, h = 2;
    const auto raw = [&](std::int16_t id, char value) {
        return PsdChannelBytes{id, 0, plane(w * h, value)};
    };
    std::string record(20, '\0'); // the mask covers the layer; default colour 255
    record[11] = static_cast<char>(h);
    record[15] = static_cast<char>(w);
    record[16] = '\xFF';
    struct Expect {
        const char *name;
        char red, alpha;
    } expected[] = {
        {"twice red", '\x44', '\xFF'},
        {"twice alpha", '\x11', '\x20'},
        {"mask first", '\x11', '\xFF'},
        {"mask after", '\x11', '\x80'},
    };
    PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
    file.layers = {
        {0, 0, w, h, "twice red", {raw(0, 0x11), raw(1, 0x22), raw(2, 0x33), raw(0, 0x44)}},
        {0,
         0,
         w,
         h,
         "twice alpha",
         {raw(-1, 0x10), raw(0, 0x11), raw(1, 0), raw(2, 0), raw(-1, 0x20)}},
        {0,
         0,
         w,
         h,
         "mask first",
         {raw(-2, '\x80'), raw(0, 0x11), raw(1, 0), raw(2, 0), raw(-1, '\xFF')},
         record},
        {0,
         0,
         w,
         h,
         "mask after",
         {raw(0, 0x11), raw(1, 0), raw(2, 0), raw(-1, '\xFF'), raw(-2, '\x80')},
         record},
    };
    // Plain layers, so that items of several layers run at once.
    for (char v = 1; v <= 8; ++v)
        file.layers.push_back({0, 0, w, h, "plain", {raw(0, v), raw(1, v), raw(2, v)}});
    const std::string path = write("order.psd", file);
    for (const std::size_t threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        Paper opened(&limits);
        std::int32_t code = -1;
        ASSERT_TRUE(importLayers(opened, path, code));
        EXPECT_EQ(code, 0);
        ASSERT_EQ(opened.layers().count(), 12);
        for (std::int32_t i = 0; i < 12; ++i) {
            const BlkPlanes &planes = *opened.layers().at(i)->image();
            const Expect e =
                i < 4 ? expected[i] : Expect{"plain", static_cast<char>(i - 3), '\xFF'};
            SCOPED_TRACE(e.name);
            for (std::int32_t y = 0; y < h; ++y) {
                EXPECT_EQ(rowOf(*planes.plane(2), y, w), plane(w, e.red));
                EXPECT_EQ(rowOf(*planes.plane(3), y, w), plane(w, e.alpha));
            }
        }
    }
}

// Layers of very different sizes are expanded largest first and finished as their last channel
// ends, yet what they tell (progress lines, steps, log lines, the failures in the warning) comes
// in record order and is the same at every thread count; a layer without channels fails alone.
TEST_F(PsdPixels, LayersTellInRecordOrderAtEveryThreadCount) {
    struct Recorder : ProgressSink {
        std::vector<std::string> log;
        void setText(const std::string &text) override { log.push_back(text); }
        void step() override { log.push_back("+"); }
    };
    constexpr std::int32_t w = 64, h = 48;
    const auto raw = [](std::int16_t id, std::int32_t n, char value) {
        return PsdChannelBytes{id, 0, plane(static_cast<std::size_t>(n), value)};
    };
    const auto rgbLayer = [&](const char *name, std::int32_t side, char value) {
        return PsdLayerBytes{
            0,
            0,
            side,
            side,
            name,
            {raw(0, side * side, value), raw(1, side * side, value), raw(2, side * side, value)}};
    };
    std::string record(20, '\0'); // a 4 x 2 mask, default colour 255
    record[11] = 2;
    record[15] = 4;
    record[16] = '\xFF';
    PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
    file.layers = {
        rgbLayer("small", 2, 0x10),
        {0, 0, 4, 2, "cut", {PsdChannelBytes{0, 1, "\x01"}, raw(1, 8, 0), raw(2, 8, 0)}},
        {0,
         0,
         w,
         h,
         "big",
         {raw(0, w * h, 0x20), raw(1, w * h, 0x21), raw(2, w * h, 0x22), raw(-1, w * h, '\xF0')}},
        {0, 0, 4, 2, "none", {}},
        {0,
         0,
         4,
         2,
         "masked",
         {raw(0, 8, 0x30), raw(1, 8, 0), raw(2, 8, 0), raw(-1, 8, '\xFF'), raw(-2, 8, '\x80')},
         record},
        rgbLayer("medium", 32, 0x40),
    };
    const std::string path = write("told.psd", file);
    std::vector<std::string> first, firstWarnings;
    for (const std::size_t threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        Paper opened(&limits);
        Recorder progress;
        PaperFileArgs args;
        args.paper = &opened;
        args.flags = PaperContent::kLayers;
        args.progress = &progress;
        sink.clear();
        std::int32_t code = -1;
        ASSERT_TRUE(loadPsdSafe(path, args, code));
        EXPECT_EQ(code, 69);
        std::vector<std::string> told = progress.log;
        for (const std::string &line : sink.texts(Kind::Info))
            told.push_back("log: " + line);
        const std::vector<std::string> warnings = sink.texts(Kind::Warning);
        ASSERT_EQ(opened.layers().count(), 6);
        EXPECT_EQ(rowOf(*opened.layers().at(2)->image()->plane(0), h - 1, w), plane(w, 0x22));
        EXPECT_EQ(rowOf(*opened.layers().at(5)->image()->plane(0), 31, 32), plane(32, 0x40));
        if (threads == 1) {
            first = told;
            firstWarnings = warnings;
            continue;
        }
        EXPECT_EQ(told, first);
        EXPECT_EQ(warnings, firstWarnings);
    }
    // The steps and announcements follow the records, bottom first.
    std::vector<std::string> announced;
    for (const std::string &line : first)
        if (line.find("を読み込んでいます") != std::string::npos)
            announced.push_back(line);
    EXPECT_EQ(announced, (std::vector<std::string>{
                             "small を読み込んでいます...", "cut を読み込んでいます...",
                             "big を読み込んでいます...", "none を読み込んでいます...",
                             "masked を読み込んでいます...", "medium を読み込んでいます..."}));
    EXPECT_EQ(std::count(first.begin(), first.end(), "+"), 6);
    EXPECT_EQ(firstWarnings,
              std::vector<std::string>{"レイヤ読み込み中にエラーがありました. (err=69)\n"
                                       "レイヤ(cut)の読み込みに失敗しました. (err=69)\n"
                                       "レイヤ(none)の読み込みに失敗しました. (err=19)\n"});
}

// Blocks that a channel covers whole and fills with one value are kept as that value; a block
// that differs in one pixel anywhere keeps its pixels.
TEST_F(PsdPixels, FlatBlocksKeepTheirValueAndOthersTheirPixels) {
    constexpr std::int32_t w = 256, h = 128; // four blocks across, two down
    // Block columns: 7 throughout; 9 but for the last pixel of the last row; 9 but for one
    // pixel of the first row; a ramp. The lower blocks are all 0 but the ramp.
    const auto pixel = [](std::int32_t x, std::int32_t y) -> char {
        if (x >= 192)
            return static_cast<char>(x + y);
        if (y >= 64)
            return 0;
        if (x < 64)
            return 7;
        if ((x == 127 && y == 63) || (x == 133 && y == 0))
            return 10;
        return 9;
    };
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < h; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < w; x += 128) { // literal runs of 128 bytes
            row += '\x7F';
            for (std::int32_t i = x; i < x + 128; ++i)
                row += pixel(i, y);
        }
        rows.push_back(row);
    }
    PsdBytes file = rgb(w, h, plane(w * h * 3, 0));
    file.layers = {{0, 0, w, h, "flat", {{0, 1, rle(rows)}, {1, 1, rle(rows)}, {2, 1, rle(rows)}}}};
    Paper opened(&limits);
    std::int32_t code = -1;
    ASSERT_TRUE(importLayers(opened, write("flat.psd", file), code));
    ASSERT_EQ(code, 0);
    const BlkImgChannel &red = *opened.layers().at(0)->image()->plane(2);
    for (std::int32_t y = 0; y < h; ++y) {
        std::string expected;
        for (std::int32_t x = 0; x < w; ++x)
            expected += pixel(x, y);
        ASSERT_EQ(rowOf(red, y, w), expected) << "row " << y;
    }
    // The two mixed upper blocks and the two ramps hold pixels; the flat ones none.
    EXPECT_EQ(red.usedBytes(), 4u * red.blockSize * red.blockSize);
}

} // namespace
} // namespace morvane::test
