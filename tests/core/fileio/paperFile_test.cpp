/*
 * Builds papers in memory, saves them into a test directory and checks the outcome in three ways:
 * by loading the file into a second paper, by walking the blocks in the saved bytes, and by
 * looking at return codes, warnings and the directory after unusual saves. For the round trip,
 * build() has to run first, since it fills the view, recording and thumbnail that the save
 * arguments point to. The layout tests share saved() and blocksTagged(), whose offsets hold just
 * for the byte string they were taken from. The parallel tests take one plain or single-threaded
 * result as the reference and demand identical bytes from the other ways of writing.
 */
#include "paperFileFixture.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/byteFields.h"
#include "core/base/progressSink.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/paper/masks/mask.h"
#include "platform/workerPool.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane::test {
namespace {

// A paper that uses every part of the format: nested folders (one collapsed), clipping
// groups, a layer in each of the 23 blend modes, single-colour layers, a texture and a tone,
// a watercolour border plane, layers reaching past the paper, masks with and without image,
// a canvas past what a command may ask for, a selection, the grid, guides and a recording of
// several pages.
class PaperRoundTrip : public PaperFileTest {
protected:
    // Returns void because GoogleTest's ASSERT macros require it in a helper. A failed one leaves
    // build() at that point, as the later steps use the layers and masks made before them.
    void build() {
        paintPlanes(*paper.layers().at(0)->image(), Box{10, 20, 150, 90}, 1);
        // One layer to add. Nesting is given by depth and order alone: a folder row is followed by
        // the rows it holds, one level deeper, and a smaller depth leaves the folder again.
        struct Row {
            std::int32_t depth;
            bool folder;
            std::int32_t mode;
            bool clipped;
            bool single;
            Box rect;
        };
        const Box whole{0, 0, 300, 200};
        // Spans x from -40 to 360 and y from -30 to 230 on a paper of 300 x 200, so the layer
        // overhangs on all four sides and has negative coordinates to store.
        const Box outside{-40, -30, 400, 260};
        const Box small{64, 64, 100, 70};
        const Box odd{13, 7, 77, 131};
        // These twelve rows bring in modes 0 to 8, and 13 on a folder; the loop below adds 9 to
        // 22. Removing a row may therefore drop a mode from the coverage.
        std::vector<Row> rows = {
            {0, true, 0, false, false, whole},    {1, true, 13, false, false, whole},
            {2, true, 0, false, false, whole},    {3, false, 0, false, false, odd},
            {3, false, 1, true, false, small},    {3, false, 2, true, false, whole},
            {2, false, 3, false, false, outside}, {2, false, 4, false, true, whole},
            {2, false, 5, true, false, small},    {1, false, 6, false, false, whole},
            {1, false, 7, false, false, odd},     {0, false, 8, false, false, whole},
        };
        // Picks the variations from the mode number: 10, 15 and 20 are clipped, 15 and 19 are
        // single-colour, and multiples of 3 overhang the paper. Mode 15 meets all three conditions
        // at once.
        for (std::int32_t mode = 9; mode <= 22; ++mode)
            rows.push_back({0, false, mode, mode % 5 == 0, mode == 15 || mode == 19,
                            mode % 3 == 0 ? outside : whole});
        // Runs from 10 to 35 over the 26 rows, so that attributes derived from it differ between
        // layers and a mix-up of two layers shows. Opacity, for example, goes from 110 to 135 and
        // stays within a byte. The wide layer added after the loop is painted with the next value,
        // 36.
        std::int32_t seed = 10;
        for (const Row &row : rows) {
            LayerDesc desc;
            desc.depth = static_cast<std::uint16_t>(row.depth);
            desc.blendMode = static_cast<std::uint8_t>(row.mode);
            desc.opacity = static_cast<std::uint8_t>(100 + seed);
            desc.rect = row.rect;
            desc.flags = LayerDesc::kVisible | (row.clipped ? LayerDesc::kClipping : 0u) |
                         (row.folder ? LayerDesc::kFolder : 0u);
            desc.color = 0xFFFFFF;
            // The colour also depends on the seed: the first such row has seed 17 and gets
            // 0x00224477, so swapped colours would be noticed.
            if (row.single) {
                desc.flags |= LayerDesc::kSingleColor;
                desc.colorBits = desc.alphaBits = 8;
                desc.color = 0x00224466u + static_cast<std::uint32_t>(seed);
            }
            if (seed % 4 == 0)
                desc.name = "線画 " + std::to_string(seed);
            const std::int32_t at = addOnTop(desc);
            ASSERT_GE(at, 0);
            // Looked up again by index because the attributes below are set on the finished layer,
            // not through the description. The divisors 3, 7 and 9 spread them unevenly; seeds 18
            // and 27, for instance, give hidden layers.
            LayerBase &layer = *paper.layers().at(at);
            // A description gives a folder no blend mode; the file keeps the one it has.
            layer.attrs().blendMode = row.mode;
            layer.attrs().alphaProtect = seed % 3 == 0;
            layer.attrs().colorProtect = seed % 7 == 0 ? 0xFF : 0;
            layer.attrs().borderValue = static_cast<std::uint8_t>(100 + seed);
            layer.attrs().visible = seed % 9 != 0;
            if (!row.folder) {
                const Box &r = layer.rect();
                // Paints part of the layer and leaves a margin unpainted. For the rectangle {13,
                // 7, 77, 131} this is {16, 12, 38, 122}, which starts and ends off the 64-pixel
                // block edges.
                paintPlanes(*layer.image(), Box{r.x + 3, r.y + 5, r.w / 2, r.h - 9}, seed);
                // A block-aligned area of one value stays uniform in the file.
                layer.image()->plane(3)->fillBox(Box{128, 128, 64, 64}, 77, 1);
            }
            ++seed;
        }
        // A canvas wider than a paper and further out than one paper's reach: no command asks
        // for one, trims of a paper of the greatest width make it.
        LayerList &layers = paper.layers();
        // Starts 12100 pixels left of the paper and ends at x = 300, its right edge. Both the
        // width of 12400 and the distance exceed 12000, the greatest width that the header test
        // below reads from a file.
        const Box beyond{-12100, 4, 12400, 16};
        const std::int32_t wide =
            layers.addLayer(layers.count() - 1, beyond, 0, 255, kLayerTypeNormal);
        ASSERT_GE(wide, 0);
        paintPlanes(*layers.at(wide)->image(), Box{-12090, 6, 12380, 9}, seed);
        // A collapsed folder, a texture, a tone and a border plane.
        layers.at(2)->setCollapsed(true);
        ASSERT_TRUE(layers.at(10)->setTexture(rampTexture(3), nullptr));
        auto tone = std::make_unique<ToneItem>();
        ToneParams tp;
        tp.shape = 2;
        tp.dpi = 600.0f;
        tp.lines = 60;
        tp.density = 40.0f;
        tp.angle = 45.0f;
        // The tone is set up while this function still owns it; the std::move below hands it to
        // the layer and leaves the local pointer empty.
        ASSERT_TRUE(tone->setTone(tp, nullptr, true));
        layers.at(16)->setTexture(std::move(tone), nullptr);
        ASSERT_TRUE(layers.at(12)->createExtraPlanes());
        paintPlanes(*layers.at(12)->extraPlanes(), Box{30, 40, 120, 90}, 99);
        paper.setPaperColor(0x00336699);
        paper.setCurrentLayer(5, false);

        // The selection with an image, a mask with an image and one without.
        MaskList &masks = paper.masks();
        const Box selRect{-10, 5, 200, 150};
        // The selection is made outside the list, then named and painted, and takes slot 0 through
        // replaceAt(). The two ordinary masks are added after it, each relative to the index of
        // the one before.
        auto selection = masks.newMask(0, &selRect);
        ASSERT_TRUE(selection);
        selection->setName(MaskList::kSelectionName);
        paintPlanes(*selection->image(), Box{0, 10, 150, 100}, 5);
        ASSERT_TRUE(masks.replaceAt(0, std::move(selection), nullptr));
        const Box maskRect{20, 30, 250, 160};
        const std::int32_t m1 = masks.addMask(0, &maskRect);
        ASSERT_GE(m1, 0);
        paintPlanes(*masks.at(m1)->image(), Box{40, 40, 90, 80}, 6);
        // The null rectangle is what makes this the mask without an image.
        ASSERT_GE(masks.addMask(m1, nullptr), 0);
        paper.maskRows().setMaskEnabled(false);

        view.hasGrid = true;
        view.grid = GridSettings{3, 12, 999, 5, 1000, -90, 180, 0x00FF8040, 55};
        view.gridShown = true;
        view.hasGuides = true;
        view.guideHeader = GuideHeader{3, 16, 1, 4, 0x000000FF};
        view.guides = {{10, 0, 0, 100}, {0, 55.5f, 100, 0}, {3, 4, 1, -1}};
        view.selectionShown = true;

        // Long enough to need several recording pages. The bytes follow a fixed formula, so each
        // run has the same data, yet neighbours differ: byte 0 is 0x00 and byte 1 is 0xBB. A page
        // that is lost, repeated or out of place then shows in the comparison.
        std::vector<std::uint8_t> packets(150000);
        for (std::size_t i = 0; i < packets.size(); ++i)
            packets[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        ASSERT_TRUE(recording.append(packets.data(), packets.size()));
        recording.commandCount = 321;

        // Has to follow the last change to layers and masks: the round-trip test compares this
        // composite with the one of the loaded paper, and a stale one could differ without any
        // error in the file.
        ASSERT_TRUE(paper.recomposeAll());
        ASSERT_TRUE(paper.previewImage().create(150, 100, true));
        ASSERT_TRUE(paper.layoutPreview());
        ASSERT_TRUE(paper.renderPreviewTo(thumbnail));
    }

    // The arguments point into the fixture, so they are good for as long as the running test. No
    // thumbnail is set here; a test that wants one adds it.
    PaperFileArgs saveArgs() {
        PaperFileArgs args;
        args.flags = PaperContent::kSavePaper | PaperContent::kRecording;
        args.viewSource = &view;
        args.recording = &recording;
        return args;
    }

    FakeView view;
    RecordingPages recording;
    Dib32 thumbnail;
};

TEST_F(PaperRoundTrip, EveryPlaneAttributeAndRecordedByteComesBack) {
    build();
    DibBMPIF thumb(&thumbnail, true);
    PaperFileArgs args;
    args.flags = PaperContent::kSavePaper | PaperContent::kRecording;
    args.viewSource = &view;
    args.recording = &recording;
    args.thumbnail = &thumb;
    ASSERT_EQ(save("all.mvp", args), 0);
    EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Warning), "");

