// What follows the colours in the started frame: a change of the colour slots reaches the
// gradient stops bound to the foreground and background and the patterns that replace to
// them at once, not only when a gradient is drawn or a set loads; and the information window
// goes idle when the pointer moves over the client area's bare background.
#include "core/base/dib32.h"
#include "core/materials/gradList.h"
#include "core/materials/materialItem.h"
#include "core/materials/patternWork.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/toolModes.h"
#include "gui/materials/gradListWnd.h"
#include "gui/materials/patListWnd.h"
#include "gui/modes/toolModeTable.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/toolwnd/optWnd.h"
#include "gui/uiframe/uiBitmaps.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

namespace morvane {
namespace {

class FrameColourFollowersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        UiBitmaps::loadAll();
    }
    void SetUp() override {
        profile.prfPath = folder.path();
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
    }
    void TearDown() override { frame.reset(); }

    TempDir folder;
    AppProfile profile;
    ExtProfile ext{profile};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameColourFollowersTest, BoundStopsAndPatternsTakeEachNewColourAtOnce) {
    GradList &gradients = frame->gradients().gradients();
    auto entry = std::make_unique<GradEntry>();
    GradObj &g = entry->gradient();
    ASSERT_TRUE(g.setTwoColors(0x80000000u, 0xFF123456u, true));
    g.stop(0).colorSource = 1;        // the foreground, half opaque
    g.stop(g.last()).colorSource = 0; // a colour of its own
    const std::int32_t at = gradients.append(std::move(entry));
    ASSERT_GE(at, 0);
    PatternMaterial &patterns = frame->materialWindows().patterns();
    auto item = std::make_unique<PatternItem>();
    item->replaceMode = PatternParams::kReplaceBackground;
    const std::int32_t itemAt = patterns.insertAt(patterns.count(), std::move(item));
    ASSERT_GE(itemAt, 0);

    struct Case {
        std::uint32_t foreground, background; // as the default-pair commands give them
        std::uint32_t stop, replacement;      // pixel order
    };
    const Case cases[] = {
        {0x0000FF, 0x00FF00, 0x80FF0000u, 0x00FF00u},
        {0x102030, 0xFFFFFF, 0x80302010u, 0xFFFFFFu},
    };
    for (const Case &c : cases) {
        frame->colorSlots().setColorPair(c.foreground, c.background);
        const GradObj &now = gradients.entry(at)->gradient();
        EXPECT_EQ(now.stop(0).color, c.stop) << std::hex << c.foreground;
        EXPECT_EQ(now.stop(now.last()).color, 0xFF123456u) << "an own colour stays";
        EXPECT_EQ(patterns.itemAt(itemAt)->replacementColour, c.replacement);
    }
}

// The current pattern replacing a corner with the foreground is rebuilt on each colour change:
// the fill the strokes use shows the new colour without the pattern being picked again.
TEST_F(FrameColourFollowersTest, TheCurrentBoundPatternFillsWithEachNewColour) {
    PatListWnd *list = frame->materialWindows().patternList();
    ASSERT_NE(list, nullptr);
    PatternMaterial &patterns = frame->materialWindows().patterns();
    Dib32 picture;
    ASSERT_TRUE(picture.create(4, 4, true));
    picture.fillAll(0xFF00FF00);
    const std::int32_t at = patterns.insertPattern(patterns.count(), picture, false, 100, nullptr);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(list->selectItem(at));
    ASSERT_TRUE(list->chooseReplacement(15)); // 右下->前景色
    const auto filled = [&patterns] {
        Dib32 fill;
        EXPECT_TRUE(fill.create(8, 8, true));
        EXPECT_TRUE(patterns.fillImage(fill));
        const std::uint8_t *p = fill.getPixelPtr(5, 3);
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    };
    const std::uint32_t pairs[][2] = {{0x0000FF, 0xFF0000u}, {0x302010, 0x102030u}};
    for (const auto &pair : pairs) {
        frame->colorSlots().setColorPair(pair[0], 0xFFFFFF);
        EXPECT_EQ(filled(), pair[1]) << std::hex << pair[0];
    }
}

