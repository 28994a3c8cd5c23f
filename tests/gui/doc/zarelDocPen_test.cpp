// The brush and the colours the frame offers reach the paper through the stroke commands, and
// a saved script paints the same strokes again.
#include "core/app/brushEnds.h"
#include "core/brush/penMethodObj.h"
#include "core/cmd/penRecords.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerInfo.h"
#include "docTestSupport.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "support/roundPen.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A frame whose pen and foreground colour the test sets; as the main frame does, it hands
// the brush out made ready for the paper's current layer.
class PenFrame : public FakeFrame {
public:
    const PenMethodObj *brush = nullptr;
    std::uint32_t foreground = 0;
    BrushEnds ends;
    PenRecordSource currentPen(PaperIF *paper) override {
        if (brush == nullptr || !ends.setCurrentBrush(*brush))
            return {};
        return penRecordSourceOf(ends.prepareStrokeBrush(paper));
    }
    std::uint32_t foregroundColor() const override { return foreground; }
};

// The composite's pixel as 0x00RRGGBB.
std::uint32_t compositeColour(CZarelDoc &doc, std::int32_t x, std::int32_t y) {
    const std::uint8_t *p = doc.paper()->composite()->getPixelPtr(x, y);
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

std::vector<std::uint32_t> composite(CZarelDoc &doc) {
    std::vector<std::uint32_t> all;
    const Size size = doc.paper()->size();
    for (std::int32_t y = 0; y < size.h; ++y)
        for (std::int32_t x = 0; x < size.w; ++x)
            all.push_back(compositeColour(doc, x, y));
    return all;
}

class PenTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        CZarelDoc::setFrame(&pens);
        test::makeRoundPen(thin, 200, 1000);
        test::makeRoundPen(wide, 600, 1000);
    }
    void TearDown() override {
        CZarelDoc::setFrame(&frame);
        CZarelDoc::setClock(nullptr);
        DocFixture::TearDown();
    }
    void stroke(CZarelDoc &d, const PenMethodObj &brush, std::uint32_t colour, std::int32_t y) {
        pens.brush = &brush;
        pens.foreground = colour;
        const std::int32_t layer = d.cmdMngr().paper().currentLayer();
        ASSERT_TRUE(d.cmdStrokeBegin(layer, {10 << 16, y << 16, 0x10000}, {0, 0, 0, 0, 100}));
        ASSERT_TRUE(d.cmdStrokeMove(layer, {30 << 16, y << 16, 0x10000}));
        ASSERT_TRUE(d.cmdStrokeEnd(layer, {50 << 16, y << 16, 0x10000}));
    }

    PenFrame pens;
    PenMethodObj thin;
    PenMethodObj wide;
    TempDir dir;
};

