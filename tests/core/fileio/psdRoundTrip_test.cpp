#include "core/base/bmp.h"
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/psdExport.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "core/fileio/psdWriteCallbacks_p.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "paperFileFixture.h"
#include "platform/workerPool.h"
#include "psdFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace morvane::test {
namespace {

struct LayerRecipe {
    std::int32_t depth;
    bool folder;
    std::int32_t blendMode;
    std::uint8_t opacity;
    bool clipped;
    bool hidden;
    bool alphaProtect;
    const char *name;
};

// A paper of every blend mode, folders (one nested and collapsed, one with its own blend mode,
// clipping and alpha protection), clipping, hidden and alpha-protected layers, a layer larger
// than the paper, the selection and a mask.
class PsdRoundTrip : public PaperFileTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({64, 48}, 350));
        std::vector<LayerRecipe> recipes;
        for (std::int32_t mode = 0; mode <= 22; ++mode)
            recipes.push_back({0, false, mode, static_cast<std::uint8_t>(255 - mode * 5),
                               mode % 5 == 4, mode % 7 == 6, mode % 3 == 2, nullptr});
        recipes.push_back({0, true, 19, 0, true, false, true, "フォルダ"});
        recipes.push_back({1, false, 1, 255, false, false, false, "中の線画"});
        recipes.push_back({1, true, 0, 255, false, true, false, "内側"});
        recipes.push_back({2, false, 4, 128, false, false, false, "奥"});
        recipes.push_back({1, false, 0, 255, true, false, false, nullptr});
        recipes.push_back({0, false, 0, 255, false, false, false, "top"});
        std::int32_t seed = 1;
        for (const LayerRecipe &s : recipes) {
            LayerDesc desc;
            desc.rect = Box{0, 0, 64, 48};
            desc.blendMode = static_cast<std::uint8_t>(s.blendMode);
            desc.opacity = s.opacity;
            desc.depth = static_cast<std::uint16_t>(s.depth);
            desc.flags = (s.hidden ? 0 : LayerDesc::kVisible) |
                         (s.clipped ? LayerDesc::kClipping : 0) |
                         (s.folder ? LayerDesc::kFolder : 0) |
                         (s.alphaProtect ? LayerDesc::kAlphaProtect : 0);
            if (s.name)
                desc.name = s.name;
            const std::int32_t at = addOnTop(desc);
            ASSERT_GE(at, 0);
            LayerBase &layer = *paper.layers().at(at);
            if (!s.folder)
                paintPlanes(*layer.image(), Box{2, 3, 50, 40}, seed);
            // A folder is made with its opacity and visibility only.
            layer.attrs().blendMode = s.blendMode;
            layer.attrs().clipping = s.clipped;
            layer.attrs().alphaProtect = s.alphaProtect;
            ++seed;
        }
        // The inner folder, below "奥", "unnamed" and "top".
        ASSERT_TRUE(paper.layers().at(paper.layers().count() - 4)->setCollapsed(true));
        // A layer reaching past the paper on every side.
        LayerDesc wide;
        wide.rect = Box{-8, -4, 80, 60};
        wide.name = "はみ出し";
        const std::int32_t at = addOnTop(wide);
        ASSERT_GE(at, 0);
        paintPlanes(*paper.layers().at(at)->image(), wide.rect, 77);
        // A single-colour layer is written as its colour with its alpha.
        LayerDesc single;
        single.rect = Box{0, 0, 64, 48};
        single.flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
        single.colorBits = single.alphaBits = 8;
        single.color = 0x00336699;
        single.name = "単色";
        const std::int32_t singleAt = addOnTop(single);
        ASSERT_GE(singleAt, 0);
        paintPlanes(*paper.layers().at(singleAt)->image(), Box{4, 4, 30, 20}, 12);
        current = paper.layers().count() - 5;
        paper.setCurrentLayer(current, false);

        MaskList &masks = paper.masks();
        const Box selRect{-10, 5, 50, 30};
        auto selection = masks.newMask(0, &selRect);
        ASSERT_TRUE(selection);
        selection->setName(MaskList::kSelectionName);
        paintPlanes(*selection->image(), Box{0, 10, 30, 20}, 5);
        ASSERT_TRUE(masks.replaceAt(0, std::move(selection), nullptr));
        const Box maskRect{20, 30, 80, 40};
        const std::int32_t m1 = masks.addMask(0, &maskRect);
        ASSERT_GE(m1, 0);
        masks.at(m1)->setName("影マスク");
        paintPlanes(*masks.at(m1)->image(), Box{20, 30, 60, 18}, 6);

        view.hasGuides = true;
        view.guideHeader = GuideHeader{3, 16, 1, 4, 0x000000FF};
        view.guides = {{10.7f, 0, 0, 100}, {0, 55.5f, 100, 0}, {3, 4, 1, -1}};
        ASSERT_TRUE(paper.recomposeAll());
    }

    std::int32_t savePsd(const std::string &name, std::uint32_t options = 0) {
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kSavePaper;
        args.viewSource = &view;
        std::int32_t code = -1;
        savePSDSafe(dir.file(name), args, 7, options, code);
        return code;
    }

    bool loadPsdFile(const std::string &name, std::int32_t &code) {
        loaded = std::make_unique<Paper>(&limits);
        PaperFileArgs args;
        args.paper = loaded.get();
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        args.viewState = &loadedView;
        return loadPsdSafe(dir.file(name), args, code);
    }

    FakeView view;
    FakeView loadedView;
    std::int32_t current = 0;
};

