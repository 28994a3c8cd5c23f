// Recordings of every command kind the desktop sends, made by the real senders and tools on a
// small paper. Each scenario's paper (composite and masks) must equal the one kept beside its
// recording in tests/data/recordings, which a replay of that recording must give too: the
// senders' bytes and the handlers' reading of them stay what they were when the recordings
// were made. Setting MORVANE_WRITE_RECORDINGS to a folder writes the recordings and papers
// there instead of comparing.
#include "core/base/alignedImage.h"
#include "core/base/bmpifAdapters.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/fileio/scriptFile.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/modes/modifierState.h"
#include "gui/tools/areaToolHost.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"
#include "support/paperState.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QMouseEvent>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The mode manager's host, with no toolbox or options to refresh. Its view list is empty, so the
// fixture's tool() sets the view's mode itself.
struct NoFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return {}; }
};

// Reports no modifier and no space bar whatever the real keyboard is doing, so a key held during a
// run can't change what a drag does.
struct NoKeys : ModifierState {
    Qt::KeyboardModifiers modifiers() const override { return Qt::NoModifier; }
    bool spaceDown() const override { return false; }
};

// Fixed answers for the area tools. The setters accept a colour but store nothing, so the
// foreground stays 0x3060C0 through a whole scenario.
struct Colours : AreaToolHost {
    std::uint32_t foreground() override { return 0x3060C0; }
    bool setForeground(std::uint32_t) override { return true; }
    bool setBackground(std::uint32_t) override { return true; }
    std::int32_t brushOpacity() override { return 60; }
};

// Whole pixels to the 16.16 fixed point the senders take: fx(4) is 0x40000. The product must fit
// 32 bits, so 32767 is the largest input.
constexpr std::int32_t fx(std::int32_t v) {
    return v * 65536;
}

