// The paper-file fuzz seeds that load cleanly are saved by the program itself, from the small
// papers below. Each is saved, loaded back without an error or a warning, and, when
// MORVANE_WRITE_FUZZ_SEEDS is set, written into fuzz/corpus/paperFile/ as clean-<name>.mvp
// (fuzzSeeds.h). The replay test of the paperFile target then checks that every clean-* seed
// loads cleanly.
#include "paperFileFixture.h"
#include "support/fuzzSeeds.h"

#include "core/base/bmpifAdapters.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Every test builds its paper first and calls keep() last, because keep() saves the paper as it
// stands at that moment. A failed ASSERT inside keep() returns from keep() only, so steps placed
// after the call would still run.
class PaperFuzzSeeds : public PaperFileTest {
protected:
    void SetUp() override { ASSERT_TRUE(paper.setup({96, 64}, 350)); }

    // The seed goes into both the layer's name and its painted pattern, so layers with different
    // seeds differ in the file. A folder gets no pixels. The return value is the one from
    // addOnTop, and a negative value skips the painting.
    std::int32_t addLayer(std::uint16_t depth, std::uint32_t flags, Box rect, std::int32_t seed) {
        LayerDesc desc;
        desc.depth = depth;
        desc.flags = LayerDesc::kVisible | flags;
        desc.rect = rect;
        desc.color = 0xFFFFFF;
        desc.name = "seed " + std::to_string(seed);
        const std::int32_t at = addOnTop(desc);
        // The painted patch moves with the layer: a layer at (-8, -4) gets a patch starting at
        // (-6, -1), so part of it lies left of and above the paper's origin.
        if (at >= 0 && !(flags & LayerDesc::kFolder))
            paintPlanes(*paper.layers().at(at)->image(), Box{rect.x + 2, rect.y + 3, 20, 12}, seed);
        return at;
    }

    // Saves the paper as name with the content flags and the recording, checks that it loads
    // back cleanly and, when asked, keeps it as a seed.
    void keep(const std::string &name, std::uint32_t flags, RecordingPages *recording = nullptr,
              const FakeView *view = nullptr) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(paper.recomposeAll());
        PaperFileArgs args;
        args.flags = flags;
        args.recording = recording;
        args.viewSource = view;
        // The thumbnail and its adapter are declared outside the if block because args keeps only
        // a pointer, which must still be valid when save() runs.
        Dib32 thumbnail;
        DibBMPIF image(&thumbnail, true);
        if (flags & PaperContent::kThumbnail) {
            ASSERT_TRUE(paper.previewImage().create(24, 16, true));
            ASSERT_TRUE(paper.layoutPreview());
            ASSERT_TRUE(paper.renderPreviewTo(thumbnail));
            args.thumbnail = &image;
        }
        const std::string file = "clean-" + name + ".mvp";
        ASSERT_EQ(save(file, args), 0);
        FakeView back;
        RecordingPages replay;
        // Starting at -1 means a load that never sets the code cannot pass for a clean 0.
        std::int32_t code = -1;
        ASSERT_TRUE(load(file, code, PaperContent::kLoadPaper, &back, &replay));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Warning), "");
        EXPECT_EQ(loaded->layers().count(), paper.layers().count());
        EXPECT_EQ(loaded->masks().count(), paper.masks().count());
        keepFuzzSeed("paperFile", file, dir.file(file));
    }
};

TEST_F(PaperFuzzSeeds, LayersAndASingleColourLayer) {
    addLayer(0, 0, Box{0, 0, 96, 64}, 1);
    addLayer(0, 0, Box{-8, -4, 60, 50}, 2);
    // This layer is described by hand because addLayer() sets neither the bit depths nor a colour
    // other than white, and would paint a pattern. The three colour bytes 22, 44 and 66 differ, so
    // swapped channels would change the value.
    LayerDesc single;
    single.flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
    single.colorBits = single.alphaBits = 8;
    single.color = 0x00224466;
    single.rect = Box{10, 10, 40, 30};
    ASSERT_GE(addOnTop(single), 0);
    keep("layers", PaperContent::kSavePaper);
}

