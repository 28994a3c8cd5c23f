#include "paperFileFixture.h"

#include "core/base/byteFields.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/paper/masks/mask.h"
#include "platform/workerPool.h"

#include <gtest/gtest.h>

#include <random>

namespace morvane::test {
namespace {

using Kind = RecordingMessageSink::Kind;

class PaperFileReaderTest : public PaperFileTest {
protected:
    // Three small painted layers (the middle one named) and a mask with an image.
    void buildThree() {
        paintPlanes(*paper.layers().at(0)->image(), Box{0, 0, 100, 60}, 1);
        for (std::int32_t i = 0; i < 2; ++i) {
            LayerDesc desc;
            desc.rect = Box{10 * i, 5, 150, 120};
            desc.color = 0xFFFFFF;
            desc.name = i == 0 ? "中" : "";
            const std::int32_t at = addOnTop(desc);
            paintPlanes(*paper.layers().at(at)->image(), Box{20, 20, 90, 70}, 2 + i);
        }
        const Box rect{0, 0, 120, 90};
        const std::int32_t m = paper.masks().addMask(0, &rect);
        paintPlanes(*paper.masks().at(m)->image(), Box{5, 5, 60, 60}, 9);
        PaperFileArgs args;
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        ASSERT_EQ(save("three.mvp", args), 0);
        bytes = readFileBytes(dir.file("three.mvp"));
    }
    // Block starts after the header, in order, with their tags.
    std::vector<std::pair<std::size_t, std::string>> blocks(const std::string &b) const {
        std::vector<std::pair<std::size_t, std::string>> out;
        const auto *p = reinterpret_cast<const std::uint8_t *>(b.data());
        for (std::size_t pos = PaperHeader::kSize; pos + 8 <= b.size();
             pos += 8 + getU32(p + pos + 4))
            out.emplace_back(pos, b.substr(pos, 4));
        return out;
    }
    std::size_t nth(const std::string &tag, std::size_t n) const {
        for (const auto &[at, t] : blocks(bytes))
            if (t == tag && n-- == 0)
                return at;
        return std::string::npos;
    }
    bool loadBytes(const std::string &b, std::int32_t &code, FakeView *view = nullptr,
                   std::uint32_t flags = PaperContent::kLoadPaper) {
        EXPECT_TRUE(writeFileBytes(dir.file("in.mvp"), b));
        return load("in.mvp", code, flags, view);
    }
    void putU16At(std::string &b, std::size_t at, std::uint16_t v) {
        putU16(reinterpret_cast<std::uint8_t *>(b.data()) + at, v);
    }
    void putU32At(std::string &b, std::size_t at, std::uint32_t v) {
        putU32(reinterpret_cast<std::uint8_t *>(b.data()) + at, v);
    }
    std::int32_t readLayerCount() const {
        std::int32_t n = 0;
        for (const std::string &t : sink.texts(Kind::Trace))
            n += t.rfind("readBlocks: read layer.", 0) == 0 ? 1 : 0;
        return n;
    }