// Scenarios reach the document by two routes: mouse events sent to the view, which the tools turn
// into commands, and direct calls on the sender wrappers. Both end in the same document's command
// manager, so one recording holds them in the order they were made. GoogleTest builds a new
// fixture for each test, so each starts with its own document.
class RecordedCommandsTest : public ::testing::Test {
protected:
    // Process-wide setup, done once for the suite. The application object comes first because Qt
    // widgets can't be created without one.
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
        AreaTools::installHandlers();
    }
    // The handlers set by installHandlers outlive the suite, so they are reset mode by mode for
    // whatever runs next in the process.
    static void TearDownTestSuite() {
        for (std::int32_t m : {2, 3, 5, 7, 8, 9, 10})
            resetModeHandlers(m);
    }

    void SetUp() override {
        // These settings are shared statics. Resetting them keeps values left by an earlier test
        // out of the commands sent here.
        CZarelView::settings() = ViewSettings{};
        CZarelDoc::settings() = DocSettings{};
        AreaTools::config() = AreaToolConfig{};
        ModifierState::install(&keys);
        AreaTools::setHost(&colours);
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        modes.setHost(&frame);
        view = std::make_unique<CZarelView>(&doc);
        // Without a frame the viewport takes the whole widget, and 120 by 100 leaves room for the
        // 48 by 40 paper at full size.
        view->setFrameShape(QFrame::NoFrame);
        view->resize(120, 100);
        view->show();
        ASSERT_TRUE(doc.newPaper({48, 40}));
        view->refreshLayout();
        // 0x10000 is a scale of one. mouse() only adds the origin to paper coordinates, so at any
        // other zoom the tools would hit the wrong pixels.
        ASSERT_EQ(view->renderer.scale, 0x10000);
        origin = view->renderer.paperPos;
        sender = std::make_unique<DocumentSender>(doc);
        // The provider hands out a raw pointer; the fixture keeps ownership, so TearDown has to
        // clear the provider before the sender goes.
        AreaTools::setSenderProvider([this](CZarelView &) { return sender.get(); });
        view->setMode(0);
    }
    // The global hooks point into this fixture and are cleared before its members die. The view is
    // destroyed while the document and mode manager still exist, and its services are cleared
    // after that. This also works when SetUp stopped early and there is no view.
    void TearDown() override {
        AreaTools::setSenderProvider({});
        AreaTools::setHost(nullptr);
        ModifierState::install(nullptr);
        view.reset();
        CZarelView::services() = {};
    }

    CmdMngr &mgr() { return doc.cmdMngr(); }
    // Read afresh at each call, since commands and setActiveLayer can change which index is
    // active.
    std::int32_t layer() { return mgr().activeLayer(); }
    std::int32_t mask() { return mgr().currentMask(); }
    SelectionSenders selection() { return SelectionSenders(*sender); }
    LayerSenders layers() { return LayerSenders(*sender); }

    void tool(std::int32_t mode, std::int32_t sub) {
        modes.setModeValue(nullptr, {mode, sub}, true, false);
        view->setMode(mode);
    }
    // Sends one event at a paper position. As Qt expects, a move names no changed button but has
    // the left one held, while a release names the left button and has none held. sendEvent
    // delivers at once, so the tool has handled it before the next statement.
    void mouse(QEvent::Type type, std::int32_t x, std::int32_t y) {
        const QPoint p(origin.x + x, origin.y + y);
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    // Passes through the midpoint and moves to the end before releasing there: drag(4, 4, 24, 20)
    // moves to (14, 12), then to (24, 20).
    void drag(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        mouse(QEvent::MouseButtonPress, x0, y0);
        mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
        mouse(QEvent::MouseMove, x1, y1);
        mouse(QEvent::MouseButtonRelease, x1, y1);
    }
    void click(std::int32_t x, std::int32_t y) {
        mouse(QEvent::MouseButtonPress, x, y);
        mouse(QEvent::MouseButtonRelease, x, y);
    }
    // A free outline through the points, closed where it ends.
    void freeOutline(const std::vector<QPoint> &points) {
        // The list must not be empty, as its first and last points are used unchecked.
        mouse(QEvent::MouseButtonPress, points[0].x(), points[0].y());
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i].x(), points[i].y());
        mouse(QEvent::MouseButtonRelease, points.back().x(), points.back().y());
    }
    // A new colour layer above the active one, which it becomes.
    void newLayer(const char *name) {
        LayerDesc desc;
        desc.index = static_cast<std::uint16_t>(layer());
        desc.rect = {0, 0, 48, 40};
        desc.name = name;
        // A failed assertion leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(layers().cmdNewLayer(desc));
        layers().setActiveLayer(layer() + 1);
    }
    void selectBox(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        ASSERT_TRUE(
            selection().cmdSelectShape(layer(), mask(), 2, 1, {fx(x0), fx(y0)}, {fx(x1), fx(y1)}));
    }
    void deselect() { ASSERT_TRUE(selection().cmdDeselect(mask())); }
    // Returns the result instead of asserting, so a failure is reported at the scenario's own
    // line.
    bool fillSelection(std::uint32_t colour) {
        return selection().cmdFill(layer(), mask(), colour, 1000, 1);
    }

    // Must come last in a scenario, since it captures the paper as it stands. In writing mode it
    // saves the command script and the paper state under the same name and returns without
    // comparing anything.
    void compareOrWrite(const std::string &name) {
        const std::vector<std::uint8_t> state = paperState(mgr().paper());
        if (const char *out = std::getenv("MORVANE_WRITE_RECORDINGS")) {
            ScriptFileWriter writer(std::string(out) + "/" + name + ".mvs");
            ASSERT_EQ(mgr().saveScript(writer, 0), 0);
            std::ofstream(std::string(out) + "/" + name + ".paper", std::ios::binary)
                .write(reinterpret_cast<const char *>(state.data()),
                       static_cast<std::streamsize>(state.size()));
            return;
        }
        const std::vector<std::uint8_t> kept = readRecordedState(name);
        // A recording that can't be read fails here with its name, not as a difference in the
        // paper.
        ASSERT_FALSE(kept.empty()) << name;
        // Compared as a bool, so a failure prints the scenario's name and not two long byte lists.
        EXPECT_TRUE(state == kept) << name << ": the paper differs from the recorded one";
    }

    // Members are destroyed in reverse order, so the sender and view, which use the document, must
    // stay declared after it.
    NoKeys keys;
    Colours colours;
    ModeMngr modes;
    NoFrame frame;
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
    std::unique_ptr<DocumentSender> sender;
    // Where the paper's top left pixel lies in the viewport; valid only while the layout set up in
    // SetUp holds.
    Point origin;
};

