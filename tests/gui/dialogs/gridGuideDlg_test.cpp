// The grid and guide dialogs: what they open with and what OK hands back.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/guideDlg.h"
#include "gui/uiframe/numEdit.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// The colour picker is a static hook shared by every dialog, and tests here replace it. Each
// test's fixture object copies the current picker when it is constructed, and TearDown puts it
// back, so a stub cannot leak into the next test.
class GridGuideDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void TearDown() override { GridOptDlg::colorPicker() = saved; }
    GridOptDlg::ColorPicker saved = GridOptDlg::colorPicker();
};

// Controls carry their numeric id as object name, so 1136 is looked up as "1136". findChild
// returns null for an unknown id or another widget type, and callers dereference the result at
// once, so a wrong id crashes instead of failing an expectation.
NumEdit *field(QDialog &d, int id) {
    return d.findChild<NumEdit *>(QString::number(id));
}

// Reads the number the field stores, not its text, so the checks don't depend on how it is
// formatted.
std::int32_t value(QDialog &d, int id) {
    return field(d, id)->format.value;
}

TEST_F(GridGuideDlgTest, GridDialogOpensWithValuesBroughtIntoRange) {
    GridSettings s{0, 5, 6, 3, 2000, 200, -30, 0x123456, 0};
    GridOptDlg d(nullptr, s, 70, 0x00FF00);
    // Type 0 has no entry of its own: it opens on index 2, the entry that OK hands back as 3.
    EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("1165"))->currentIndex(), 2);
    EXPECT_EQ(value(d, 1001), 5);                              // spacing 3
    EXPECT_EQ(value(d, 1136), 1000);                           // spacing 2000
    // An angle past 180 is wrapped, not clamped: 200 - 360 = -160, the same direction. Spacings
    // are clamped to the nearer end instead, so 3 gives 5 and 2000 gives 1000.
    EXPECT_EQ(field(d, 1058)->text(), QStringLiteral("-160")); // 200 degrees folded
    EXPECT_EQ(value(d, 1059), -30);
    EXPECT_EQ(value(d, 1026), 1);
    EXPECT_EQ(value(d, 1027), 70);
    d.accept();
    EXPECT_EQ(d.gridSettings.type, 3); // none comes back as both families
    EXPECT_EQ(d.gridSettings.lenX, 5);
    EXPECT_EQ(d.gridSettings.degX, -160);
    EXPECT_EQ(d.gridSettings.color, 0x123456u);
    EXPECT_EQ(d.guideDensity, 70);
}

// OK checks the fields in a fixed order; the first one out of its range is named with its
// range, gets the focus with its text selected, and the dialog stays open.
TEST_F(GridGuideDlgTest, GridOkRefusesAFieldOutsideItsRange) {
    struct Case {
        // Texts are entered in the listed order, so a case with two bad fields can show that the
        // check order decides, not the typing order.
        std::vector<std::pair<int, const char *>> typed;
        const char *message; // null: accepted
        int focused;
    };
    // Most refused values lie just outside an end, such as 1001 for 5 to 1000 and -181 for -180 to
    // 180. The accepted case uses -180 itself, which shows that the ends are inclusive.
    const Case cases[] = {
        {{{1136, "0"}}, "垂直間隔は 5 ～ 1000 の間にしてください！\n", 1136},
        {{{1001, "1001"}}, "水平間隔は 5 ～ 1000 の間にしてください！\n", 1001},
        {{{1058, "-181"}}, "水平角度は -180 ～ 180 の間にしてください！\n", 1058},
        {{{1167, "2000"}}, "垂直原点は 0 ～ 1000 の間にしてください！\n", 1167},
        {{{1027, "0"}}, "濃度は 1 ～ 100 の間にしてください！\n", 1027},
        // Spacings are checked before angles, whatever the layout's order.
        {{{1059, "999"}, {1136, "1"}}, "垂直間隔は 5 ～ 1000 の間にしてください！\n", 1136},
        {{{1136, "40"}, {1059, "-180"}}, nullptr, 0},
    };
    for (const Case &c : cases) {
        // A new sink and a new dialog per case keep the warning count at one and stop a refused
        // value from reaching the next case.
        RecordingMessageSink::Installed sink;
        GridOptDlg d(nullptr, GridSettings{}, 50, 0);
        // The dialog is shown without exec(), so accept() returns here and visibility tells a
        // refusal from an acceptance.
        d.show();
        for (const auto &[id, text] : c.typed)
            field(d, id)->setText(QString::fromUtf8(text));
        d.accept();
        const auto warnings = sink.texts(RecordingMessageSink::Kind::Warning);
        if (c.message == nullptr) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.gridSettings.lenY, 40);
            EXPECT_EQ(d.gridSettings.degY, -180);
            continue;
        }
        SCOPED_TRACE(c.message);
        // This has to be an ASSERT, because the next line indexes the first warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.message);
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(field(d, c.focused)->selectedText(), field(d, c.focused)->text());
        // 100 is the default spacing. It survives even the cases that typed 0 or 1 into field
        // 1136, so the settings are written only once the checks have passed.
        EXPECT_EQ(d.gridSettings.lenY, 100) << "a refused OK hands nothing back";
    }
}