    std::string bytes;
};

TEST_F(PaperFileReaderTest, HeadersThatCannotBeReadLeaveThePaperUntouched) {
    buildThree();
    struct Case {
        const char *what;
        std::size_t offset;
        std::uint32_t value;
        std::int32_t code;
    };
    const Case cases[] = {
        {"tag", 0, 0x52504150u ^ 1u, BlockCode::kBadTag},
        {"size", 4, 60, BlockCode::kBadBlockLength},
        {"version 3", 16, 3 | (1u << 16), BlockCode::kBadVersion},
        {"no layers", 24, PaperContent::kMasks, BlockCode::kNoData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = bytes;
        putU32At(b, c.offset, c.value);
        std::int32_t code = 0;
        EXPECT_FALSE(loadBytes(b, code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(loaded->layers().count(), 0);
    }
    std::int32_t code = 0;
    EXPECT_FALSE(loadBytes(bytes.substr(0, 71), code));
    EXPECT_EQ(code, BlockCode::kShortRead);
}

TEST_F(PaperFileReaderTest, UnknownBlocksAreReportedAndSteppedOver) {
    buildThree();
    const std::string unknown = std::string("ZZZZ\x04\0\0\0abcd", 12);
    std::string middle = bytes;
    middle.insert(nth("LYR ", 1), unknown);
    std::int32_t code = -1;
    ASSERT_TRUE(loadBytes(middle, code));
    EXPECT_EQ(code, BlockCode::kBadTag);
    EXPECT_EQ(loaded->layers().count(), 3);
    const std::string warnings = sink.joined(Kind::Warning);
    EXPECT_NE(warnings.find("readBlocks: unknown block. (id=ZZZZ"), std::string::npos);
    EXPECT_NE(warnings.find("readBlocks: ignored 1 blocks.\n"), std::string::npos);

    ASSERT_TRUE(loadBytes(bytes + unknown, code));
    EXPECT_EQ(code, BlockCode::kBadTag);
    EXPECT_EQ(loaded->layers().count(), 3);
    // One that claims more than the file holds ends the walk.
    ASSERT_TRUE(loadBytes(bytes + std::string("ZZZZ\xFF\0\0\0", 8), code));
    EXPECT_EQ(code, BlockCode::kSeekError);
}

TEST_F(PaperFileReaderTest, TheCurrentLayerIsClampedToTheLayersRead) {
    buildThree();
    std::string b = bytes;
    putU16At(b, 32, 7);
    std::int32_t code = -1;
    ASSERT_TRUE(loadBytes(b, code));
    EXPECT_EQ(loaded->currentLayer(), 2);
}

TEST_F(PaperFileReaderTest, ALayerMissingAPlaneIsTakenOutAndTheOthersStay) {
    buildThree();
    // Drop the fourth plane of the middle layer.
    std::string b = bytes;
    const std::size_t plane = nth("BIMG", 7);
    const std::size_t next = nth("LYR ", 2);
    b.erase(plane, next - plane);
    std::int32_t code = -1;
    ASSERT_TRUE(loadBytes(b, code));
    EXPECT_EQ(code, BlockCode::kBadTag);
    ASSERT_EQ(loaded->layers().count(), 2);
    expectSameLayer(*paper.layers().at(0), *loaded->layers().at(0));
    expectSameLayer(*paper.layers().at(2), *loaded->layers().at(1));
    EXPECT_NE(sink.joined(Kind::Warning).find("レイヤ(中)の読み込みに失敗しました.\n"),
              std::string::npos);
}

// A folder holds no pixels: the reader keeps it over the paper whatever canvas its record and
// planes were stored over, and when its planes cannot be stepped over, and the layer in it
// stays in it.
TEST_F(PaperFileReaderTest, AFolderIsKeptOverThePaperWhateverItsPlanesSay) {
    LayerDesc folder;
    folder.flags = LayerDesc::kVisible | LayerDesc::kFolder;
    folder.name = "箱";
    ASSERT_EQ(addOnTop(folder), 1);
    LayerDesc inside;
    inside.rect = Box{10, 5, 150, 120};
    inside.depth = 1;
    inside.name = "中";
    ASSERT_EQ(addOnTop(inside), 2);
    paintPlanes(*paper.layers().at(2)->image(), Box{20, 20, 90, 70}, 2);
    PaperFileArgs args;
    args.flags = PaperContent::kLayers;
    ASSERT_EQ(save("folder.mvp", args), 0);
    bytes = readFileBytes(dir.file("folder.mvp"));
    const std::size_t record = nth("LYR ", 1) + 8;
    const std::size_t planes = nth("BIMG", 4), next = nth("LYR ", 2);
    std::string stale = bytes;
    // The canvas of the layer it was converted from: -2, 0, 24 x 56, one block.
    for (const std::size_t at : {record + 24, planes + 8 + 4})
        for (const auto &[offset, value] : {std::pair{0, -2}, {4, 0}, {8, 24}, {12, 56}})
            putU32At(stale, at + offset, static_cast<std::uint32_t>(value));
    for (std::size_t plane = planes; plane < next;
         plane += 8 + getU32(reinterpret_cast<const std::uint8_t *>(stale.data()) + plane + 4))
        for (const auto &[offset, value] : {std::pair{0, -1}, {4, 0}, {8, 1}, {12, 1}})
            putU32At(stale, plane + 8 + 28 + offset, static_cast<std::uint32_t>(value));
    std::string missing = bytes;
    missing.erase(planes, next - planes);
    for (const auto &[what, file] :
         {std::pair{"planes over another canvas", stale}, std::pair{"no planes", missing}}) {
        SCOPED_TRACE(what);
        sink.clear();
        std::int32_t code = -1;
        ASSERT_TRUE(loadBytes(file, code, nullptr, PaperContent::kLayers));
        EXPECT_EQ(code, 0);
        ASSERT_EQ(loaded->layers().count(), 3);
        const LayerBase &kept = *loaded->layers().at(1);
        EXPECT_TRUE(kept.isFolder());
        EXPECT_EQ(kept.name(), "箱");
        EXPECT_EQ(kept.rect(), (Box{0, 0, 300, 200}));
        expectSameLayer(*paper.layers().at(2), *loaded->layers().at(2));
        EXPECT_EQ(sink.joined(Kind::Warning), "");
    }
}

TEST_F(PaperFileReaderTest, BadMaskAndGuideRecordsAreRefused) {
    buildThree();
    std::string b = bytes;
    b[nth("MSK ", 1) + 8 + 10] = 16; // a 16-bit mask image
    FakeView view;
    view.hasGuides = false;
    // A guide option whose size does not match its count: 2 lines, body 24 + 40.
    std::string guides("OPTN\x40\0\0\0GLIN", 12);
    std::string head(20, '\0');
    head[0] = 2;
    head[2] = 16;
    guides += head + std::string(40, '\0');
    b.insert(PaperHeader::kSize, guides);
    std::int32_t code = -1;
    ASSERT_TRUE(loadBytes(b, code, &view));
    EXPECT_FALSE(view.hasGuides);
    EXPECT_EQ(loaded->masks().count(), 1); // only the selection
    EXPECT_NE(sink.joined(Kind::Warning).find("マスク(マスク 1)の読み込みに失敗しました.\n"),
              std::string::npos);
    EXPECT_NE(sink.joined(Kind::Error).find("failed to read mask block. (err=41"),
              std::string::npos);
}

TEST_F(PaperFileReaderTest, PlanesStoredWithAnotherBlockSizeAreRepainted) {
    LayerBase &layer = *paper.layers().at(0);
    paintPlanes(*layer.image(), Box{5, 9, 200, 150}, 4);
    const std::string path = dir.file("b32.mvp");
    {
        File file;
        ASSERT_TRUE(file.open(path, File::ModeCreate | File::ModeReadWrite));
        ASSERT_EQ(BlockFileWriter::writePaperHeader(file, paper, PaperContent::kLayers, nullptr),
                  0);
        ASSERT_EQ(BlockFileWriter::writeLayerHead(file, layer), 0);
        for (std::int32_t p = 0; p < 4; ++p) {
            BlkImgChannel small(32);
            ASSERT_TRUE(small.create(layer.rect(), true));
            std::vector<std::uint8_t> row(static_cast<std::size_t>(layer.rect().w));
            for (std::int32_t y = 0; y < layer.rect().h; ++y) {
                layer.image()->plane(p)->readRow(Point{0, y}, layer.rect().w, row.data(),
                                                 static_cast<std::uint32_t>(row.size()));
                small.writeRow(Point{0, y}, layer.rect().w, row.data(),
                               static_cast<std::uint32_t>(row.size()));
            }
            ASSERT_EQ(BlockFileWriter::writePlane(file, small, p), 0);
        }
    }
    std::int32_t code = -1;
    ASSERT_TRUE(load("b32.mvp", code, PaperContent::kLoadPaper));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(loaded->layers().count(), 1);
    expectSameLayer(layer, *loaded->layers().at(0));
}

TEST_F(PaperFileReaderTest, LayersAndMasksNotAskedForAreSteppedOver) {
    buildThree();
    std::int32_t code = -1;
    ASSERT_TRUE(loadBytes(bytes, code, nullptr, PaperContent::kLayers));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(loaded->masks().count(), 1);
    EXPECT_NE(sink.joined(Kind::Trace).find("readBlocks: skip mask."), std::string::npos);
    ASSERT_TRUE(loadBytes(bytes, code, nullptr, PaperContent::kMasks));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(loaded->layers().count(), 1); // the empty paper's own layer
    EXPECT_EQ(loaded->masks().count(), 2);
}

TEST_F(PaperFileReaderTest, TruncatedFilesKeepOnlyWholeLayersAndMasks) {
    buildThree();
    std::vector<std::size_t> boundaries;
    std::vector<std::size_t> elements;
    for (const auto &[at, tag] : blocks(bytes)) {
        boundaries.push_back(at);
        if (tag == "LYR " || tag == "MSK ")
            elements.push_back(at);
    }
    // Cuts inside every block's head, its record and its data, and at its start.
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const std::size_t end = i + 1 < boundaries.size() ? boundaries[i + 1] : bytes.size();
        for (const std::size_t cut : {boundaries[i], boundaries[i] + 5, boundaries[i] + 70,
                                      (boundaries[i] + end) / 2, end - 1})
            if (cut < end)
                cuts.push_back(cut);
    }
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        sink.clear();
        std::int32_t code = -1;
        ASSERT_TRUE(loadBytes(bytes.substr(0, cut), code));
        // Only a cut between two layers or masks leaves a file without damage.
        const bool between = std::find(elements.begin(), elements.end(), cut) != elements.end();
        EXPECT_EQ(code == 0, between);
        const std::int32_t read = readLayerCount();
        const LayerList &layers = loaded->layers();
        ASSERT_EQ(layers.count(), std::max(read, 1));
        for (std::int32_t i = 0; i < read; ++i)
            expectSameLayer(*paper.layers().at(i), *layers.at(i));
        for (std::int32_t i = 0; i < loaded->masks().count(); ++i)
            if (loaded->masks().count() > 1 || loaded->masks().at(0)->hasImage())
                expectSameMask(*paper.masks().at(i), *loaded->masks().at(i));
    }
}

// A plane's runs are read from the file 4 MiB at a time: a plane of noise stores more than
// that, so its runs span windows, one of them across the boundary.
TEST_F(PaperFileReaderTest, APlaneLargerThanOneReadIsReadWhole) {
    const Size size{2100, 2100};
    ASSERT_TRUE(paper.setSize(size));
    std::mt19937 noise(3);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.w));
    LayerDesc desc;
    desc.rect = Box::fromSize(size);
    desc.color = 0xFFFFFF;
    desc.name = "noise";
    const std::int32_t top = addOnTop(desc);
    BlkImgChannel &plane = *paper.layers().at(top)->image()->plane(0);
    for (std::int32_t y = 0; y < size.h; ++y) {
        for (std::uint8_t &v : row)
            v = static_cast<std::uint8_t>(noise());
        plane.writeRow(Point{0, y}, size.w, row.data(), static_cast<std::uint32_t>(row.size()));
    }
    PaperFileArgs args;
    args.flags = PaperContent::kLayers;
    ASSERT_EQ(save("noise.mvp", args), 0);
    bytes = readFileBytes(dir.file("noise.mvp"));
    const std::size_t first = nth("BIMG", 4);
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    ASSERT_GT(getU32(p + first + 4), 4u << 20);
    for (const std::size_t threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        std::int32_t code = -1;
        ASSERT_TRUE(loadBytes(bytes, code));
        EXPECT_EQ(code, 0);
        ASSERT_EQ(loaded->layers().count(), 2);
        expectSameLayer(*paper.layers().at(top), *loaded->layers().at(1));
        // Cut in the plane's second window: the layer goes whole, the one below stays.
        ASSERT_TRUE(loadBytes(bytes.substr(0, first + (4u << 20) + 100000), code));
        EXPECT_NE(code, 0);
        ASSERT_EQ(loaded->layers().count(), 1);
        expectSameLayer(*paper.layers().at(0), *loaded->layers().at(0));
    }
}

// A paper of 11 x 8 blocks whose painted planes take three data runs each, read with the runs
// spread over the worker threads.
class PaperFileParallelRead : public PaperFileReaderTest {
protected:
    struct Run {
        std::size_t at;
        std::uint8_t kind;
        std::int32_t col;
        std::int32_t row;
        std::uint32_t count;
        // The packed bytes of a data run; the values of a uniform run.
        std::size_t body;
    };

