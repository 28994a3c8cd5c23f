// The frame's brush and tool windows made by the frame: a press in the tool box changes the
// frame's tool and the options page, the frame's keys reach the pen-tip and options windows, a
// pen-tip edit reaches the brush the documents paint with, and the tool box's brush row and
// material buttons show what the brush-set, pattern and gradient windows hold.
#include "core/blend/blendDispatch.h"
#include "core/materials/patternWork.h"
#include "gui/app/frameBrushSetCommands_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/materials/radiusListWnd.h"
#include "gui/materials/shpListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/uiframe/uiBitmaps.h"
#include "platform/cpuLevel.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <functional>

namespace morvane {
namespace {

class FrameBrushWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        UiBitmaps::loadAll();
    }
    void SetUp() override {
        profile.prfPath = folder.path();
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
        // The frame made its windows while it started.
        FrameBrushWindows &w = frame->brushWindows();
        pen = w.penTip();
        options = w.options();
        box = w.toolBox();
        ASSERT_TRUE(w.brushWindow() && pen && options && box);
        box->show();
    }
    void TearDown() override { frame.reset(); }
    void pressButton(int group) {
        const QPoint at(2 + 25 * (group % 2) + 12, 2 + 25 * (group / 2) + 12);
        QWidget *client = box->clientArea();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(client->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                            QPointF(client->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(client, &release);
    }

    TempDir folder;
    AppProfile profile;
    ExtProfile ext{profile};
    std::unique_ptr<CMainFrame> frame;
    PenWnd *pen = nullptr;
    OptWnd *options = nullptr;
    ToolWnd *box = nullptr;
};

TEST_F(FrameBrushWindowsTest, AToolBoxPressChangesTheFramesToolAndTheOptionsPage) {
    OptWnd &opt = *options;
    pressButton(6);
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{5, 0}));
    EXPECT_TRUE(opt.parts.part(OptWnd::kRange)->isShown());
    profile.toolOptions.seedfillOpaque = 70;
    opt.refresh(false);
    EXPECT_EQ(numberPart(opt, OptWnd::kDensityField)->field()->format.value, 70);
    pressButton(0);
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{1, 0}));
    EXPECT_FALSE(opt.parts.part(OptWnd::kRange)->isShown());
    EXPECT_EQ(frame->toolGroups().currentGroup(), 0);
}

TEST_F(FrameBrushWindowsTest, TheFramesKeysReachThePenTipAndTheBrushDensity) {
    PenWnd &tip = *pen;
    ASSERT_TRUE(tip.setShapeParam(PenWnd::kRadius, 1000));
    EXPECT_EQ(frame->brushEnds().current().tip.params.shape.radius, 1000);
    frame->routeCommand(32941);
    EXPECT_EQ(tip.editedTip().params.shape.radius, 1250);
    EXPECT_EQ(frame->brushEnds().current().tip.params.shape.radius, 1250);
    frame->routeCommand(32936);
    EXPECT_EQ(tip.editedTip().params.shape.radius, 1125);
    // The density digits on the brush page set the brush's density: "3", later "0" alone.
    std::int64_t now = 0;
    frame->brushWindows().commands().clock = [&now] { return now; };
    frame->routeCommand(32979);
    EXPECT_EQ(frame->brushEnds().current().params.density, 300);
    now += 1000;
    frame->routeCommand(32986);
    EXPECT_EQ(frame->brushEnds().current().params.density, 1000);
    // Later "4" then "5" at once: 45 %.
    now += 1000;
    frame->routeCommand(32980);
    frame->routeCommand(32981);
    EXPECT_EQ(frame->brushEnds().current().params.density, 450);
}

TEST_F(FrameBrushWindowsTest, EveryWayOfSizingTheBrushReachesTheBrushSet) {
    MtdListWnd *set = frame->brushSet().window();
    ShpListWnd *tips = frame->materialWindows().shpList();
    RadiusListWnd *radii = frame->materialWindows().radiusList();
    ASSERT_TRUE(set && tips && radii);
    ASSERT_TRUE(profile.methodAutoSave) << "the set stores each edit at once";
    const struct {
        const char *path;
        std::function<bool()> change;
    } paths[] = {
        {"a tip of the pen-tip set", [&] { return tips->selectShape(2, false); }},
        {"a size of the radius list", [&] { return radii->applyEntry(0, false); }},
        {"the larger-radius key", [&] { return frame->routeCommand(32941); }},
        {"the pen-tip window", [&] { return pen->setShapeParam(PenWnd::kRadius, 4250); }},
        {"another tip of the set", [&] { return tips->selectShape(5, false); }},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.path);
        const QString before = set->chooserText();
        ASSERT_TRUE(p.change());
        const PenMethodObj *stored = set->brushAt(set->currentIndex());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->tip.params.shape.radius, pen->editedTip().params.shape.radius);
        EXPECT_NE(set->chooserText().toStdString(), before.toStdString());
        EXPECT_EQ(set->matchIndex(), set->currentIndex());
    }
}

// The radius list's picture of entry n, as its icon list draws it.
QImage radiusIcon(RadiusListWnd &radii, std::int32_t n) {
    DibDC32 cell;
    if (!cell.create(48, 48, true))
        return {};
    cell.fillAll(0xFFFFFFFF);
    radii.drawCell(n, cell, {0, 0, 48, 48});
    return cell.surface().copy();
}