void expectSameMaskOnPaper(const Mask &a, const Mask &b, Size paper) {
    SCOPED_TRACE(b.name());
    std::vector<std::uint8_t> ra(static_cast<std::size_t>(paper.w)), rb(ra.size());
    for (std::int32_t y = 0; y < paper.h; ++y) {
        std::fill(ra.begin(), ra.end(), 0);
        const Box &r = a.rect();
        for (std::int32_t x = std::max(r.x, 0); x < std::min(r.x + r.w, paper.w); ++x)
            if (y >= r.y && y < r.y + r.h)
                a.plane()->readRow(Point{x, y}, 1, &ra[static_cast<std::size_t>(x)], 1);
        b.plane()->readRow(Point{0, y}, paper.w, rb.data(), static_cast<std::uint32_t>(rb.size()));
        ASSERT_EQ(ra, rb) << "row " << y;
    }
}

TEST_F(PsdRoundTrip, LayersFoldersModesMasksAndGuidesComeBack) {
    ASSERT_EQ(savePsd("paper.psd"), 0);
    std::int32_t code = -1;
    ASSERT_TRUE(loadPsdFile("paper.psd", code));
    EXPECT_EQ(code, 0);

    EXPECT_EQ(loaded->size(), paper.size());
    EXPECT_EQ(loaded->resolution(), 350);
    LayerList &before = paper.layers();
    LayerList &after = loaded->layers();
    ASSERT_EQ(after.count(), before.count());
    for (std::int32_t i = 0; i < before.count(); ++i) {
        const LayerBase &a = *before.at(i);
        const LayerBase &b = *after.at(i);
        SCOPED_TRACE(a.name());
        EXPECT_EQ(b.name(), a.name());
        EXPECT_EQ(b.isFolder(), a.isFolder());
        EXPECT_EQ(b.isCollapsed(), a.isCollapsed());
        // Add has no key of its own: it is written as linear dodge.
        EXPECT_EQ(b.attrs().blendMode, a.attrs().blendMode == 2 ? 9 : a.attrs().blendMode);
        EXPECT_EQ(b.attrs().opacity, a.attrs().opacity);
        EXPECT_EQ(b.attrs().visible, a.attrs().visible);
        EXPECT_EQ(b.attrs().clipping, a.attrs().clipping);
        EXPECT_EQ(b.attrs().alphaProtect, a.attrs().alphaProtect);
        EXPECT_EQ(b.depth(), a.depth());
        if (!a.isFolder()) {
            EXPECT_EQ(b.rect(), a.rect());
            expectSamePlanes(*a.image(), *b.image());
        }
    }
    EXPECT_EQ(loaded->currentLayer(), current);

    // The selection comes back as the selection, the mask after it.
    MaskList &masks = loaded->masks();
    ASSERT_EQ(masks.count(), 2);
    EXPECT_EQ(masks.at(0)->name(), MaskList::kSelectionName);
    EXPECT_EQ(masks.at(1)->name(), "影マスク");
    expectSameMaskOnPaper(*paper.masks().at(0), *masks.at(0), paper.size());
    expectSameMaskOnPaper(*paper.masks().at(1), *masks.at(1), paper.size());

    // Axis-parallel guides in whole pixels; the oblique one is not kept.
    ASSERT_EQ(loadedView.guides.size(), 2u);
    EXPECT_EQ(loadedView.guides[0], (GuideLine{10, 0, 0, 100}));
    EXPECT_EQ(loadedView.guides[1], (GuideLine{0, 55, 100, 0}));
    EXPECT_EQ(loadedView.guidesApplied, 1);
}