    FakeView back;
    RecordingPages replay;
    // Starts at a value other than success, so a load that leaves the code untouched fails the
    // check for 0.
    std::int32_t code = -1;
    ASSERT_TRUE(load("all.mvp", code, PaperContent::kLoadPaper, &back, &replay));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Warning), "");

    EXPECT_EQ(loaded->size(), paper.size());
    EXPECT_EQ(loaded->resolution(), paper.resolution());
    EXPECT_EQ(loaded->paperColor(), paper.paperColor());
    EXPECT_EQ(loaded->currentLayer(), paper.currentLayer());
    const LayerList &a = paper.layers();
    const LayerList &b = loaded->layers();
    // A wrong count must stop the test here, because the loop uses the indices of the saved paper
    // on the loaded one.
    ASSERT_EQ(b.count(), a.count());
    for (std::int32_t i = 0; i < a.count(); ++i)
        expectSameLayer(*a.at(i), *b.at(i));
    EXPECT_EQ(b.nameCounter(), a.nameCounter());
    EXPECT_EQ(b.folderCounter(), a.folderCounter());
    ASSERT_EQ(loaded->masks().count(), paper.masks().count());
    for (std::int32_t i = 0; i < paper.masks().count(); ++i)
        expectSameMask(*paper.masks().at(i), *loaded->masks().at(i));
    EXPECT_EQ(loaded->masks().nameCounter(), paper.masks().nameCounter());
    EXPECT_FALSE(loaded->maskRows().maskEnabled());
    expectSameRecording(recording, replay);

    // An equality on the masked bits, so it also fails if the load reports a further file bit
    // besides the selection's.
    EXPECT_EQ(loadedFlags & PaperContent::kFileBits, PaperContent::kSelectionShown);
    EXPECT_TRUE(back.selectionShown);
    EXPECT_EQ(back.grid, view.grid);
    EXPECT_TRUE(back.gridShown);
    EXPECT_EQ(back.guideHeader, view.guideHeader);
    EXPECT_EQ(back.guides, view.guides);
    // The counters show that the view was handed the grid and the guides exactly once, which
    // comparing the values alone could not tell.
    EXPECT_EQ(back.gridApplied, 1);
    EXPECT_EQ(back.guidesApplied, 1);

    // The composite was rebuilt from what was read.
    for (std::int32_t y = 0; y < 200; y += 17)
        for (std::int32_t x = 0; x < 300; x += 13)
            ASSERT_EQ(
                *reinterpret_cast<const std::uint32_t *>(loaded->composite()->getPixelPtr(x, y)),
                *reinterpret_cast<const std::uint32_t *>(paper.composite()->getPixelPtr(x, y)))
                << x << "," << y;

    // The thumbnail alone, as a preview reads it.
    File file;
    ASSERT_TRUE(file.open(dir.file("all.mvp"), File::ModeRead));
    Dib32 preview;
    DibBMPIF previewImage(&preview, true);
    PaperHeader header;
    ASSERT_EQ(BlockFileReader::readPaperPreview(file, previewImage, header), 0);
    EXPECT_EQ(header.width, 300u);
    EXPECT_EQ(header.dpi, 350);
    ASSERT_EQ(preview.size(), thumbnail.size());
    // Compared row by row through getPixelPtr(), at four bytes a pixel, so the way either image
    // lays out its rows in memory does not matter.
    for (std::int32_t y = 0; y < preview.height; ++y)
        ASSERT_EQ(0, std::memcmp(preview.getPixelPtr(0, y), thumbnail.getPixelPtr(0, y),
                                 static_cast<std::size_t>(preview.width) * 4));
}