// Follows layers by index, so the order matters: the copy is made at square + 1 and changed there,
// then merged back into square before square is moved.
TEST_F(RecordedCommandsTest, LayerCommands) {
    ASSERT_NO_FATAL_FAILURE(newLayer("square"));
    selectBox(4, 4, 20, 16);
    ASSERT_TRUE(fillSelection(0xFF2080E0));
    deselect();
    LayerSenders l = layers();
    const std::int32_t square = layer();
    ASSERT_TRUE(l.cmdOffsetLayer(square, {6, 3}, 0));
    ASSERT_TRUE(l.cmdLayerIndexOp(3, square, 0)); // duplicate
    l.setActiveLayer(square + 1);
    ASSERT_EQ(layer(), square + 1);
    ASSERT_TRUE(l.cmdRotateLayer90(layer(), 3));
    ASSERT_TRUE(l.cmdRotateLayer(layer(), 300));
    ASSERT_TRUE(l.cmdScaleLayer(layer(), {36, 30}));
    LayerInfo info;
    resetLayerInfo(info, 0);
    // The current attributes are read first, so the command changes only the opacity, blend mode
    // and name set below.
    ASSERT_TRUE(mgr().layerInfo(layer(), info));
    info.attrs.opacity = 160;
    info.attrs.blendMode = 2;
    info.name = "turned";
    ASSERT_TRUE(l.cmdSetLayerAttr(layer(), info));
    LayerTransformArgs flip;
    flip.layer = layer();
    flip.rect = {0, 0, 48, 40};
    // Mirrors left to right across the 48 pixel width: x becomes 48 - x, so 4 goes to 44, and y is
    // kept.
    flip.matrix = {-1, 0, 48, 0, 1, 0};
    ASSERT_TRUE(l.cmdTransformLayer(flip));
    LayerTransformArgs warp;
    warp.layer = square;
    warp.rect = {0, 0, 48, 40};
    // Four x, y pairs going round from the top left: (2, 1), (44, 5), (40, 38) and (6, 34).
    warp.corners = {2, 1, 44, 5, 40, 38, 6, 34};
    ASSERT_TRUE(l.cmdWarpLayer(warp));
    ASSERT_TRUE(l.cmdMergeDown(layer(), square, 1));
    ASSERT_TRUE(l.cmdMoveLayer(square, 0, 0));
    ASSERT_NO_FATAL_FAILURE(newLayer("colour"));
    ASSERT_TRUE(l.cmdClearLayer(layer(), 0x40A020));
    ASSERT_TRUE(l.cmdSetLayerAlphaAll(layer(), 90));
    ASSERT_TRUE(l.cmdConvertLayerKind(layer(), 2, 0xC02040, 0));
    ASSERT_TRUE(l.cmdSetSingleColor(layer(), 0x2040C0));
    selectBox(10, 10, 30, 24);
    ASSERT_TRUE(l.cmdSingleColorFromSelection(layer(), mask(), 0, 200, 0x808000));
    ASSERT_TRUE(l.cmdSelectionToLayer(1, mask(), true));
    ASSERT_TRUE(l.cmdOffsetLayerSel(1, mask(), {-3, 2}, 0));
    ASSERT_TRUE(l.cmdMoveSelectedPart(1, mask(), {2, 2}, 1, 0));
    LayerTransformArgs part;
    part.layer = 1;
    part.mask = mask();
    part.rect = {10, 10, 20, 14};
    // Mirrors top to bottom across the 40 pixel height: y becomes 40 - y, so rows 10 to 24 land on
    // 16 to 30.
    part.matrix = {1, 0, 0, 0, -1, 40};
    ASSERT_TRUE(l.cmdTransformLayerSel(part));
    ASSERT_TRUE(l.cmdSelectionToLayerAlpha(1, 3));
    deselect();
    compareOrWrite("layers");
}