    void SetUp() override {
        PaperFileReaderTest::SetUp();
        ASSERT_TRUE(paper.setSize({700, 450}));
        paintPlanes(*paper.layers().at(0)->image(), Box{0, 0, 700, 450}, 1);
        LayerDesc desc;
        desc.rect = Box{0, 0, 700, 450};
        desc.color = 0xFFFFFF;
        desc.name = "top";
        const std::int32_t top = addOnTop(desc);
        paintPlanes(*paper.layers().at(top)->image(), Box{0, 0, 700, 450}, 5);
        // Two painted blocks, then empty ones: a data run followed by a uniform run.
        desc.name = "corner";
        const std::int32_t corner = addOnTop(desc);
        paintPlanes(*paper.layers().at(corner)->image(), Box{0, 0, 128, 64}, 7);
        const Box rect{0, 0, 700, 450};
        const std::int32_t m = paper.masks().addMask(0, &rect);
        paintPlanes(*paper.masks().at(m)->image(), Box{40, 40, 500, 300}, 9);
        PaperFileArgs args;
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        ASSERT_EQ(save("big.mvp", args), 0);
        bytes = readFileBytes(dir.file("big.mvp"));
    }

    std::vector<Run> runsOf(std::size_t plane) const {
        const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
        std::vector<Run> runs;
        const std::size_t end = plane + 8 + getU32(p + plane + 4);
        for (std::size_t at = plane + 8 + kPlaneHeaderSize; at < end;) {
            Run r{at,
                  p[at + 4],
                  static_cast<std::int16_t>(getU16(p + at + 6)),
                  static_cast<std::int16_t>(getU16(p + at + 8)),
                  getU16(p + at + 10),
                  at + (p[at + 4] == 2 ? 28 : 16)};
            runs.push_back(r);
            at = r.body + getU32(p + at + 12);
        }
        return runs;
    }