// Our folders keep the form they are written in: the closing divider as the type alone, the
// folder record with twelve bytes keyed "pass" (its blend mode is the record's own).
TEST_F(PsdRoundTrip, FoldersAreWrittenInTheirOwnForm) {
    ASSERT_EQ(savePsd("forms.psd"), 0);
    const std::string bytes = readFileBytes(dir.file("forms.psd"));
    std::vector<std::string> blocks;
    for (std::size_t at = bytes.find("8BIMlsct"); at != std::string::npos;
         at = bytes.find("8BIMlsct", at + 8)) {
        const auto length = getBE32(reinterpret_cast<const std::uint8_t *>(bytes.data()) + at + 8);
        blocks.push_back(bytes.substr(at + 12, length));
    }
    const std::string divider("\0\0\0\3", 4);
    const std::vector<std::string> expected = {divider, divider,
                                               std::string("\0\0\0\2"
                                                           "8BIMpass",
                                                           12),
                                               std::string("\0\0\0\1"
                                                           "8BIMpass",
                                                           12)};
    EXPECT_EQ(blocks, expected);
}

// What an open of the paper warns of: only that its folder, faded to nothing, is shown as
// pass-through, once.
void expectOnlyThePassThroughNote(const RecordingMessageSink &sink) {
    const std::vector<std::string> warnings = sink.texts(RecordingMessageSink::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].find("エラー"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("通過モードとして表示されます"), std::string::npos) << warnings[0];
}

// Other programs store layer channels ZIP-compressed: the same file with every channel so
// stored, with and without prediction, opens as the same layers.
TEST_F(PsdRoundTrip, AZipCompressedCopyOpensAsTheSameLayers) {
    ASSERT_EQ(savePsd("paper.psd"), 0);
    ASSERT_TRUE(writeFileBytes(dir.file("zip.psd"), zipCompressedCopy(dir.file("paper.psd"))));
    PsdFile zip;
    ASSERT_EQ(zip.open(dir.file("zip.psd")), 0);
    std::int32_t counts[4] = {};
    for (const PsdLayerRec &record : zip.layers)
        for (const PsdChannelRec &channel : record.channels)
            ++counts[std::clamp(channel.compression, 0, 3)];
    EXPECT_EQ(counts[0] + counts[1], 0);
    EXPECT_GT(counts[2], 0);
    EXPECT_GT(counts[3], 0);

    std::int32_t code = -1;
    ASSERT_TRUE(loadPsdFile("paper.psd", code));
    ASSERT_EQ(code, 0);
    expectOnlyThePassThroughNote(sink);
    sink.clear();
    const std::unique_ptr<Paper> plain = std::move(loaded);
    ASSERT_TRUE(loadPsdFile("zip.psd", code));
    EXPECT_EQ(code, 0);
    expectOnlyThePassThroughNote(sink);
    ASSERT_EQ(loaded->layers().count(), plain->layers().count());
    for (std::int32_t i = 0; i < plain->layers().count(); ++i)
        expectSameLayer(*plain->layers().at(i), *loaded->layers().at(i));
    ASSERT_EQ(loaded->masks().count(), plain->masks().count());
}

// The layers are expanded on the worker pool, several at once: every thread count opens the
// same layers, in the same order, with the same messages.
TEST_F(PsdRoundTrip, EveryThreadCountOpensTheSameLayers) {
    ASSERT_EQ(savePsd("paper.psd"), 0);
    std::unique_ptr<Paper> first;
    std::string firstInfo;
    for (const std::size_t threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        sink.clear();
        std::int32_t code = -1;
        ASSERT_TRUE(loadPsdFile("paper.psd", code));
        EXPECT_EQ(code, 0);
        expectOnlyThePassThroughNote(sink);
        if (!first) {
            first = std::move(loaded);
            firstInfo = sink.joined(RecordingMessageSink::Kind::Info);
            continue;
        }
        EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Info), firstInfo);
        ASSERT_EQ(loaded->layers().count(), first->layers().count());
        for (std::int32_t i = 0; i < first->layers().count(); ++i)
            expectSameLayer(*first->layers().at(i), *loaded->layers().at(i));
        EXPECT_EQ(loaded->currentLayer(), first->currentLayer());
    }
}