TEST_F(PaperRoundTrip, WithoutTheRecordingFlagTheRecordingIsSteppedOver) {
    build();
    ASSERT_EQ(save("all.mvp", saveArgs()), 0);
    RecordingPages replay;
    std::int32_t code = -1;
    // A page store is passed although the flags leave recordings out: the flag, not the pointer,
    // must decide. Code 0 shows that a recording nobody asked for is no error.
    ASSERT_TRUE(
        load("all.mvp", code, PaperContent::kLayers | PaperContent::kMasks, nullptr, &replay));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(replay.usedBytes, 0u);
    EXPECT_TRUE(replay.pages.empty());
    EXPECT_EQ(loaded->layers().count(), paper.layers().count());
}

// The byte layout of a few records, as other readers of the format see them.
class PaperFileLayout : public PaperFileTest {
protected:
    // The bytes of a saved file.
    std::string saved(std::uint32_t flags, const DocViewCallback *view = nullptr) {
        // Uses EXPECT for the save because ASSERT cannot be used in a function that returns a
        // value. Each call writes the same file name, so a test keeps the returned strings, not
        // the files, to compare two saves.
        PaperFileArgs args;
        args.flags = flags;
        args.viewSource = view;
        EXPECT_EQ(save("layout.mvp", args), 0);
        return readFileBytes(dir.file("layout.mvp"));
    }
    // Offsets of the blocks with a tag, in file order.
    static std::vector<std::size_t> blocksTagged(const std::string &bytes, const char (&tag)[5]) {
        std::vector<std::size_t> at;
        const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
        // Walks the blocks from the end of the file header. A block has an 8-byte head, the tag
        // and then a size that leaves the head out: with size 96 the next block starts 104 bytes
        // further on. Nothing inside a block's contents is searched.
        for (std::size_t pos = PaperHeader::kSize; pos + 8 <= bytes.size();
             pos += 8 + getU32(p + pos + 4))
            if (getU32(p + pos) == blockTag(tag))
                at.push_back(pos);
        return at;
    }
    static std::uint32_t u32At(const std::string &b, std::size_t at) {
        return getU32(reinterpret_cast<const std::uint8_t *>(b.data()) + at);
    }
};