TEST_F(RecordedCommandsTest, SelectionAndMaskCommands) {
    ASSERT_NO_FATAL_FAILURE(newLayer("marks"));
    SelectionSenders s = selection();
    // The polygon first: a click outside a selection would clear it.
    tool(9, 1);
    click(6, 30);
    click(20, 36);
    click(14, 24);
    // Ends the polygon on its last corner, so the fill below has a finished selection to work on.
    mouse(QEvent::MouseButtonDblClick, 14, 24);
    ASSERT_TRUE(fillSelection(0xFFE04020));
    tool(9, 0);
    drag(4, 4, 24, 20);
    ASSERT_TRUE(fillSelection(0xFF2040E0));
    tool(9, 2);
    drag(20, 14, 40, 34);
    ASSERT_TRUE(fillSelection(0xFFE0E020));
    // The target index equals the mask count, one past the last existing mask.
    ASSERT_TRUE(s.cmdMaskTransfer(mask(), mgr().maskCount(), 2));
    ASSERT_TRUE(s.cmdInvert(mask()));
    ASSERT_TRUE(s.cmdOffsetSelection(mask(), {3, -2}));
    ASSERT_TRUE(s.cmdGrowSelection(mask(), 2, true, 2));
    ASSERT_TRUE(fillSelection(0xFF20C040));
    ASSERT_TRUE(s.cmdDuplicateMask(1, mgr().maskCount()));
    // A name outside ASCII, so the recording also covers how such text is stored.
    ASSERT_TRUE(s.cmdRenameMask(1, "保存"));
    ASSERT_TRUE(s.cmdMaskOrder(1, 2));
    ASSERT_TRUE(s.cmdMaskTransfer(2, mask(), 4));
    ASSERT_TRUE(s.cmdSelectFromLuminance(layer()));
    ASSERT_TRUE(fillSelection(0xFF4020A0));
    ASSERT_TRUE(s.cmdSelectFromOpacity(layer(), 2));
    ASSERT_TRUE(s.cmdSelectFromTransparency(layer()));
    ASSERT_TRUE(s.cmdGrowSelection(mask(), 1, false, 1));
    AreaToolSettings wand;
    wand.first = 12;
    wand.third = 0xFFFF;
    ASSERT_TRUE(s.cmdSelectArea(20, layer(), mask(), 2, {fx(30), fx(30)}, wand));
    ASSERT_TRUE(s.cmdSelectArea(21, layer(), mask(), 3, {fx(2), fx(2)}, wand));
    ASSERT_TRUE(fillSelection(0xFF808080));
    ASSERT_TRUE(s.cmdSelection());
    // Shifting up and left can carry selected pixels over the paper's edge, which gives the next
    // command something to clear.
    ASSERT_TRUE(s.cmdOffsetSelection(mask(), {-4, -4}));
    ASSERT_TRUE(s.cmdClearMaskOutsidePaper(mask()));
    ASSERT_TRUE(s.cmdDeleteMask(2));
    compareOrWrite("selection");
}

// The shapes overlap on purpose of the result: each fill or erase acts on what earlier ones left,
// so reordering them changes the paper.
TEST_F(RecordedCommandsTest, FillAndEraseCommands) {
    ASSERT_NO_FATAL_FAILURE(newLayer("paint"));
    tool(8, 0);
    drag(2, 2, 22, 18); // box fill
    tool(8, 2);
    drag(18, 10, 44, 36); // ellipse fill
    tool(8, 3);
    freeOutline({{4, 24}, {16, 22}, {20, 36}, {6, 38}}); // free fill
    tool(8, 4);
    drag(8, 8, 30, 14); // box erase
    tool(8, 7);
    freeOutline({{30, 20}, {40, 22}, {36, 30}}); // free erase
    tool(5, 0);
    click(46, 2); // bucket
    SelectionSenders s = selection();
    AreaToolSettings area;
    area.lastOn = true;
    area.first = 20;
    area.third = 0xFFFF;
    // The start point lies in the ellipse drawn above: 7 left of and 3 below its centre (31, 23),
    // with a radius of 13.
    ASSERT_TRUE(s.cmdFillArea(8, layer(), mask(), {fx(24), fx(26)}, area, 700));
    ASSERT_TRUE(s.cmdFillPolygon(layer(), mask(),
                                 {{fx(1), fx(30)}, {fx(12), fx(39)}, {fx(1), fx(39)}}, true,
                                 PolygonToolSettings{80, 50, 0, 1}));
    selectBox(0, 0, 24, 20);
    ASSERT_TRUE(s.cmdErase(layer(), mask(), 500, 1));
    ASSERT_TRUE(s.cmdFill(layer(), mask(), 0xFF00A0A0, 400, 0));
    deselect();
    compareOrWrite("fills");
}

