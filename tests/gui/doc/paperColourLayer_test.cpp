// The paper colour becomes a layer under the whole stack, from the Edit menu and before a PSD
// save, whatever the bottom row holds: the picture stays the same, and the PSD file opens as
// the same picture.
#include "docTestSupport.h"

#include "core/app/commandIds.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "support/bottomRowStacks.h"
#include "support/dibRows.h"
#include "support/layerStackFixture.h"
#include "support/tempDir.h"

#include <random>

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::BottomRowStack;
using test::kBottomRowStacks;

// Differs from white, which the paper colour goes back to once a layer carries this one;
// comparisons use the low 24 bits.
constexpr std::uint32_t kPaperColour = 0x3366CC;

// The composite's colours: its alpha is not part of the picture.
std::string colours(CZarelDoc &doc) {
    XDib32 *composite = doc.paper()->composite();
    if (composite == nullptr)
        return "no composite";
    std::string rgb = test::dibRows(*composite);
    // Pixels take four bytes with alpha last, so indices 3, 7, 11 and so on are cleared.
    for (std::size_t i = 3; i < rgb.size(); i += 4)
        rgb[i] = 0;
    return rgb;
}

class PaperColourLayerTest : public DocFixture {
protected:
    // A coloured paper whose stack is the case's rows.
    void build(CZarelDoc &d, const BottomRowStack &c) {
        ASSERT_TRUE(d.newPaper({40, 30}));
        ASSERT_TRUE(d.cmdPaperColor(kPaperColour));
        Paper &paper = *d.paper();
        d.docCmdMngr().layerCache().invalidate();
        LayerList &layers = paper.layers();
        // The new paper's own layers have to go, or the later count of rows + 1 would be off.
        while (layers.count() > 0)
            layers.removeAt(0);
        // A fixed seed paints the same stack on each run, so a failing case can be repeated.
        std::mt19937 rng(29);
        ASSERT_NO_FATAL_FAILURE(test::buildPaintedStack(layers, c.rows, rng));
        paper.setCurrentLayer(0, false);
        ASSERT_TRUE(paper.recomposeAll());
    }

    // Index 0 is the bottom row. A stack of 3 rows must now hold 4, with the new layer at depth 0
    // and unclipped, and the paper itself white again.
    static void expectColourLayerAtTheBottom(CZarelDoc &d, std::size_t rows) {
        const LayerList &layers = d.paper()->layers();
        ASSERT_EQ(layers.count(), static_cast<std::int32_t>(rows) + 1);
        const LayerBase &bottom = *layers.at(0);
        EXPECT_EQ(bottom.depth(), 0);
        EXPECT_FALSE(bottom.clipped());
        std::uint32_t pixel = 0;
        ASSERT_TRUE(bottom.getPixel({3, 3}, pixel));
        EXPECT_EQ(pixel & 0xFFFFFF, kPaperColour);
        EXPECT_EQ(d.paperIF().paperColour() & 0xFFFFFF, 0xFFFFFFu);
    }

    TempDir dir;
};

TEST_F(PaperColourLayerTest, EditMenuPutsTheColourUnderTheWholeStack) {
    for (const BottomRowStack &c : kBottomRowStacks) {
        SCOPED_TRACE(c.what);
        // A window for each case gives it a fresh document, untouched by the conversion before.
        Window w;
        ASSERT_NO_FATAL_FAILURE(build(*w.doc, c));
        const std::string before = colours(*w.doc);
        ASSERT_TRUE(w.doc->runCommand(cmd::kPaperColorToLayer));
        ASSERT_NO_FATAL_FAILURE(expectColourLayerAtTheBottom(*w.doc, c.rows.size()));
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole pictures.
        EXPECT_TRUE(colours(*w.doc) == before) << "the picture changed";
    }
}

TEST_F(PaperColourLayerTest, SaveAsPsdKeepsThePaperColour) {
    for (const BottomRowStack &c : kBottomRowStacks) {
        SCOPED_TRACE(c.what);
        Window w;
        ASSERT_NO_FATAL_FAILURE(build(*w.doc, c));
        const std::string before = colours(*w.doc);
        // The sink outlives the loop's windows, so a message from an earlier case would otherwise
        // count here.
        sink.shown.clear();
        const std::string path = dir.file("coloured.psd");
        ASSERT_TRUE(w.doc->DoSave(path, true));
        EXPECT_FALSE(sink.showed("用紙色のレイヤ変換に失敗しました")) << "the colour was lost";
        // Saving converts the open document too, not just the file.
        ASSERT_NO_FATAL_FAILURE(expectColourLayerAtTheBottom(*w.doc, c.rows.size()));
        // A second window reads the picture from the file, so nothing still held by the first can
        // hide a loss.
        Window reopened;
        ASSERT_TRUE(reopened.doc->OnOpenDocument(path));
        EXPECT_TRUE(colours(*reopened.doc) == before) << "the file shows another picture";
    }
}

} // namespace
} // namespace morvane