// Subtract has a key of its own; add is written with the key of linear dodge.
TEST_F(PsdRoundTrip, AddTakesTheKeyOfLinearDodgeAndSubtractItsOwn) {
    ASSERT_EQ(paper.layers().at(3)->attrs().blendMode, 2);
    ASSERT_EQ(paper.layers().at(4)->attrs().blendMode, 3);
    ASSERT_EQ(savePsd("modes.psd"), 0);
    PsdFile psd;
    ASSERT_EQ(psd.open(dir.file("modes.psd")), 0);
    PsdLayerAttr add, subtract;
    ASSERT_EQ(psd.getLayerAttr(3, add), 0);
    ASSERT_EQ(psd.getLayerAttr(4, subtract), 0);
    EXPECT_EQ(std::string(add.blendKey.data(), 4), "lddg");
    EXPECT_EQ(std::string(subtract.blendKey.data(), 4), "fsub");
}

TEST_F(PsdRoundTrip, WithoutTheSelectionOnlyTheMasksAreChannels) {
    ASSERT_EQ(savePsd("nosel.psd", kPsdSaveNoSelection), 0);
    PsdFile psd;
    ASSERT_EQ(psd.open(dir.file("nosel.psd")), 0);
    PsdInfo info;
    ASSERT_TRUE(psd.getInfo(info));
    EXPECT_EQ(info.channelCount, 4);
    EXPECT_EQ(psd.imageChannels[3].alphaName, "影マスク");
    EXPECT_EQ(psd.imageChannels[3].unicodeAlphaName, "影マスク");
}

// A mask wholly off the paper on any side (the selection of a layer past the paper's edge)
// is written as an empty channel and opens as an empty mask in its place.
TEST_F(PsdRoundTrip, MasksWhollyOffThePaperComeBackEmpty) {
    const Box outside[] = {{-20, 4, 12, 10}, {70, 4, 12, 10}, {4, -30, 12, 10}, {4, 50, 12, 10}};
    MaskList &masks = paper.masks();
    for (const Box &r : outside) {
        const std::int32_t m = masks.addMask(0, &r);
        ASSERT_GE(m, 0);
        paintPlanes(*masks.at(m)->image(), r, 9);
    }
    ASSERT_EQ(savePsd("offpaper.psd"), 0);
    std::int32_t code = -1;
    ASSERT_TRUE(loadPsdFile("offpaper.psd", code)) << code;
    ASSERT_EQ(loaded->masks().count(), masks.count());
    for (std::int32_t i = 0; i < masks.count(); ++i)
        expectSameMaskOnPaper(*masks.at(i), *loaded->masks().at(i), paper.size());
}

// A mask without an image of its own (a shape selection that made a new mask of nothing
// leaves one) selects nothing: it is written as an empty channel and opens as an empty mask
// in its place, with its name; the masks after it keep theirs. A selection without an image
// (nothing selected) writes no channel.
TEST_F(PsdRoundTrip, AMaskWithoutAnImageComesBackEmpty) {
    MaskList &masks = paper.masks();
    const Box r{4, 4, 10, 10};
    const std::int32_t empty = masks.addMask(masks.count() - 1, &r);
    ASSERT_GE(empty, 0);
    masks.at(empty)->setName("空");
    masks.at(empty)->freeImage();
    ASSERT_FALSE(masks.at(empty)->hasImage());
    ASSERT_EQ(masks.count(), 3);
    ASSERT_EQ(savePsd("empty-mask.psd"), 0);
    std::int32_t code = -1;
    ASSERT_TRUE(loadPsdFile("empty-mask.psd", code)) << code;
    EXPECT_EQ(code, 0);
    ASSERT_EQ(loaded->masks().count(), 3);
    const Mask &back = *loaded->masks().at(empty);
    EXPECT_EQ(back.name(), "空");
    Box content;
    EXPECT_FALSE(back.contentBounds(content));
    for (std::int32_t i = 0; i < masks.count(); ++i)
        if (i != empty)
            expectSameMaskOnPaper(*masks.at(i), *loaded->masks().at(i), paper.size());

    masks.at(0)->freeImage();
    ASSERT_EQ(savePsd("no-selection.psd"), 0);
    PsdFile psd;
    ASSERT_EQ(psd.open(dir.file("no-selection.psd")), 0);
    ASSERT_EQ(psd.channelCount, 5);
    EXPECT_EQ(psd.imageChannels[3].alphaName, "影マスク");
    EXPECT_EQ(psd.imageChannels[4].alphaName, "空");
}