TEST_F(RecordedCommandsTest, GradientFillCommand) {
    ASSERT_NO_FATAL_FAILURE(newLayer("gradient"));
    // The selection has the same corners as the gradient's start and end points below.
    selectBox(0, 0, 24, 20);
    CmdGradient gradient;
    ASSERT_TRUE(selection().cmdGradientFill(layer(), mask(), {fx(0), fx(0)}, {fx(24), fx(20)}, 800,
                                            gradient, gradient));
    deselect();
    compareOrWrite("gradient");
}

TEST_F(RecordedCommandsTest, StrokeCommands) {
    ASSERT_NO_FATAL_FAILURE(newLayer("ink"));
    ASSERT_TRUE(doc.cmdStrokeBegin(layer(), {fx(4), fx(6), 0x8000}, {}));
    // Steps by (5, 3) from (4, 6): the last move, i = 7, is at (39, 27) with a third value of
    // 0xF000, and the end point (44, 30) is one more step on.
    for (std::int32_t i = 1; i < 8; ++i)
        ASSERT_TRUE(
            doc.cmdStrokeMove(layer(), {fx(4 + 5 * i), fx(6 + 3 * i), 0x8000 + 0x1000 * i}));
    ASSERT_TRUE(doc.cmdStrokeEnd(layer(), {fx(44), fx(30), 0x4000}));
    const std::vector<Point> line = {{fx(2), fx(36)}, {fx(20), fx(20)}, {fx(40), fx(38)}};
    ASSERT_TRUE(doc.cmdStrokePolyline(layer(), line));
    compareOrWrite("strokes");
}

TEST_F(RecordedCommandsTest, TextFilterAndPaperCommands) {
    ASSERT_NO_FATAL_FAILURE(newLayer("text"));
    AlignedImage coverage{1};
    // Wraps the coverage image by pointer, so both must outlive the cmdPutText calls that are
    // given its address.
    AlignedImageBMPIF image{&coverage};
    ASSERT_TRUE(coverage.create8u({48, 40}));
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 48; ++x)
            coverage.row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    TextImageRequest text;
    text.layer = layer();
    text.mask = 0xFFFF;
    text.position = {fx(6), fx(5)};
    text.colour = 0xFF2040E0;
    text.font.face = "Gothic";
    text.charSpacing = 2;
    text.lineSpacing = 5;
    text.text = "文字";
    text.rect = {6, 5, 30, 20};
    text.image = &image;
    SelectionSenders s = selection();
    ASSERT_TRUE(s.cmdPutText(text));
    // Sends the same request again as a selection; only the mask and rectangle change, and the
    // fill after it paints through the result.
    text.asSelection = true;
    text.mask = mask();
    text.rect = {20, 16, 24, 20};
    ASSERT_TRUE(s.cmdPutText(text));
    ASSERT_TRUE(fillSelection(0xFF30A050));
    deselect();
    ASSERT_TRUE(s.cmdFilterSimple(4, layer(), mask(), std::nullopt));
    ASSERT_TRUE(s.cmdFilterValue(14, layer(), mask(), Box{0, 0, 30, 30}, 2));
    std::vector<std::uint8_t> contrast(8, 0);
    contrast[0] = 20;
    contrast[4] = 30;
    ASSERT_TRUE(s.cmdFilterWithParams(1, layer(), mask(), std::nullopt, contrast));
    ASSERT_TRUE(sender->cmdPaperColor(0xE0F0FF));
    ASSERT_TRUE(sender->cmdPaperDpi(144));
    // Grows the paper from 48 by 40, so it follows the commands whose coordinates and coverage
    // image were laid out for the old size.
    ASSERT_TRUE(sender->cmdPaperSize(4, {56, 44}));
    ASSERT_TRUE(sender->cmdPaperColorToLayer());
    compareOrWrite("text");
}

} // namespace
} // namespace morvane