TEST_F(PaperFileLayout, EmptyPlanesAreUniformRunsAndFullPlanesRunsOf32Blocks) {
    // 640 x 640: 10 x 10 blocks.
    ASSERT_TRUE(paper.setSize({640, 640}));
    LayerDesc desc;
    desc.rect = {0, 0, 640, 640};
    desc.color = 0xFFFFFF;
    const std::int32_t full = addOnTop(desc);
    ASSERT_GE(full, 0);
    // Gives the first layer new planes of the full 640 x 640 and leaves them unpainted, so that it
    // supplies the empty planes and the layer above it the full ones.
    paper.layers().at(0)->freeImages();
    ASSERT_TRUE(paper.layers().at(0)->create({640, 640}, {0, 0, 640, 640}, LayerAttrs{}));
    ASSERT_TRUE(paper.layers().at(0)->initImage());
    paintPlanes(*paper.layers().at(full)->image(), {0, 0, 640, 640}, 3);

    const std::string b = saved(PaperContent::kLayers);
    const auto planes = blocksTagged(b, "BIMG");
    // Two layers of four planes, bottom layer first: 0 to 3 are the empty planes and 4 to 7 the
    // painted ones. The plane blocks stand beside the layer blocks in the file, not inside them,
    // or the walk would not find them.
    ASSERT_EQ(planes.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        // One uniform run of 100 values after the 60-byte plane header.
        EXPECT_EQ(u32At(b, planes[i] + 4), 60u + 16u + 400u);
        EXPECT_EQ(static_cast<std::uint8_t>(b[planes[i] + 8 + 60 + 4]), 1);
    }
    // The painted layer: four data runs of 32, 32, 32 and 4 blocks per plane.
    std::size_t run = planes[4] + 8 + 60;
    std::vector<std::uint32_t> counts;
    while (run < planes[5]) {
        EXPECT_EQ(static_cast<std::uint8_t>(b[run + 4]), 2);
        counts.push_back(getU16(reinterpret_cast<const std::uint8_t *>(b.data()) + run + 10));
        EXPECT_EQ(u32At(b, run + 20), counts.back() * 4096u);
        run += 28 + u32At(b, run + 12);
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{32, 32, 32, 4}));
}