TEST_F(PsdRoundTrip, TheCompositeReadsBackAsTheImageOfThePaper) {
    ASSERT_EQ(savePsd("composite.psd"), 0);
    BMP image;
    BmpBMPIF target(&image);
    ImageFileInfo info;
    std::int32_t code = -1;
    ASSERT_TRUE(getPsdImage(dir.file("composite.psd"), target, info, code));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.xDpi, 350);
    XDib32 &composite = *paper.composite();
    for (std::int32_t y = 0; y < 48; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
            const std::uint8_t *a = composite.getPixelPtr(x, y);
            const std::uint8_t *b = image.rowAddress(x, y);
            ASSERT_EQ(b[0], a[0]);
            ASSERT_EQ(b[1], a[1]);
            ASSERT_EQ(b[2], a[2]) << x << "," << y;
        }
}

TEST_F(PsdRoundTrip, TheThumbnailIsReadBackAtItsSize) {
    BMP thumb;
    ASSERT_TRUE(thumb.create(20, 10, 24));
    for (std::int32_t y = 0; y < 10; ++y)
        for (std::int32_t x = 0; x < 20; ++x) {
            std::uint8_t *p = thumb.rowAddress(x, y);
            p[0] = 200; // blue
            p[1] = 40;
            p[2] = 10;
        }
    BmpBMPIF image(&thumb);
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kSavePaper;
    args.thumbnail = &image;
    std::int32_t code = -1;
    ASSERT_TRUE(savePSDSafe(dir.file("thumb.psd"), args, 7, 0, code));
    BMP read;
    ImageFileInfo info;
    ASSERT_TRUE(getPsdThumbnail(dir.file("thumb.psd"), read, info, code)) << code;
    EXPECT_EQ(read.headerWidth(), 20);
    EXPECT_EQ(read.headerHeight(), 10);
    const std::uint8_t *p = read.rowAddress(5, 5);
    EXPECT_NEAR(p[0], 200, 8);
    EXPECT_NEAR(p[2], 10, 8);
}

TEST_F(PsdRoundTrip, AFailedSaveLeavesTheOldFile) {
    ASSERT_TRUE(writeFileBytes(dir.file("old.psd"), "old content"));
    PsdFile psd;
    PsdInfo info;
    info.bitsPerPixel = 24;
    info.width = 4;
    info.height = 4;
    info.typeCode = 1;
    info.colorChannels = 3;
    info.channelCount = 3;
    ASSERT_EQ(psd.prepareWrite(info), 0);
    PsdWriteCallbacks cb;
    cb.imageChannelData = [](PsdChannelData &) { return false; };
    EXPECT_EQ(psd.save(dir.file("old.psd"), &cb), PsdCode::kCallbackRefused);
    EXPECT_EQ(readFileBytes(dir.file("old.psd")), "old content");

    PaperFileArgs args;
    args.paper = &paper;
    std::int32_t code = -1;
    EXPECT_FALSE(savePSDSafe(dir.file("old.psd"), args, 7, 0, code));
    EXPECT_EQ(code, PsdCode::kBadArgument);
    EXPECT_EQ(readFileBytes(dir.file("old.psd")), "old content");
}

// --- ImageMagick reads our files and we read its files ---

constexpr const char *kConvert = "/usr/bin/convert";

bool haveConvert() {
    return std::system("/usr/bin/convert -version > /dev/null 2>&1") == 0;
}