// The options window shows the two-colour gradient's start and end densities only while the
// gradient list has no current gradient (the gradient tool then draws the two colours), and
// lays itself out again when the list's choice comes or goes.
TEST_F(FrameColourFollowersTest, TheGradientDensityRowsFollowTheListsCurrentGradient) {
    frame->modeMngr().setModeValue(nullptr, {Mode::kLayerTools, LayerSub::kGradient}, true, false);
    OptWnd *options = frame->brushWindows().options();
    GradListWnd *list = frame->gradients().window();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(list, nullptr);
    GradList &gradients = frame->gradients().gradients();
    auto entry = std::make_unique<GradEntry>();
    ASSERT_TRUE(entry->gradient().setTwoColors(0xFF000000u, 0xFFFFFFFFu, true));
    ASSERT_GE(gradients.append(std::move(entry)), 0);
    const auto densityRows = [options] {
        return options->parts.part(OptWnd::kStartDensity)->isShown() &&
               options->parts.part(OptWnd::kEndDensity)->isShown();
    };
    // Item 0 of the list is the fixed two-colour entry, item 1 the first gradient.
    ASSERT_TRUE(list->selectItem(0, true));
    EXPECT_TRUE(densityRows());
    ASSERT_TRUE(list->selectItem(1, true));
    EXPECT_FALSE(densityRows()) << "a gradient of the list is current";
    ASSERT_TRUE(list->selectItem(0, true));
    EXPECT_TRUE(densityRows()) << "back to the two colours";
}

// The fixed two-colour gradient the gradient window lists first and the gradient tool draws
// with: from the background to the foreground with the settings' opacities, from the start.
TEST_F(FrameColourFollowersTest, TheTwoColourGradientRunsFromTheSettingsAndTheColours) {
    const GradObj &fixed = frame->gradients().gradients().fixedEntry().gradient();
    // At start: the profile's white background to its black foreground, opaque.
    EXPECT_EQ(fixed.stop(0).color, 0xFFFFFFFFu);
    EXPECT_EQ(fixed.stop(1).color, 0xFF000000u);
    struct Case {
        std::int32_t opaque0, opaque1;
        bool withOpacity, single, fgToBg;
        std::uint32_t first, last; // pixel order, fourth byte the opacity
    };
    // Foreground red, background green; 0 % and 50 % are the bytes 2 and 130.
    const Case cases[] = {
        {100, 100, true, false, false, 0xFF00FF00u, 0xFFFF0000u},
        {100, 100, true, false, true, 0xFFFF0000u, 0xFF00FF00u},
        {0, 50, true, false, false, 0x0200FF00u, 0x82FF0000u},
        {0, 50, true, false, true, 0x02FF0000u, 0x8200FF00u},
        {0, 50, false, false, false, 0xFF00FF00u, 0xFFFF0000u},
        {0, 50, true, true, false, 0x02FF0000u, 0x82FF0000u},
    };
    // The options window shows the settings it started with: they are put back at the end,
    // so that closing the frame finds nothing changed behind the window's back.
    const ToolOptions shown = profile.toolOptions;
    const bool shownFgToBg = ext.gradateFg2Bg;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.opaque0 << " " << c.opaque1 << " " << c.withOpacity
                                        << c.single << c.fgToBg);
        ToolOptions &o = profile.toolOptions;
        o.gradColOpaque0 = c.opaque0;
        o.gradColOpaque1 = c.opaque1;
        o.gradEnbOpaque = c.withOpacity;
        o.gradColSingle = c.single;
        ext.gradateFg2Bg = c.fgToBg;
        frame->brushWindows().updateGradient();
        frame->colorSlots().setColorPair(0x0000FF, 0x00FF00);
        EXPECT_EQ(fixed.stop(0).color, c.first);
        EXPECT_EQ(fixed.stop(1).color, c.last);
        // The gradient tool carries the same stops.
        const GradEntry &entry = frame->gradients().gradients().fixedEntry();
        EXPECT_EQ(frame->gradients().commandGradient().stops,
                  commandGradientOf(entry, GradSettings{}).stops);
    }
    profile.toolOptions = shown;
    ext.gradateFg2Bg = shownFgToBg;
}

TEST_F(FrameColourFollowersTest, TheInformationFieldsGoIdleOverTheBareBackground) {
    InfoWnd *info = frame->colorWindows().info();
    ASSERT_NE(info, nullptr);
    info->setCursorPos(12.0f, 34.0f);
    info->setColor(1, 2, 3, 4, false);
    ASSERT_EQ(info->text(2), " 12.0");
    QWidget *background = frame->mdiClient()->viewport();
    const QPointF at(5, 5);
    QMouseEvent move(QEvent::MouseMove, at, background->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(background, &move);
    EXPECT_EQ(info->text(2), "");
    EXPECT_EQ(info->text(8), "R");
}

} // namespace
} // namespace morvane