    // The pixels of a block of a plane, empty for a uniform block.
    static std::string blockBytes(const BlkImgChannel &plane, BlockPoint at) {
        const ImgBlock *block = plane.findBlock(at);
        if (block == nullptr || !block->hasData)
            return {};
        std::ptrdiff_t step = 0;
        const std::uint8_t *pixels = plane.blockPixels(*block, step);
        std::string out;
        for (std::int32_t y = 0; y < plane.blockSize; ++y)
            out.append(reinterpret_cast<const char *>(pixels + step * y),
                       static_cast<std::size_t>(plane.blockSize));
        return out;
    }
};

constexpr std::size_t kThreadCounts[] = {1, 2, 3, 8};

TEST_F(PaperFileParallelRead, EveryThreadCountGivesTheSavedLayersAndMasks) {
    // The top layer's third plane: three data runs, the middle one damaged.
    const std::size_t plane = nth("BIMG", 6);
    const std::vector<Run> runs = runsOf(plane);
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_EQ(runs[1].kind, 2);
    std::string damaged = bytes;
    damaged.replace(runs[1].body, 8, 8, '\xFF');
    // Runs fail in file order: the damaged run gives the code even when a later run of the
    // same plane has a header that cannot be read.
    std::string damagedTwice = damaged;
    damagedTwice[runs[2].at + 4] = 7; // no kind of run
    for (const std::size_t threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        std::int32_t code = -1;
        ASSERT_TRUE(loadBytes(bytes, code));
        EXPECT_EQ(code, 0);
        ASSERT_EQ(loaded->layers().count(), 3);
        for (std::int32_t i = 0; i < 3; ++i)
            expectSameLayer(*paper.layers().at(i), *loaded->layers().at(i));
        ASSERT_EQ(loaded->masks().count(), 2);
        expectSameMask(*paper.masks().at(1), *loaded->masks().at(1));

        // The layer of the damaged run goes whole, whatever its other runs and planes did.
        for (const std::string *file : {&damaged, &damagedTwice}) {
            ASSERT_TRUE(loadBytes(*file, code));
            EXPECT_EQ(code, BlockCode::kDecodeFailed);
            ASSERT_EQ(loaded->layers().count(), 2);
            expectSameLayer(*paper.layers().at(0), *loaded->layers().at(0));
            expectSameLayer(*paper.layers().at(2), *loaded->layers().at(1));
            expectSameMask(*paper.masks().at(1), *loaded->masks().at(1));
        }
    }
}

// On several threads the bytes after a plane are read ahead while its runs expand; they are
// the file's own, so a file cut anywhere in its planes reads as it does on one thread, which
// reads nothing ahead: the same code, the same layers and masks kept.
TEST_F(PaperFileParallelRead, CutFilesReadAsOnOneThread) {
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; nth("BIMG", n) != std::string::npos; ++n) {
        const std::size_t plane = nth("BIMG", n);
        cuts.push_back(plane + 30);
        for (const Run &run : runsOf(plane))
            for (const std::size_t cut : {run.at, run.at + 5, run.body + 3})
                cuts.push_back(cut);
    }
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::int32_t code = -1;
        std::unique_ptr<Paper> alone;
        {
            const ScopedThreadCount scoped(1);
            ASSERT_TRUE(loadBytes(bytes.substr(0, cut), code));
            alone = std::move(loaded);
        }
        const std::int32_t aloneCode = code;
        EXPECT_NE(aloneCode, 0);
        const ScopedThreadCount scoped(8);
        ASSERT_TRUE(loadBytes(bytes.substr(0, cut), code));
        EXPECT_EQ(code, aloneCode);
        ASSERT_EQ(loaded->layers().count(), alone->layers().count());
        for (std::int32_t i = 0; i < alone->layers().count(); ++i)
            expectSameLayer(*alone->layers().at(i), *loaded->layers().at(i));
        ASSERT_EQ(loaded->masks().count(), alone->masks().count());
        for (std::int32_t i = 0; i < alone->masks().count(); ++i)
            expectSameMask(*alone->masks().at(i), *loaded->masks().at(i));
    }
}