TEST_F(FrameBrushWindowsTest, EveryWayOfChangingTheBrushReachesTheRadiusList) {
    MtdListWnd *set = frame->brushSet().window();
    RadiusListWnd *radii = frame->materialWindows().radiusList();
    ASSERT_TRUE(set && radii);
    ASSERT_GT(radii->currentList().count(), 1);
    const std::string setFile = folder.path() + "/brushes.pbs";
    const auto none = [] { return true; };
    const struct {
        const char *path;
        std::function<bool()> before, change;
    } paths[] = {
        {"a brush of the set", none, [&] { return set->activateEntry(1, false, true); }},
        {"a slot of the tool box", none,
         [&] { return frame->routeCommand(FrameBrushSet::kSlotFirst + 3); }},
        // A size typed in the pen-tip window goes into the set, which keeps the brush it
        // replaced; the revert brings that brush back.
        {"the set's revert", [&] { return pen->setShapeParam(PenWnd::kRadius, 4250); },
         [&] { return set->revertBrush(); }},
        {"a set file",
         [&] { return set->files().writeSetFile(setFile) && set->activateEntry(0, false, true); },
         [&] { return set->files().loadSetFile(setFile, false); }},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.path);
        ASSERT_TRUE(p.before());
        const std::int32_t before = pen->editedTip().params.shape.radius;
        ASSERT_TRUE(p.change());
        const PenShapeObj &tip = pen->editedTip();
        ASSERT_NE(tip.params.shape.radius, before) << "the path gives another brush";
        PenValueList &list = radii->currentList();
        EXPECT_EQ(list.validSelected(), list.nearestIndex(tip.params.shape.radius / 10));
        // The icons show the new tip: reading the pen again draws nothing new.
        const QImage shown = radiusIcon(*radii, 0);
        ASSERT_TRUE(radii->syncFromPen(false, false));
        EXPECT_EQ(shown, radiusIcon(*radii, 0));
    }
}

// What the tool box shows of a row's button, as its window draws it.
QImage buttonShown(ToolWnd &box, int group) {
    return box.clientArea()->grab().toImage().copy(2 + 25 * (group % 2), 2 + 25 * (group / 2), 25,
                                                   25);
}

TEST_F(FrameBrushWindowsTest, TheBrushRowShowsStepsAndChoosesTheBrushSetsSlots) {
    MtdListWnd *set = frame->brushSet().window();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->set().slotIndex, 0) << "the start-up set has its slots";
    FrameBrushWindows &w = frame->brushWindows();
    // "ブラシ3を選択": the set's third slot and the brush tool; the row's button shows it.
    const QImage first = buttonShown(*box, 0);
    frame->routeCommand(FrameBrushSet::kSlotFirst + 2);
    EXPECT_EQ(w.brushSlot(), 2);
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{1, 0}));
    EXPECT_NE(buttonShown(*box, 0), first);
    // The row's key, pressed while the brush is current, steps the slots round.
    for (const int next : {3, 4, 0, 1}) {
        frame->routeCommand(CMainFrame::kToolRowFirst);
        EXPECT_EQ(set->set().slotIndex, next);
    }
    // The row's strip starts at the set's slot; the slot picked there becomes the set's.
    std::int32_t startedAt = -1;
    box->runPopup = [&](std::int32_t group, Point, bool) {
        startedAt = frame->toolGroups().currentIndex(group);
        return 4;
    };
    EXPECT_TRUE(box->showSubToolPopup(0));
    EXPECT_EQ(startedAt, 1);
    EXPECT_EQ(set->set().slotIndex, 4);
}

TEST_F(FrameBrushWindowsTest, ThePatternAndGradientButtonsNameTheirListsCurrentItems) {
    const auto tipAt = [this](int x, int y) {
        QString tip;
        box->toolHitTest({x, y}, &tip);
        return tip.toStdString();
    };
    // The pattern button: no pattern, then the list's current pattern with its size.
    PatternMaterial &patterns = frame->materialWindows().patterns();
    patterns.clear();
    EXPECT_EQ(tipAt(25, 280), "(パターン無効)");
    Dib32 picture;
    ASSERT_TRUE(picture.create(16, 8, true));
    picture.fillAll(0xFF3366CC);
    ASSERT_EQ(patterns.insertPattern(0, picture, false, 100, nullptr), 0);
    ASSERT_TRUE(patterns.renameAt(0, "網"));
    ASSERT_TRUE(patterns.select(0));
    EXPECT_EQ(tipAt(25, 280), "[パターン] 網\n画像サイズ 16 x 8");
    // The gradient button: the list's current gradient, or the two-colour one outside it.
    GradList &gradients = frame->gradients().gradients();
    auto sunset = std::make_unique<GradEntry>();
    sunset->setName("夕焼け");
    gradients.current = gradients.append(std::move(sunset));
    EXPECT_EQ(tipAt(25, 310), "[グラデーション] 夕焼け");
    gradients.current = -1;
    gradients.fixedEntry().setName("");
    EXPECT_EQ(tipAt(25, 310), "[グラデーション] (グラデーション)");
}

} // namespace
} // namespace morvane