// A layer's planes may be packed ahead of its writing, all, some (a large layer past the
// bound of what is held) or none, in windows of any size, the next window compressed on a
// thread of its own while the one before is written, or each when it is reached: the bytes
// written are the same.
class PaperFileParallelWrite : public PaperFileLayout {};

TEST_F(PaperFileParallelWrite, PlanesPackedAheadWriteTheSameBytes) {
    ASSERT_TRUE(paper.setSize({640, 640}));
    LayerBase &layer = *paper.layers().at(0);
    paintPlanes(*layer.image(), {0, 0, 640, 400}, 7);
    ASSERT_TRUE(layer.createExtraPlanes());
    paintPlanes(*layer.extraPlanes(), {40, 40, 300, 300}, 8);
    // Writes the layer with the listed planes handed to a packer and returns the file's bytes. The
    // packer is a local that outlives the writeLayer() call using it.
    const auto written = [&](const std::vector<std::int32_t> &held, std::int64_t window) {
        std::vector<const BlkImgChannel *> planes;
        // Numbers 0 to 3 mean the image's planes, 4 and 5 the extra planes, which is why
        // createExtraPlanes() has to come before the first call.
        for (const std::int32_t i : held)
            planes.push_back(i < 4 ? layer.image()->plane(i) : layer.extraPlanes()->plane(i - 4));
        PlanePacker packer(planes, window);
        const std::string name = "layer" + std::to_string(held.size()) + ".bin";
        {
            // The inner scope ends the File before the bytes are read back. Cases with the same
            // number of planes reuse one file name, so each reads its result before the next one
            // writes.
            File file(dir.file(name), File::ModeCreate | File::ModeWrite);
            EXPECT_EQ(BlockFileWriter::writeLayer(file, layer, &packer), 0);
        }
        return readFileBytes(dir.file(name));
    };
    const std::string plain = written({}, PlanePacker::kWindowBytes);
    // Keeps the comparisons below from passing on files that are all nearly empty.
    EXPECT_GT(plain.size(), 1000u);
    struct Case {
        const char *name;
        std::vector<std::int32_t> held;
        std::int64_t window;
    };
    // A window of 1 byte is smaller than any plane. The 400 * 1024 equals one image plane here: 10
    // x 10 blocks of 4096 bytes are 409600.
    const Case cases[] = {
        {"every plane, one window", {0, 1, 2, 3, 4, 5}, PlanePacker::kWindowBytes},
        {"every plane, a window each", {0, 1, 2, 3, 4, 5}, 1},
        {"every plane, windows of two", {0, 1, 2, 3, 4, 5}, 400 * 1024},
        {"some planes", {1, 3, 4}, PlanePacker::kWindowBytes},
        {"some planes, a window each", {1, 3, 4}, 1},
    };
    // The thread count stays in force while its guard lives, so the guard is declared outside the
    // loop over the cases.
    for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
        ScopedThreadCount pool(threads);
        for (const Case &c : cases)
            EXPECT_EQ(written(c.held, c.window), plain) << c.name << ", " << threads << " threads";
    }
}