std::vector<std::uint8_t> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The R, G, B, A bytes of a layer over its rectangle.
std::vector<std::uint8_t> layerRgba(const LayerBase &layer) {
    const Box &r = layer.rect();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(r.w) * r.h * 4);
    static constexpr std::int32_t planeOf[4] = {2, 1, 0, 3};
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
    for (std::int32_t c = 0; c < 4; ++c)
        for (std::int32_t y = 0; y < r.h; ++y) {
            layer.image()
                ->plane(planeOf[c])
                ->readRow(Point{r.x, r.y + y}, r.w, row.data(), static_cast<std::uint32_t>(r.w));
            for (std::int32_t x = 0; x < r.w; ++x)
                out[(static_cast<std::size_t>(y) * r.w + x) * 4 + c] =
                    row[static_cast<std::size_t>(x)];
        }
    return out;
}

TEST_F(PsdRoundTrip, ImageMagickReadsEveryLayerWithOurPixels) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick is not installed";
    // Layers without folders, fully opaque where painted so that no program's treatment of
    // colour under zero alpha matters.
    Paper plain(&limits);
    ASSERT_TRUE(plain.setup({40, 30}, 72));
    for (std::int32_t i = 1; i <= 2; ++i) {
        LayerDesc desc;
        desc.index = static_cast<std::uint16_t>(plain.layers().count() - 1);
        desc.rect = Box{0, 0, 40, 30};
        ASSERT_GE(plain.layers().addLayerFromDesc(desc), 0);
        LayerBase &layer = *plain.layers().at(i);
        paintPlanes(*layer.image(), Box{0, 0, 40, 30}, i * 3);
        layer.image()->plane(3)->fillBox(Box{0, 0, 40, 30}, 255, 1);
    }
    ASSERT_TRUE(plain.recomposeAll());
    PaperFileArgs args;
    args.paper = &plain;
    args.flags = PaperContent::kLayers;
    std::int32_t code = -1;
    ASSERT_TRUE(savePSDSafe(dir.file("ours.psd"), args, 7, 0, code)) << code;
    for (std::int32_t i = 1; i <= 2; ++i) {
        const std::string out = dir.file("layer" + std::to_string(i) + ".rgba");
        const std::string command = std::string(kConvert) + " '" + dir.file("ours.psd") + "[" +
                                    std::to_string(i + 1) + "]' -depth 8 'rgba:" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(fileBytes(out), layerRgba(*plain.layers().at(i))) << "layer " << i;
    }
}

// Files made once with ImageMagick: a composite and two layers, "Layer A" over the whole
// image and "small" (10 x 8 at 5, 4, half transparent green). The .rgba files hold each
// layer's pixels as ImageMagick reads them back.
TEST(PsdFromImageMagick, LayeredFilesOpenAsPapersWithTheSameLayers) {
    RecordingMessageSink::Installed sink;
    const std::string data = std::string(std::getenv("MORVANE_TEST_DATA")) + "/fileio/";
    for (const char *name : {"psd_im_raw", "psd_im_rle"}) {
        SCOPED_TRACE(name);
        PaperLimits limits;
        Paper paper(&limits);
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kLayers | PaperContent::kMasks;
        std::int32_t code = -1;
        ASSERT_TRUE(loadPsdSafe(data + name + ".psd", args, code)) << code;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(paper.size(), (Size{32, 24}));
        ASSERT_EQ(paper.layers().count(), 2);
        EXPECT_EQ(paper.layers().at(0)->name(), "Layer A");
        EXPECT_EQ(paper.layers().at(1)->name(), "small");
        const std::vector<std::uint8_t> a = fileBytes(data + "psd_im_layer1.rgba");
        EXPECT_EQ(layerRgba(*paper.layers().at(0)), a);
        // The small layer covers the paper; its pixels sit at its own place.
        const LayerBase &small = *paper.layers().at(1);
        EXPECT_EQ(small.rect(), (Box{0, 0, 32, 24}));
        const std::vector<std::uint8_t> all = layerRgba(small);
        const std::vector<std::uint8_t> expected = fileBytes(data + "psd_im_layer2.rgba");
        ASSERT_EQ(expected.size(), 10u * 8 * 4);
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 10; ++x)
                for (std::int32_t c = 0; c < 4; ++c)
                    ASSERT_EQ(all[((y + 4) * 32 + x + 5) * 4 + c], expected[(y * 10 + x) * 4 + c]);
        EXPECT_EQ(all[3], 0) << "outside its bounds the layer is empty";
    }
}

} // namespace
} // namespace morvane::test
