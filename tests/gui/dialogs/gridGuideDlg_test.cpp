// The grid and guide dialogs: what they open with and what OK hands back.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/guideDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace morvane {
namespace {

class GridGuideDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void TearDown() override { GridOptDlg::colorPicker() = saved; }
    GridOptDlg::ColorPicker saved = GridOptDlg::colorPicker();
};

QSpinBox *field(QDialog &d, int id) {
    return d.findChild<QSpinBox *>(QString::number(id));
}

TEST_F(GridGuideDlgTest, GridDialogOpensWithValuesBroughtIntoRange) {
    GridSettings s{0, 5, 6, 3, 2000, 200, -30, 0x123456, 0};
    GridOptDlg d(nullptr, s, 70, 0x00FF00);
    EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("1165"))->currentIndex(), 2);
    EXPECT_EQ(field(d, 1001)->value(), 5);    // spacing 3
    EXPECT_EQ(field(d, 1136)->value(), 1000); // spacing 2000
    EXPECT_EQ(field(d, 1058)->value(), -160); // 200 degrees folded
    EXPECT_EQ(field(d, 1059)->value(), -30);
    EXPECT_EQ(field(d, 1026)->value(), 1);
    EXPECT_EQ(field(d, 1027)->value(), 70);
    d.accept();
    EXPECT_EQ(d.gridSettings.type, 3); // none comes back as both families
    EXPECT_EQ(d.gridSettings.lenX, 5);
    EXPECT_EQ(d.gridSettings.degX, -160);
    EXPECT_EQ(d.gridSettings.color, 0x123456u);
    EXPECT_EQ(d.guideDensity, 70);
}

TEST_F(GridGuideDlgTest, ApplyBoxOnlyWhenAskedAndColoursByThePicker) {
    GridOptDlg::colorPicker() = [](QWidget *, std::uint32_t &c, std::array<std::uint32_t, 16> *) {
        c = 0xABCDEF;
        return true;
    };
    GridOptDlg d(nullptr, GridSettings{}, 50, 0xFF0000);
    d.show();
    EXPECT_FALSE(d.findChild<QCheckBox *>(QStringLiteral("1170"))->isVisible());
    d.findChild<QPushButton *>(QStringLiteral("1169"))->click();
    EXPECT_EQ(d.guideColor, 0xABCDEFu);
    EXPECT_EQ(d.gridSettings.color, 0u);
    GridOptDlg::colorPicker() = [](QWidget *, std::uint32_t &, std::array<std::uint32_t, 16> *) {
        return false;
    };
    d.findChild<QPushButton *>(QStringLiteral("1168"))->click();
    EXPECT_EQ(d.gridSettings.color, 0u);

    GridOptDlg withApply(nullptr, GridSettings{}, 50, 0);
    withApply.setShowApply(true);
    withApply.show();
    EXPECT_TRUE(withApply.findChild<QCheckBox *>(QStringLiteral("1170"))->isVisible());
    EXPECT_EQ(withApply.windowTitle(), QStringLiteral("グリッド・ガイド設定"));
}

TEST_F(GridGuideDlgTest, GuideDialogStartsFromTheLastGuide) {
    struct Case {
        GuideLine last;
        AddGuideDlg::Kind kind;
        std::int32_t x, y, angle;
    };
    const Case cases[] = {
        {{10.9f, 20.2f, 0, 100}, AddGuideDlg::kVertical, 10, 20, 0},
        {{10, 20, 0, 0}, AddGuideDlg::kVertical, 10, 20, 0}, // no direction
        {{10, 20, -3, 0}, AddGuideDlg::kHorizontal, 10, 20, 0},
        {{5, 5, 1, 1}, AddGuideDlg::kAngle, 5, 5, 45},
        {{5, 5, -1, -1}, AddGuideDlg::kAngle, 5, 5, -135},
        {{900, -40, 0, 1}, AddGuideDlg::kVertical, 300, 0, 0}, // beyond the shrunk paper
        {{NAN, 7, 0, 1}, AddGuideDlg::kVertical, 0, 7, 0},
    };
    for (const Case &c : cases) {
        AddGuideDlg d(nullptr, c.last, {300, 200});
        EXPECT_EQ(d.guideKind(), c.kind) << c.last.dx << "," << c.last.dy;
        EXPECT_EQ(d.x(), c.x);
        EXPECT_EQ(d.y(), c.y);
        if (c.kind == AddGuideDlg::kAngle) {
            EXPECT_EQ(d.angle(), c.angle);
        }
        EXPECT_EQ(field(d, 1056)->isEnabled(), c.kind != AddGuideDlg::kHorizontal);
        EXPECT_EQ(field(d, 1057)->isEnabled(), c.kind != AddGuideDlg::kVertical);
        EXPECT_EQ(field(d, 1058)->isEnabled(), c.kind == AddGuideDlg::kAngle);
    }
}

TEST_F(GridGuideDlgTest, GuideDialogBuildsTheGuideOfItsKind) {
    AddGuideDlg d(nullptr, {0, 0, 0, 100}, {300, 200});
    field(d, 1056)->setValue(40);
    field(d, 1057)->setValue(60);
    EXPECT_EQ(d.guide(), (GuideLine{40, 60, 0, 100}));
    d.findChild<QRadioButton *>(QStringLiteral("1172"))->click();
    EXPECT_EQ(d.guide(), (GuideLine{40, 60, 100, 0}));
    EXPECT_FALSE(field(d, 1056)->isEnabled());
    d.findChild<QRadioButton *>(QStringLiteral("1173"))->click();
    field(d, 1058)->setValue(90);
    const GuideLine g = d.guide();
    EXPECT_NEAR(g.dx, 0, 1e-6);
    EXPECT_NEAR(g.dy, 1, 1e-6); // paper y grows downward: 90 degrees is vertical
}

} // namespace
} // namespace morvane