TEST_F(PaperFuzzSeeds, NestedFoldersWithAClippedLayer) {
    // The depths run 0, 1, 2, 2, 1, so the entries step down two levels and back up one.
    addLayer(0, LayerDesc::kFolder, Box{0, 0, 96, 64}, 1);
    addLayer(1, LayerDesc::kFolder, Box{0, 0, 96, 64}, 2);
    addLayer(2, 0, Box{0, 0, 96, 64}, 3);
    addLayer(2, LayerDesc::kClipping, Box{4, 4, 64, 40}, 4);
    addLayer(1, 0, Box{0, 0, 96, 64}, 5);
    paper.layers().at(2)->setCollapsed(true);
    keep("folders", PaperContent::kSavePaper);
}

TEST_F(PaperFuzzSeeds, MasksWithAndWithoutImage) {
    addLayer(0, 0, Box{0, 0, 96, 64}, 1);
    MaskList &masks = paper.masks();
    const Box selectionRect{-4, 2, 70, 50};
    // The mask is named and painted while the test still owns it. replaceAt() then takes it by
    // move, so selection must not be used afterwards.
    auto selection = masks.newMask(0, &selectionRect);
    ASSERT_TRUE(selection);
    selection->setName(MaskList::kSelectionName);
    paintPlanes(*selection->image(), Box{0, 4, 30, 20}, 5);
    ASSERT_TRUE(masks.replaceAt(0, std::move(selection), nullptr));
    const Box maskRect{8, 8, 80, 50};
    const std::int32_t m = masks.addMask(0, &maskRect);
    ASSERT_GE(m, 0);
    paintPlanes(*masks.at(m)->image(), Box{10, 10, 30, 20}, 6);
    ASSERT_GE(masks.addMask(m, nullptr), 0);
    keep("masks", PaperContent::kSavePaper);
}

TEST_F(PaperFuzzSeeds, ATextureATone) {
    const std::int32_t a = addLayer(0, 0, Box{0, 0, 96, 64}, 1);
    const std::int32_t b = addLayer(0, 0, Box{0, 0, 96, 64}, 2);
    ASSERT_TRUE(paper.layers().at(a)->setTexture(rampTexture(3), nullptr));
    auto tone = std::make_unique<ToneItem>();
    ToneParams tp;
    tp.shape = 2;
    tp.dpi = 600.0f;
    tp.lines = 60;
    tp.density = 40.0f;
    tp.angle = 45.0f;
    ASSERT_TRUE(tone->setTone(tp, nullptr, true));
    paper.layers().at(b)->setTexture(std::move(tone), nullptr);
    keep("textures", PaperContent::kSavePaper);
}

TEST_F(PaperFuzzSeeds, ARecordingGridGuidesAndThumbnail) {
    addLayer(0, 0, Box{0, 0, 96, 64}, 1);
    RecordingPages recording;
    std::vector<std::uint8_t> packets(3000);
    // The bytes look irregular but are the same in each run, so the seed is reproducible. Each one
    // is bits 13 to 20 of the product: i = 0 gives 0, i = 1 gives 187 and i = 2 gives 119. Those
    // bits do not depend on whether size_t has 32 or 64 bits.
    for (std::size_t i = 0; i < packets.size(); ++i)
        packets[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    ASSERT_TRUE(recording.append(packets.data(), packets.size()));
    recording.commandCount = 12;
    FakeView view;
    view.hasGrid = true;
    view.grid = GridSettings{3, 12, 999, 5, 1000, -90, 180, 0x00FF8040, 55};
    view.gridShown = true;
    view.hasGuides = true;
    view.guideHeader = GuideHeader{2, 16, 1, 4, 0x000000FF};
    view.guides = {{10, 0, 0, 100}, {0, 20.5f, 100, 0}};
    view.selectionShown = true;
    keep("recording", PaperContent::kSavePaper | PaperContent::kRecording, &recording, &view);
}

} // namespace
} // namespace morvane::test