// Several layers saved whole on several threads give the file saved on one.
TEST_F(PaperFileParallelWrite, EveryThreadCountSavesTheSameFile) {
    ASSERT_TRUE(paper.setSize({700, 450}));
    // The painted height grows from 90 to 360 of the 450 rows, so the layers cost different
    // amounts of work and tend to finish packing at different times.
    for (std::uint8_t seed = 1; seed <= 4; ++seed) {
        LayerDesc desc;
        desc.rect = Box{0, 0, 700, 450};
        desc.name = "layer" + std::to_string(seed);
        const std::int32_t at = addOnTop(desc);
        paintPlanes(*paper.layers().at(at)->image(), Box{0, 0, 700, 90 * seed}, seed);
    }
    std::string one;
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
        ScopedThreadCount pool(threads);
        const std::string bytes = saved(PaperContent::kLayers);
        // The single-threaded pass comes first and becomes the reference; its own comparison is
        // trivial, and those with 3 and 8 threads are the real ones.
        if (one.empty())
            one = bytes;
        EXPECT_EQ(bytes, one) << threads << " threads";
    }
}

TEST_F(PaperFileLayout, NamesGridAndGuidesAreStoredAsRecorded) {
    paper.layers().at(0)->setName("a");
    FakeView view;
    view.hasGrid = true;
    view.grid = GridSettings{1, 0, 0, 10, 10, -90, 0, 0, 50};
    view.hasGuides = true;
    view.guideHeader = GuideHeader{3, 16, 0, 0, 0};
    view.guides.assign(3, GuideLine{1, 2, 3, 4});
    const std::string b = saved(PaperContent::kLayers, &view);
    const auto layers = blocksTagged(b, "LYR ");
    ASSERT_EQ(layers.size(), 1u);
    // The fixed record takes 88 bytes and the name part 8: a four-byte length, then the name
    // filled up with zeros to four bytes. The length stored is the padded 4, not 1.
    EXPECT_EQ(u32At(b, layers[0] + 4), 88u + 8u);
    EXPECT_EQ(u32At(b, layers[0] + 8 + 88), 4u);
    // The explicit length is needed, as a string built from the literal alone would stop at the
    // first zero.
    EXPECT_EQ(b.substr(layers[0] + 8 + 92, 4), std::string("a\0\0\0", 4));
    const auto options = blocksTagged(b, "OPTN");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(u32At(b, options[0] + 4), 36u);
    // The angle of -90 as a 16-bit two's complement number: 65536 - 90 = 65446 = 0xFFA6.
    EXPECT_EQ(getU16(reinterpret_cast<const std::uint8_t *>(b.data()) + options[0] + 12 + 20),
              0xFFA6);
    EXPECT_EQ(u32At(b, options[1] + 4), 72u);

    // An empty name has no name part; no guides, no guide block.
    paper.layers().at(0)->setName("");
    view.hasGuides = false;
    const std::string c = saved(PaperContent::kLayers, &view);
    // The blocks are searched again in the new bytes, because the shorter layer block moves
    // whatever follows it.
    EXPECT_EQ(u32At(c, blocksTagged(c, "LYR ")[0] + 4), 88u);
    EXPECT_EQ(blocksTagged(c, "OPTN").size(), 1u);
}

