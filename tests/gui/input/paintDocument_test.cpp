// The whole road of a brush stroke: mouse events on a real canvas view in brush mode become
// the document's stroke commands, which paint the current layer and undo as one command.
#include "gui/input/brushInput.h"

#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/view/zarelView.h"
#include "paperViewFixture.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <memory>
#include <vector>

namespace morvane {
namespace {

// Stands in for the main frame so that the mode manager has a host to call; with no views listed,
// a mode change finds none to notify through it.
struct NoFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return {}; }
};

class PaintDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        // The blend engine and the mode handlers are shared by the whole process, so they are set
        // up once per suite. The handlers of mode 1 are taken out again at the end, so that later
        // suites don't run with them.
        initBlendEngine(detectCpuLevel());
        BrushInput::installHandlers();
    }
    static void TearDownTestSuite() { resetModeHandlers(1); }

    void SetUp() override {
        // Settings and services are static, so each test puts them back to a known state. The mode
        // is set before the view is opened, which therefore starts out in brush mode.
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
        // The view goes first, while the services it uses still point to a living mode manager.
        view.reset();
        CZarelView::services() = {};
    }

    void mouse(QEvent::Type type, QPoint at) {
        // As in Qt's own events, the held buttons are those after the event: none on release. A
        // move names no button of its own but still reports the left one as held.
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
                // A pixel that cannot be read is entered as a marker value, so the vector keeps
                // one entry per paper pixel, row by row, and two snapshots can be compared
                // directly.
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
    // Exactly one undo is made, so the comparison below holds only if press, moves and release
    // together formed a single command.
    ASSERT_TRUE(doc.cmdMngr().undo(result));
    EXPECT_EQ(currentLayer(), before);
}

TEST_F(PaintDocumentTest, StrokesFarBesideThePaperAtTheLowestZoomStayQuiet) {
    // At 5 % the paper is 20 x 15 pixels; 3000 pixels beside it is 60000 paper pixels away,
    // beyond what the stroke commands take.
    RecordingMessageSink::Installed sink;
    ASSERT_TRUE(view->setZoomLevel(0));
    const Point centre = view->renderer.paperToWindowInt({200, 150}, true, true);
    const QPoint c(centre.x, centre.y);
    const std::vector<std::uint32_t> before = currentLayer();
    struct Stroke {
        const char *what;
        QPoint from, to;
    };
    // The paper reaches 10 window pixels to either side of c, so the clicks at -40 lie 30 pixels
    // beside it, which is 600 paper pixels. The second click repeats the first to show that it
    // left nothing behind.
    const Stroke strokes[] = {
        {"from the paper to far beside it", c, c + QPoint(-3000, 0)},
        {"from far beside the paper onto it", c + QPoint(-3000, 5), c + QPoint(0, 5)},
        {"far beside the paper all the way", c + QPoint(-3000, -50), c + QPoint(-3000, 50)},
        {"a click beside the paper", c + QPoint(-40, 0), c + QPoint(-40, 0)},
        {"a second click there", c + QPoint(-40, 0), c + QPoint(-40, 0)},
    };
    for (const Stroke &s : strokes) {
        SCOPED_TRACE(s.what);
        mouse(QEvent::MouseButtonPress, s.from);
        // Multiplying before dividing makes step 60 land exactly on the end point. The long
        // strokes advance 50 window pixels a step, or 1000 paper pixels.
        for (int i = 1; i <= 60; ++i)
            mouse(QEvent::MouseMove, s.from + (s.to - s.from) * i / 60);
        mouse(QEvent::MouseButtonRelease, s.to);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(sink.entries().empty()) << sink.entries().front().text;
        sink.clear();
    }
    // Compared once after all strokes, because the last three do not touch the paper and need not
    // change a pixel.
    EXPECT_NE(currentLayer(), before) << "the strokes over the paper paint it";
}

} // namespace
} // namespace morvane