// A plane whose runs fail halfway is put back as it was before they were read: a new plane of
// one value, and one that holds pixels.
TEST_F(PaperFileParallelRead, APlaneThatFailsIsPutBackAsItWas) {
    // The top layer's third plane, its middle data run damaged.
    const std::size_t plane = nth("BIMG", 6);
    const std::vector<Run> runs = runsOf(plane);
    ASSERT_EQ(runs.size(), 3u);
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    std::string block = bytes.substr(plane, 8 + getU32(p + plane + 4));
    block.replace(runs[1].body - plane, 8, 8, '\xFF');
    ASSERT_TRUE(writeFileBytes(dir.file("plane.bin"), block));
    struct Case {
        const char *name;
        std::int32_t seed; // 0: left as a new layer
    };
    const Case cases[] = {{"one value", 0}, {"painted", 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayerDesc desc;
        desc.rect = Box{0, 0, 700, 450};
        desc.color = 0xFFFFFF;
        BlkPlanes &target = *paper.layers().at(addOnTop(desc))->image();
        BlkPlanes &before = *paper.layers().at(addOnTop(desc))->image();
        if (c.seed != 0) {
            paintPlanes(target, Box{30, 20, 400, 300}, c.seed);
            paintPlanes(before, Box{30, 20, 400, 300}, c.seed);
        }
        File file;
        ASSERT_TRUE(file.open(dir.file("plane.bin"), File::ModeRead));
        EXPECT_EQ(BlockFileReader::readBlkImg(file, target), BlockCode::kDecodeFailed);
        expectSamePlanes(before, target);
    }
}

TEST_F(PaperFileParallelRead, RunsNamingBlocksAgainAreTakenInFileOrder) {
    // The top layer's first plane: its second data run moved onto the first one's blocks.
    const std::vector<Run> top = runsOf(nth("BIMG", 4));
    ASSERT_GE(top.size(), 2u);
    ASSERT_EQ(top[0].kind, 2);
    ASSERT_EQ(top[1].kind, 2);
    std::string moved = bytes;
    putU16At(moved, top[1].at + 6, static_cast<std::uint16_t>(top[0].col));
    putU16At(moved, top[1].at + 8, static_cast<std::uint16_t>(top[0].row));
    // The corner layer's first plane: the uniform run after its data run moved onto it.
    const std::vector<Run> corner = runsOf(nth("BIMG", 8));
    ASSERT_GE(corner.size(), 2u);
    ASSERT_EQ(corner[0].kind, 2);
    ASSERT_EQ(corner[1].kind, 1);
    putU16At(moved, corner[1].at + 6, static_cast<std::uint16_t>(corner[0].col));

    const BlkImgChannel &saved = *paper.layers().at(1)->image()->plane(0);
    const BlockPoint first{top[0].col, top[0].row};
    for (const std::size_t threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        std::int32_t code = -1;
        ASSERT_TRUE(loadBytes(moved, code));
        EXPECT_EQ(code, 0);
        ASSERT_EQ(loaded->layers().count(), 3);
        // The first run's blocks hold the second run's pixels, and the blocks the second run
        // named before were never written.
        const BlkImgChannel &plane = *loaded->layers().at(1)->image()->plane(0);
        std::int32_t col = first.col;
        std::int32_t row = first.row;
        BlockPoint from{top[1].col, top[1].row};
        for (std::uint32_t i = 0; i < top[1].count; ++i) {
            ASSERT_EQ(blockBytes(plane, BlockPoint{col, row}), blockBytes(saved, from)) << i;
            EXPECT_EQ(blockBytes(plane, from), "");
            if (++col == saved.firstCol + saved.cols)
                col = saved.firstCol, ++row;
            if (++from.col == saved.firstCol + saved.cols)
                from.col = saved.firstCol, ++from.row;
        }
        // The uniform run came later than the data run, so its value stays.
        const BlkImgChannel &cornerPlane = *loaded->layers().at(2)->image()->plane(0);
        EXPECT_EQ(blockBytes(cornerPlane, BlockPoint{corner[0].col, corner[0].row}), "");
    }
}

} // namespace
} // namespace morvane::test
