// The paper size, margin, offset and resolution dialogs: their fields, the conversions between
// units and percentages, the anchors and the checks of OK.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/paperSizeDlgs_p.h"
#include "gui/dialogs/resolutionDlg_p.h"
#include "support/recordingMessageSink.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// Anchors 0 to 8 run row by row over a 3 x 3 grid, so the column is anchor % 3 and the row anchor
// / 3. The width grows by 61 and the height shrinks by 30: anchor 5 (right column, middle row)
// puts the old picture at 61, -15. Halves drop their fraction, 61 / 2 giving 30. The values
// outside the grid, 9 and -1, give the same place as the centre, 4.
TEST(SizeChangeDlgTest, AnchorsPlaceTheOldPicture) {
    struct Case {
        std::int32_t anchor;
        Point at;
    };
    const Size from{100, 50}, to{161, 20};
    for (const Case c :
         {Case{0, {0, 0}}, Case{4, {30, -15}}, Case{8, {61, -30}}, Case{5, {61, -15}},
          Case{6, {0, -30}}, Case{9, {30, -15}}, Case{-1, {30, -15}}})
        EXPECT_EQ(SizeChangeDlg::placement(from, to, c.anchor), c.at) << c.anchor;
}

TEST(SizeChangeDlgTest, StartsWithinTheLargestPaperAndReadsSizeAndAnchor) {
    guiTestApp();
    // A width of 30000 is beyond the largest paper, so the field opens at the limit instead, while
    // the height of 40 is within range and stays.
    SizeChangeDlg dialog(nullptr, {30000, 40});
    EXPECT_EQ(dialog.widthField()->format.value, paperLimits().maxWidth);
    EXPECT_EQ(dialog.heightField()->format.value, 40);
    dialog.widthField()->setText(QStringLiteral("300"));
    // Button ids are the anchor numbers, so 2 is the top right corner.
    dialog.anchors()->button(2)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.newSize, (Size{300, 40}));
    EXPECT_EQ(dialog.anchor, 2);
}

