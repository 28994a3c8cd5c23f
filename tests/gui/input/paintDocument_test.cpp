// The whole road of a brush stroke: mouse events on a real canvas view in brush mode become
// the document's stroke commands, which paint the current layer and undo as one command.
#include "gui/input/brushInput.h"

#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "paperViewFixture.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <memory>
#include <vector>

namespace morvane {
namespace {

struct NoFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return {}; }
};

class PaintDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        BrushInput::installHandlers();
    }
    static void TearDownTestSuite() { resetModeHandlers(1); }

    void SetUp() override {
        CZarelView::settings() = ViewSettings{};
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        modes.setHost(&frame);
        modes.setModeValue(nullptr, {1, 0}, true, false);
        view = openPaperView(doc);
        ASSERT_NE(view, nullptr);
        BrushInput::settings() = BrushInputSettings{};
    }
    void TearDown() override {
        view.reset();
        CZarelView::services() = {};
    }

    void mouse(QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }

    // Every pixel of the current layer over the paper.
    std::vector<std::uint32_t> currentLayer() {
        CmdMngr &m = doc.cmdMngr();
        std::vector<std::uint32_t> pixels;
        const std::int32_t layer = m.activeLayer();
        for (std::int32_t y = 0; y < m.paperSize().h; ++y)
            for (std::int32_t x = 0; x < m.paperSize().w; ++x) {
                std::uint32_t v = 0;
                pixels.push_back(m.layerPixel(layer, {x, y}, v) ? v : 0xDEADBEEF);
            }
        return pixels;
    }

    ModeMngr modes;
    NoFrame frame;
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
};

TEST_F(PaintDocumentTest, AMouseStrokePaintsTheLayerAndUndoesAsOneCommand) {
    const std::vector<std::uint32_t> before = currentLayer();
    mouse(QEvent::MouseButtonPress, {20, 20});
    for (int i = 1; i <= 40; ++i)
        mouse(QEvent::MouseMove, {20 + 3 * i, 20 + i});
    mouse(QEvent::MouseButtonRelease, {140, 60});
    const std::vector<std::uint32_t> after = currentLayer();
    EXPECT_NE(after, before) << "the stroke must paint the layer";
    UndoResult result;
    ASSERT_TRUE(doc.cmdMngr().undo(result));
    EXPECT_EQ(currentLayer(), before);
}

} // namespace
} // namespace morvane