TEST_F(GridGuideDlgTest, GuideOkRefusesAPositionBeyondThePaperEvenWhenDisabled) {
    RecordingMessageSink::Installed sink;
    // Direction (0, 100) makes this a vertical guide, and the paper size of 300 x 200 sets the
    // position limits, so 201 is one past the largest Y.
    AddGuideDlg d(nullptr, {0, 0, 0, 100}, {300, 200});
    d.show();
    field(d, 1057)->setText(QStringLiteral("201")); // Y is disabled for a vertical guide
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              std::vector<std::string>{"位置(Y)は 0 ～ 200 の間にしてください！\n"});
    // The refusal has already put Y back to 200, so the next OK gets past it and stops at the
    // angle, which is also disabled for a vertical guide yet still checked.
    field(d, 1058)->setText(QStringLiteral("-361"));
    d.accept();
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).back(),
              "角度は -360 ～ 360 の間にしてください！\n");
    d.accept(); // both fields now hold their range's ends
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.y(), 200);
    EXPECT_EQ(d.angle(), -360);
}

TEST_F(GridGuideDlgTest, ApplyBoxOnlyWhenAskedAndColoursByThePicker) {
    // The stub stands in for the modal colour window: it writes the chosen colour through the
    // reference and returns true, as a confirmed choice does. Returning false means cancelled.
    GridOptDlg::colorPicker() = [](QWidget *, std::uint32_t &c, std::array<std::uint32_t, 16> *) {
        c = 0xABCDEF;
        return true;
    };
    GridOptDlg d(nullptr, GridSettings{}, 50, 0xFF0000);
    d.show();
    EXPECT_FALSE(d.findChild<QCheckBox *>(QStringLiteral("1170"))->isVisible());
    d.findChild<QPushButton *>(QStringLiteral("1169"))->click();
    // Button 1169 changes the guide colour alone and 1168 belongs to the grid colour, so both are
    // checked to catch a mix-up.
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
    // The direction decides the kind: dx 0 is vertical, dy 0 with any other dx is horizontal, and
    // the rest are angles, so (1, 1) is 45 degrees and (-1, -1) is -135. Positions lose their
    // fraction (10.9 gives 10) and are clamped to the 300 x 200 paper (900 gives 300, -40 gives
    // 0), while NaN becomes 0.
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
        // A field is enabled only where it affects the guide: X for all but horizontal, Y for all
        // but vertical, the angle for angled guides alone.
        EXPECT_EQ(field(d, 1056)->isEnabled(), c.kind != AddGuideDlg::kHorizontal);
        EXPECT_EQ(field(d, 1057)->isEnabled(), c.kind != AddGuideDlg::kVertical);
        EXPECT_EQ(field(d, 1058)->isEnabled(), c.kind == AddGuideDlg::kAngle);
    }
}

TEST_F(GridGuideDlgTest, GuideDialogBuildsTheGuideOfItsKind) {
    AddGuideDlg d(nullptr, {0, 0, 0, 100}, {300, 200});
    field(d, 1056)->setValue(40, true);
    field(d, 1057)->setValue(60, true);
    EXPECT_EQ(d.guide(), (GuideLine{40, 60, 0, 100}));
    d.findChild<QRadioButton *>(QStringLiteral("1172"))->click();
    // Switching the kind keeps both positions, even that of the field just disabled. Only the
    // direction changes, from (0, 100) to (100, 0).
    EXPECT_EQ(d.guide(), (GuideLine{40, 60, 100, 0}));
    EXPECT_FALSE(field(d, 1056)->isEnabled());
    d.findChild<QRadioButton *>(QStringLiteral("1173"))->click();
    field(d, 1058)->setValue(90, true);
    const GuideLine g = d.guide();
    // An angled guide gets a unit direction, here (cos 90, sin 90), and not the length of 100 used
    // for the other kinds. Floating point leaves a tiny remainder, hence the tolerance.
    EXPECT_NEAR(g.dx, 0, 1e-6);
    EXPECT_NEAR(g.dy, 1, 1e-6); // paper y grows downward: 90 degrees is vertical
}

} // namespace
} // namespace morvane