TEST_F(PenTest, StrokesPaintWithTheFramesBrushAndColourAndReplayTheSame) {
    ASSERT_TRUE(doc->newPaper({64, 48}));
    stroke(*doc, thin, 0xC01020, 12);
    stroke(*doc, wide, 0x2040E0, 34);
    struct Case {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    for (const Case c : {Case{30, 12, 0xC01020}, Case{30, 16, 0xFFFFFF}, Case{30, 34, 0x2040E0},
                         Case{30, 38, 0x2040E0}, Case{30, 42, 0xFFFFFF}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(compositeColour(*doc, c.x, c.y), c.colour);
    }
    const std::vector<std::uint32_t> live = composite(*doc);

    pens.savePath = dir.file("pens.mvs");
    ASSERT_TRUE(doc->saveScriptCommand());
    std::uint32_t now = 1000;
    CZarelDoc::setClock([&now] { return now; });
    // The frame now offers another brush and colour: the script must not take them.
    pens.brush = &thin;
    pens.foreground = 0x00FF00;
    Window played;
    ASSERT_TRUE(played.doc->OnOpenDocument(dir.file("pens.mvs")));
    for (int passes = 0; played.doc->isPlaying() && passes < 100; ++passes) {
        now += 300;
        ASSERT_TRUE(played.doc->playScript());
    }
    EXPECT_FALSE(played.doc->isPlaying());
    EXPECT_EQ(composite(*played.doc), live);
}

// On a layer whose transparent pixels are protected a stroke recolours the paint it crosses
// and leaves the transparent pixels transparent, live and when the script plays it again.
TEST_F(PenTest, AlphaProtectedLayerKeepsItsTransparentPixels) {
    ASSERT_TRUE(doc->newPaper({64, 48}));
    DocumentSender sender(*doc);
    LayerSenders layers(sender);
    LayerDesc desc;
    desc.index = 0;
    desc.rect = {0, 0, 64, 48};
    ASSERT_TRUE(layers.cmdNewLayer(desc));
    ASSERT_EQ(layers.setActiveLayer(1), 1);
    stroke(*doc, wide, 0x20C040, 24);
    LayerInfo info;
    resetLayerInfo(info, 0);
    ASSERT_TRUE(doc->cmdMngr().layerInfo(1, info));
    info.attrs.alphaProtect = 1;
    ASSERT_TRUE(layers.cmdSetLayerAttr(1, info));
    // A vertical red stroke across the green one.
    pens.brush = &wide;
    pens.foreground = 0xE01010;
    ASSERT_TRUE(doc->cmdStrokeBegin(1, {30 << 16, 4 << 16, 0x10000}, {0, 0, 0, 0, 100}));
    ASSERT_TRUE(doc->cmdStrokeMove(1, {30 << 16, 24 << 16, 0x10000}));
    ASSERT_TRUE(doc->cmdStrokeEnd(1, {30 << 16, 44 << 16, 0x10000}));
    const auto pixel = [](CZarelDoc &d, std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        d.cmdMngr().paper().layers().at(1)->getPixel({x, y}, v);
        return v;
    };
    EXPECT_EQ(pixel(*doc, 30, 24), 0xFFE01010u) << "the crossing takes the red";
    EXPECT_EQ(pixel(*doc, 40, 24), 0xFF20C040u) << "the green beside it stays";
    for (const std::int32_t y : {6, 40})
        EXPECT_EQ(pixel(*doc, 30, y) >> 24, 0u) << "a transparent pixel took paint at y " << y;

    pens.savePath = dir.file("guarded.mvs");
    ASSERT_TRUE(doc->saveScriptCommand());
    std::uint32_t now = 1000;
    CZarelDoc::setClock([&now] { return now; });
    Window played;
    ASSERT_TRUE(played.doc->OnOpenDocument(dir.file("guarded.mvs")));
    for (int passes = 0; played.doc->isPlaying() && passes < 100; ++passes) {
        now += 300;
        ASSERT_TRUE(played.doc->playScript());
    }
    EXPECT_EQ(composite(*played.doc), composite(*doc));
}

// The watercolour bleed is offered right after a stroke of a bleeding watercolour pen on the
// active layer, and no longer once another command followed.
TEST_F(PenTest, BleedIsOfferedAfterABleedingWatercolourStroke) {
    ASSERT_TRUE(doc->newPaper({64, 48}));
    const auto offered = [&] {
        CommandState state;
        EXPECT_TRUE(doc->commandState(CZarelDoc::kIdWatercolorBleed, state));
        return state.enabled;
    };
    EXPECT_FALSE(offered()) << "nothing drawn yet";
    stroke(*doc, thin, 0xC01020, 12);
    EXPECT_FALSE(offered()) << "a pen that does not bleed";
    PenMethodObj watercolour;
    ASSERT_TRUE(watercolour.loadBuiltin(3));
    watercolour.valid = 1;
    stroke(*doc, watercolour, 0x2040E0, 30);
    const std::int32_t layer = doc->cmdMngr().activeLayer();
    EXPECT_EQ(doc->cmdMngr().bleedLayer(), layer);
    EXPECT_TRUE(offered());
    ASSERT_TRUE(doc->cmdPaperSize(0, {64, 64}));
    EXPECT_EQ(doc->cmdMngr().bleedLayer(), std::nullopt);
    EXPECT_FALSE(offered()) << "the stroke is no longer the last command";
}

} // namespace
} // namespace morvane