TEST_F(PaperFileLayout, ThumbnailFlagWithoutImageWritesNoThumbnailButCountsTheStep) {
    // The total starts at -1 so that a save which does not announce one cannot be taken for a save
    // with nothing to do.
    struct CountingProgress : ProgressSink {
        std::int32_t total = -1;
        std::int32_t steps = 0;
        void setTotal(std::int32_t t) override { total = t; }
        void setText(const std::string &) override {}
        void step() override { ++steps; }
    } progress;
    PaperFileArgs args;
    args.flags = PaperContent::kSavePaper;
    args.progress = &progress;
    ASSERT_EQ(save("t.mvp", args), 0);
    EXPECT_TRUE(blocksTagged(readFileBytes(dir.file("t.mvp")), "THUM").empty());
    EXPECT_EQ(progress.total, 1 + 1 + 1); // thumbnail, one layer, the selection
    // One less than the total: the thumbnail is counted beforehand, but with no image to write its
    // step does not come.
    EXPECT_EQ(progress.steps, 2);
}

TEST_F(PaperFileLayout, AttributeOnlyLayerBlocksCarryTheRecordAndNameOnly) {
    LayerInfo info;
    info.init(14, 200, 1);
    info.request = 0x1000000; // the layer import's single-colour request
    info.attrs.colorProtect = 0x7F;
    info.attrs.borderValue = 90;
    info.attrs.depth = 2;
    info.type = kLayerTypeSingleColor;
    info.color = 0x00123456;
    info.rect = Box{-5, 6, 70, 80};
    info.name = "ab";
    File file;
    ASSERT_TRUE(file.open(dir.file("attr.bin"), File::ModeCreate | File::ModeReadWrite));
    ASSERT_EQ(BlockFileWriter::writeLayerInfoHead(file, info), 0);
    // Closed before the file is read by name, so that nothing written is still held back.
    file.close();
    const std::string b = readFileBytes(dir.file("attr.bin"));
    // Block head, record, and the name part, where "ab" is again filled up to four bytes after its
    // length. The sum leaves no room for plane data.
    ASSERT_EQ(b.size(), 8u + 88u + 8u);
    const auto *p = reinterpret_cast<const std::uint8_t *>(b.data()) + 8;
    EXPECT_EQ(getU32(p), 0u);
    EXPECT_EQ(getU32(p + 4), 0x8000u | 0x10000u | 0x1u | 0x2u | 0x100u);
    EXPECT_EQ(p[10], 14);
    EXPECT_EQ(p[11], 200);
    EXPECT_EQ(p[12], 0);
    EXPECT_EQ(p[20], 0x7F);
    EXPECT_EQ(p[22], 90);
    EXPECT_EQ(p[23], kLayerTypeSingleColor);
    // Read as a signed number, since the layer starts left of the paper.
    EXPECT_EQ(getI32(p + 24), -5);
    EXPECT_EQ(getU32(p + 40), 0u);
    EXPECT_EQ(getU32(p + 64), 0x00123456u);
}