TEST(SizeChangeDlgTest, OkRefusesASizeOutsideTheRange) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    SizeChangeDlg dialog(nullptr, {100, 50});
    // The text can be typed although it is below the range; it is accept that checks it, leaves
    // the dialog open and names the height in its warning.
    dialog.heightField()->setText(QStringLiteral("3"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_NE(sink.joined(Kind::Warning).find("高さ"), std::string::npos);
}

TEST(AddMarginDlgTest, ShowsTheNewSizeAndRefusesATooNarrowPaper) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    AddMarginDlg dialog(nullptr, {100, 50});
    // The smallest paper is 8 wide, so a single margin may take off at most 100 - 8 = 92.
    EXPECT_EQ(dialog.field(AddMarginDlg::kLeft)->format.min, -92);
    // Both margins are within their own fields, but together they leave 100 - 50 - 45 = 5, so the
    // refusal has to come from the check of the resulting width.
    dialog.field(AddMarginDlg::kLeft)->setText(QStringLiteral("-50"));
    dialog.field(AddMarginDlg::kRight)->setText(QStringLiteral("-45"));
    EXPECT_EQ(dialog.newSizeText(), QStringLiteral("w 5 x h 50"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_NE(sink.joined(Kind::Warning).find("新しい用紙の幅は 8 ～"), std::string::npos);
    // The refused dialog stays usable: the corrected margins give 100 - 50 + 20 = 70 by 50 + 10 =
    // 60.
    dialog.field(AddMarginDlg::kRight)->setText(QStringLiteral("20"));
    dialog.field(AddMarginDlg::kTop)->setText(QStringLiteral("10"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The result is the new paper's rectangle in the old paper's coordinates, not the typed
    // margins: left and top are negated (-50 gives 50, 10 gives -10), right and bottom are added
    // to the old size (100 + 20 = 120).
    EXPECT_EQ(dialog.left, 50);
    EXPECT_EQ(dialog.top, -10);
    EXPECT_EQ(dialog.right, 120);
    EXPECT_EQ(dialog.bottom, 50);
}

TEST(AddMarginDlgTest, AMarginBeyondTheFieldIsRefusedByTheFieldCheck) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    AddMarginDlg dialog(nullptr, {100, 50});
    dialog.field(AddMarginDlg::kLeft)->setText(QStringLiteral("-95"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The new width of 5 would fail the paper check too; finding the field's own minimum in the
    // text shows that the field check spoke first.
    EXPECT_NE(sink.joined(Kind::Warning).find("-92"), std::string::npos);
}

TEST(LayerOffsetDlgTest, OffsetsWithinThePaper) {
    guiTestApp();
    LayerOffsetDlg dialog(nullptr, {100, 50});
    EXPECT_EQ(dialog.xField()->format.min, -100);
    EXPECT_EQ(dialog.yField()->format.max, 50);
    dialog.xField()->setText(QStringLiteral("-30"));
    dialog.yField()->setText(QStringLiteral("12"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.offset, (Point{-30, 12}));
}

TEST(ResolutionDlgTest, UnitConversions) {
    struct Case {
        std::int32_t value, unit, dpi, pixels;
    };
    // Unit 1 counts tenths of a millimetre and unit 2 tenths of an inch: 1000 is 100.0 mm, 100 /
    // 25.4 * 72 = 283.46, so 283 pixels, and 25 is 2.5 inches at 100 dpi, so 250. Unit 0 is
    // pixels, which pass through whatever the dpi.
    for (const Case c : {Case{1000, 1, 72, 283}, Case{2540, 1, 72, 720}, Case{25, 2, 100, 250},
                         Case{640, 0, 72, 640}})
        EXPECT_EQ(ResolutionDlg::toPixels(c.value, c.unit, c.dpi), c.pixels) << c.value;
    EXPECT_EQ(ResolutionDlg::fromPixels(720, 1, 72), 2540);
    EXPECT_EQ(ResolutionDlg::fromPixels(250, 2, 100), 25);
    EXPECT_EQ(ResolutionDlg::fromPixels(77, 0, 72), 77);
}

// The dialog's fields as the user sees them after exec's set-up, without the loop.
struct OpenedResolution {
    ResolutionDlg dialog;
    OpenedResolution(Size size, std::int32_t dpi, const PaperSizeLimits &limits)
        : dialog(nullptr, size, dpi, limits) {
        // The callback must be in place before exec, which blocks until the dialog closes;
        // rejecting ends it, and the fields can still be read and typed into afterwards.
        whenModalShows<ResolutionDlg>([](ResolutionDlg *d) { d->reject(); });
        dialog.exec();
    }
};

TEST(ResolutionDlgTest, KeptRatioFollowsThePercentage) {
    guiTestApp();
    PaperSizeLimits limits;
    OpenedResolution open({400, 300}, 72, limits);
    ResolutionDlg &d = open.dialog;
    // Percentages are held in tenths, so 1000 is 100.0 %.
    EXPECT_EQ(d.widthPercent()->format.value, 1000);
    d.widthPercent()->setText(QStringLiteral("50.0"));
    EXPECT_EQ(d.heightPercent()->format.value, 500);
    EXPECT_EQ(d.widthField()->format.value, 200);
    EXPECT_EQ(d.heightField()->format.value, 150);
    // Switching the ratio off keeps the values.
    (d.ratioBox())->click();
    EXPECT_EQ(d.widthField()->format.value, 200);
    EXPECT_EQ(d.heightPercent()->format.value, 500);
    d.accept();
    EXPECT_EQ(d.newSize, (Size{200, 150}));
}

TEST(ResolutionDlgTest, MillimetresAndSharedRangeWithTheRatio) {
    guiTestApp();
    PaperSizeLimits limits;
    limits.maxWidth = 2000;
    limits.maxHeight = 900;
    OpenedResolution open({720, 360}, 72, limits);
    // The width alone could grow to 2000 / 720, about 277.7 %.
    ResolutionDlg &d = open.dialog;
    // Both percentages share the narrower range (900 of 360 high is 250.0 %).
    EXPECT_EQ(d.widthPercent()->format.max, 2500);
    EXPECT_EQ(d.heightPercent()->format.max, 2500);
    d.unitBox()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // the test emits it itself.
    d.unitBox()->activated(1);
    EXPECT_EQ(d.widthField()->format.value, 2540);
    (d.ratioBox())->click(); // ratio off: sizes taken as typed
    // This is read as 1000 tenths of a millimetre, which at 72 dpi comes to 283 pixels.
    d.widthField()->setText(QStringLiteral("100.0"));
    d.accept();
    EXPECT_EQ(d.newSize.w, 283);
}

} // namespace
} // namespace morvane