TEST_F(PaperFileLayout, HeadersInMemoryAreProbedBeforeUse) {
    const std::string b = saved(PaperContent::kLayers);
    const auto *p = reinterpret_cast<const std::uint8_t *>(b.data());
    PaperHeader header;
    ASSERT_TRUE(probePaperHeaderMem(p, b.size(), header));
    EXPECT_EQ(header.width, 300u);
    EXPECT_EQ(header.layerCount, 1);
    EXPECT_EQ(header.maxWidth, 12000);
    // The buffer behind the pointer is longer than this, so the refusal must come from the length
    // passed in.
    EXPECT_FALSE(probePaperHeaderMem(p, 71, header));
    std::string newer = b;
    // Changes a single byte of a copy that is otherwise the accepted file, so the refusal can be
    // put down to that byte.
    newer[16] = 3;
    EXPECT_FALSE(probePaperHeaderMem(reinterpret_cast<const std::uint8_t *>(newer.data()),
                                     newer.size(), header));
}

// Saving replaces a file only with a complete one.
class PaperFileSave : public PaperFileTest {};

TEST_F(PaperFileSave, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string path = dir.file("keep.mvp");
    ASSERT_TRUE(writeFileBytes(path, "old contents"));
    // A texture without an image cannot be stored: the layer, and so the save, fails.
    auto empty = std::make_unique<TextureItem>();
    paper.layers().at(0)->setTexture(std::move(empty), nullptr);
    PaperFileArgs args;
    args.flags = PaperContent::kSavePaper;
    EXPECT_NE(save("keep.mvp", args), 0);
    EXPECT_EQ(readFileBytes(path), "old contents");
    // The text searched for begins in the middle of the sentence, which leaves the words before it
    // open.
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning).find("の保存に失敗しました"),
              std::string::npos);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PaperFileSave, RecordingThatCannotBeWrittenFailsTheSave) {
    RecordingPages player;
    player.recording = false; // a player's recording is never written
    // Gives the recording some contents, so that the failure comes from its state and not from
    // there being nothing to write.
    ASSERT_TRUE(player.append(reinterpret_cast<const std::uint8_t *>("abcd"), 4));
    PaperFileArgs args;
    args.flags = PaperContent::kSavePaper | PaperContent::kRecording;
    args.recording = &player;
    EXPECT_EQ(save("rec.mvp", args), BlockCode::kNoData);
    EXPECT_NE(
        sink.joined(RecordingMessageSink::Kind::Warning).find("スクリプトは保存されませんでした"),
        std::string::npos);
}

TEST_F(PaperFileSave, WritesThroughLinksKeepsModesAndRefusesReadOnlyFiles) {
    const std::string target = dir.file("target.mvp");
    const std::string link = dir.file("link.mvp");
    ASSERT_TRUE(writeFileBytes(target, "x"));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    PaperFileArgs args;
    args.flags = PaperContent::kSavePaper;
    ASSERT_EQ(save("link.mvp", args), 0);
    struct stat st {};
    // lstat() looks at the link itself and stat() at what it points to: the first shows that the
    // link was not replaced by a file, the second that the target kept its mode.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(readFileBytes(target).substr(0, 4), "PAPR");

    // Root passes the permission checks of the system, so a read-only mode would prove nothing
    // there.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(target.c_str(), 0440), 0);
        const std::string before = readFileBytes(target);
        // The directory stays writable, and POSIX lets a rename replace a read-only file in it, so
        // the refusal has to depend on the mode of the file itself.
        EXPECT_EQ(save("target.mvp", args), BlockCode::kCannotCreate);
        EXPECT_EQ(readFileBytes(target), before);
    }
}

} // namespace
} // namespace morvane::test
