/*
 * Drives the brush, pen-tip, pressure and jitter windows as a user would and checks what reaches
 * the brush they edit. The windows share one BrushEnds, whose current brush holds the stored
 * parameters, so an entry goes from a number field through its window into those parameters and is
 * then read back from the field. The fixture links, creates and shows the windows before a test
 * body runs. The preview tests compare the pen window's picture, pixel by pixel, with a dab drawn
 * directly by the engine, or measure its ink. Where a fake stands in for the brush set, the frame
 * or the tone, it counts or holds just what the tests read.
 */
#include "core/base/appLimits.h"
#include "core/brush/penMethodObj.h"
#include "core/materials/materialItem.h"
#include "core/materials/textureMaterial.h"
#include "gui/toolwnd/jitterWnd.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/penWndSizeTarget.h"
#include "gui/toolwnd/prsWnd.h"
#include "gui/uiframe/popupBar.h"
#include "gui/uiframe/uiLabelPart.h"
#include "support/recordingMessageSink.h"
#include "toolWndTestSupport.h"

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A brush set that counts the edits reported to it.
class CountingSet : public BrushSetLink {
public:
    // Refreshes and the active brush are of no interest here, so only commitEdits leaves a trace,
    // whatever its two flags are.
    void refresh(bool) override {}
    void commitEdits(bool, bool) override { ++commits; }
    const PenMethodObj *activeSetBrush(bool, std::int32_t &) override { return nullptr; }
    int commits = 0;
};

// Fixture that wires the windows to one brush and leaves them visible in mode 0. Tests read
// results from params() for the brush and from pen.editedTip() for the tip.
class BrushWindowsTest : public ::testing::Test {
protected:
    // The links and viewers are set before create, so the windows already know each other and the
    // counting set when they are built. The brush is shown last, when the parts that display it
    // exist.
    void SetUp() override {
        mtd.setPenTip(&pen);
        ends.setBrushSet(&set);
        // The second link, the tone control, stays null here. The tone test links its own FakeTone
        // later and relies on the preview having none until then.
        pen.setLinks(&mtd, nullptr);
        mtd.addViewer(&prs);
        mtd.addViewer(&jitter);
        ASSERT_TRUE(pen.create(&frame, nullptr, toolRecord(7, "ペン先")));
        ASSERT_TRUE(mtd.create(&frame, nullptr, toolRecord(5, "ブラシ")));
        ASSERT_TRUE(prs.create(&frame, nullptr, toolRecord(15, "筆圧")));
        ASSERT_TRUE(jitter.create(&frame, nullptr, toolRecord(14, "ジッター")));
        // Only windows on screen draw their parts.
        for (UICtrlWnd *w : std::initializer_list<UICtrlWnd *>{&pen, &mtd, &prs, &jitter})
            w->show();
        // Gives the tests a known starting mode. The mode test depends on it: choosing mode 0
        // again has to count as no change.
        ends.selectMode(0, false, false, false);
        mtd.showBrush(ends.current(), true);
    }
    PenMethodParams &params() { return ends.current().params; }
    // A part that is missing or is no label yields "?", so a wrong part number shows up as a
    // failed comparison instead of a null dereference.
    std::string label(UICtrlWnd &w, int part) {
        const auto *l = dynamic_cast<const UILabelPart *>(w.parts.part(part));
        return l ? l->text() : "?";
    }
    bool shown(UICtrlWnd &w, int part) { return w.parts.part(part)->isShown(); }
    // A value as the user enters it into a number field.
    void enter(UICtrlWnd &w, int part, int value) {
        // The ASSERT leaves only this helper, not the calling test. After a missing field the test
        // carries on and its own checks fail as well.
        UINumEditPart *field = numberPart(w, part);
        ASSERT_NE(field, nullptr);
        field->setValue(value);
    }

    // The order of these members matters. The application object must exist before the windows,
    // and mtd, prs and jitter take references or pointers to members declared above them.
    // Destruction runs in reverse, so the windows go before the brush and the frame.
    QApplication &app_ = guiTestApp();
    FakeToolFrame frame;
    BrushEnds ends;
    CountingSet set;
    PenWnd pen;
    MtdWnd mtd{ends};
    PrsWnd prs{&mtd, &pen};
    JitterWnd jitter{&mtd};
};

TEST_F(BrushWindowsTest, TheBrushFieldsStoreTheirUnitsAndReportEachEdit) {
    // Taken as a baseline because the set-up may already have reported edits.
    const int before = set.commits;
    enter(mtd, MtdWnd::kSpacing, 55);
    // Spacing is stored at ten times the number shown: 55 in the field becomes 550 in the brush,
    // and the refresh below must bring back 55.
    EXPECT_EQ(params().spacing, 550);
    mtd.refresh(false);
    EXPECT_EQ(numberPart(mtd, MtdWnd::kSpacing)->field()->format.value, 55);
    FieldNumber density;
    ASSERT_TRUE(mtd.fieldNumber(MtdWnd::kDensity, density));
    EXPECT_EQ(density.min, 1);
    EXPECT_EQ(density.max, 100);
    // setDensity refuses a value just outside 1 to 100 and returns false. The field path is
    // different: fieldEntered pulls such an entry to the nearest limit, as the range test further
    // down shows.
    EXPECT_FALSE(mtd.setDensity(0));
    EXPECT_FALSE(mtd.setDensity(101));
    EXPECT_TRUE(mtd.setDensity(37));
    EXPECT_EQ(params().density, 370);
    EXPECT_EQ(numberPart(mtd, MtdWnd::kDensity)->field()->format.value, 37);
    enter(mtd, MtdWnd::kTaperIn, 12);
    // The taper has no factor of ten, unlike spacing and density: 12 is stored as 12.
    EXPECT_EQ(params().taperIn, 12);
    // Three accepted edits, of spacing, density and taper, need at least three reports. It is a
    // lower bound, so an edit that reports more than once still passes.
    EXPECT_GT(set.commits, before + 2);
}

TEST_F(BrushWindowsTest, TheModeOptionRowsAndTheBlendPartFollowTheBrushMode) {
    struct Case {
        std::int32_t mode;
        std::vector<std::string> rows; // "---" alone: a disabled row 0
        bool blend;
    } cases[] = {
        {0, {"にじみ"}, true}, {1, {"---"}, true},      {2, {"混合", "定着", "補充"}, true},
        {7, {"---"}, false},   {11, {"露出量"}, false}, {15, {"色相", "彩度", "明度"}, false},
    };
    // Mode 0 has to stay the first case. It is current after the set-up, so select returns false
    // for it; placed later it would be a real change and return true.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode already current is no change.
        EXPECT_EQ(mtd.choiceHandler(MtdWnd::kModeChoice).select(c.mode), c.mode != 0);
        for (int row = 0; row < 3; ++row) {
            // Each option row takes three part numbers starting at 9, the label first and its
            // number field next. Row 2 therefore has its label at 9 + 3 * 2 = 15 and its field at
            // 16.
            const int labelPart = 9 + 3 * row;
            if (row < static_cast<int>(c.rows.size())) {
                EXPECT_EQ(label(mtd, labelPart), c.rows[static_cast<std::size_t>(row)]);
                // The placeholder "---" only occurs as a lone first row, so looking at rows[0]
                // settles for each visible row whether its field must be disabled.
                EXPECT_EQ(numberPart(mtd, labelPart + 1)->isDisabled(), c.rows[0] == "---");
            } else {
                EXPECT_FALSE(shown(mtd, labelPart));
            }
        }
        EXPECT_EQ(shown(mtd, MtdWnd::kBlendChoice), c.blend);
    }
    EXPECT_EQ(mtd.choiceHandler(MtdWnd::kModeChoice).itemText(2), "水彩");
    // The mode's icon sits left of its name, in a grey frame.
    ASSERT_TRUE(mtd.parts.invalidatePart(MtdWnd::kModeChoice));
    const Box r = mtd.parts.part(MtdWnd::kModeChoice)->rect();
    // The frame is drawn outside the part's own box, so the sample is taken three pixels to the
    // left of it. The mask drops the top byte, which is no part of the colour.
    EXPECT_EQ(*mtd.parts.buffer().pixel32(r.x - 3, r.y) & 0xFFFFFF, 0x555555u);
}

TEST_F(BrushWindowsTest, TheChoicePartsShowTheBrushTakenFromOutside) {
    // Brushes that reach the window from elsewhere (the brush set, the start-up set): each
    // choice part shows the new brush's, not the choice it read before.
    struct Case {
        std::int32_t builtin;
        std::int32_t precision;
        std::int32_t blend;
        const char *mode;
    } cases[] = {{2, 3, 0, "水彩"}, {3, 1, 1, "水彩+にじみ"}, {0, 2, 0, "ペン"}};
    // Returns the choice a part displays, counted from 0. The part's current() includes a base
    // that differs between the precision part and the menu parts, so it is subtracted; -1 means
    // the part is no choice part.
    const auto shows = [this](std::int32_t part) {
        const auto *choice = dynamic_cast<const UIChoicePart *>(mtd.parts.part(part));
        return choice ? choice->current() - (part == MtdWnd::kPrecision ? MtdWnd::kPrecisionBase
                                                                        : MtdWnd::kMenuBase)
                      : -1;
    };
    // The precision and the mode differ from one case to the next, so a part that still showed the
    // previous brush's choice would fail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        PenMethodObj brush;
        ASSERT_TRUE(brush.loadBuiltin(c.builtin));
        // Set after the built-in brush is loaded, so that the case's own precision and blend are
        // what the window receives.
        brush.params.linePrecision = c.precision;
        brush.params.blendMode = c.blend;
        ASSERT_TRUE(ends.setCurrentBrush(brush));
        EXPECT_EQ(mtd.choiceHandler(MtdWnd::kModeChoice)
                      .itemText(shows(MtdWnd::kModeChoice))
                      .toStdString(),
                  c.mode);
        EXPECT_EQ(shows(MtdWnd::kPrecision), c.precision);
        EXPECT_EQ(shows(MtdWnd::kBlendChoice), c.blend);
    }
}

TEST_F(BrushWindowsTest, TheFilterModesExtendedChoiceBringsItsOwnRows) {
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kModeChoice).select(14));
    EXPECT_TRUE(mtd.hasExtModes());
    // The extended choice replaces the option rows of the filter mode: choice 4 brings three rows,
    // and choice 6 below brings none and leaves the disabled placeholder.
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kExtChoice).select(4));
    EXPECT_EQ(mtd.choiceHandler(MtdWnd::kExtChoice).itemText(4), "ガンマ(成分)");
    EXPECT_EQ(label(mtd, 9), "R");
    EXPECT_EQ(label(mtd, 12), "G");
    EXPECT_EQ(label(mtd, 15), "B");
    FieldNumber red;
    ASSERT_TRUE(mtd.fieldNumber(MtdWnd::kOption0, red));
    // Two decimals mean the number is held in hundredths, so 150 would read 1.50.
    EXPECT_EQ(red.decimals, 2);
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kExtChoice).select(6));
    EXPECT_EQ(label(mtd, 9), "---");
}

TEST_F(BrushWindowsTest, PrecisionAndBlendChoicesShowTheirNames) {
    UIChoiceHandler &precision = mtd.choiceHandler(MtdWnd::kPrecision);
    ASSERT_TRUE(precision.select(2));
    EXPECT_EQ(params().linePrecision, 2);
    EXPECT_EQ(precision.itemText(2), "高精度");
    // An index without a name gives a placeholder text, while setPrecision refuses 4, one past the
    // highest precision used above.
    EXPECT_EQ(precision.itemText(7), "(?精度)");
    EXPECT_FALSE(mtd.setPrecision(4));
    ASSERT_TRUE(ends.setBlend(0, 1, false));
    std::int32_t index = -1;
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kBlendChoice).getSelection(&index));
    // The choice index combines both values given to setBlend: blend 0 plus 256 for the second
    // argument set to 1. The same flag adds the suffix checked below to the item's name.
    EXPECT_EQ(index, 256);
    EXPECT_TRUE(mtd.choiceHandler(MtdWnd::kBlendChoice).itemText(index).endsWith("(透)"));
}

TEST_F(BrushWindowsTest, ThePenTipFieldsReachTheBrushTheStrokeTakes) {
    // The radius field counts tenths of a pixel and the tip hundredths, so 125 is 12.5 pixels and
    // is stored as 1250.
    enter(pen, PenWnd::kRadius, 125);
    EXPECT_EQ(pen.editedTip().params.shape.radius, 1250);
    EXPECT_EQ(ends.prepareStrokeBrush(nullptr).tip.params.shape.radius, 1250);
    // setShapeParam takes the stored unit, not the field's. Here 5 means 0.05 pixel, which is too
    // small and is refused, not raised to the minimum.
    EXPECT_FALSE(pen.setShapeParam(PenWnd::kRadius, 5));
    // The stored flattening runs the other way from the field: 0 shown is 1000 stored, and 99
    // shown is 1000 - 990 = 10.
    enter(pen, PenWnd::kFlattening, 0);
    EXPECT_EQ(pen.editedTip().params.shape.flattening, 1000);
    enter(pen, PenWnd::kFlattening, 99);
    EXPECT_EQ(pen.editedTip().params.shape.flattening, 10);
    enter(pen, PenWnd::kAngle, 45);
    EXPECT_EQ(ends.prepareStrokeBrush(nullptr).tip.params.shape.angle, 450);
    // Stepping from 10 pixels.
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 1000));
    // This step down takes a tenth off, from 1000 to 900. The step up below, with a second
    // argument of 0, adds an eighth, from 1000 to 1125.
    ASSERT_TRUE(pen.stepRadius(false, 1));
    EXPECT_EQ(pen.editedTip().params.shape.radius, 900);
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 1000));
    ASSERT_TRUE(pen.stepRadius(true, 0));
    EXPECT_EQ(pen.editedTip().params.shape.radius, 1125);
    // 1125 hundredths are 112.5 tenths, and the field drops the half. The tip keeps the exact
    // 1125, so the field alone does not tell the stored radius.
    EXPECT_EQ(numberPart(pen, PenWnd::kRadius)->field()->format.value, 112);
    // The radius bar: position 80 is 100 pixels.
    EXPECT_EQ(pen.barValue(PenWnd::kRadius, 80), 1000);
}

// The value bar of a field opened over it at the pointer and left without a drag keeps the
// field's value: the brush's density and the pen tip's radius (on a scale of its own).
TEST_F(BrushWindowsTest, AValueBarLeftWithoutADragKeepsTheFieldsValue) {
    enter(mtd, MtdWnd::kDensity, 50);
    enter(pen, PenWnd::kRadius, 125);
    struct Case {
        const char *what;
        UICtrlWnd &window;
        FieldOwner &owner;
        int part;
    };
    const Case cases[] = {
        {"density", mtd, mtd, MtdWnd::kDensity},
        {"radius", pen, pen, PenWnd::kRadius},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t style : {1, 2}) {
            SCOPED_TRACE(style);
            // The bars read the setting as each opens; it is gone again when the loop ends.
            struct Setting {
                explicit Setting(const std::int32_t *style) { setValuePopupStyleSetting(style); }
                // Runs also when the ASSERT in the loop returns from the test early, so the chosen
                // style does not stay in force for later tests.
                ~Setting() { setValuePopupStyleSetting(nullptr); }
            } setting(&style);
            // Opened three times in a row because a small rounding error in one opening would
            // build up and become visible in the final values.
            for (int opening = 0; opening < 3; ++opening) {
                const Box r = c.window.parts.part(c.part)->rect();
                QCursor::setPos(c.window.clientArea()->mapToGlobal(QPoint(r.x + 4, r.y + 4)));
                // Queued before openFieldBar because that call does not return until the bar's
                // modal loop ends. The timer fires inside that loop, finds the visible bar and
                // closes it; without it the test would hang.
                QTimer::singleShot(0, [] {
                    for (QWidget *w : QApplication::topLevelWidgets()) {
                        auto *bar = dynamic_cast<PopupValueBar *>(w);
                        if (!bar || !bar->isVisible())
                            continue;
                        QWidget *client = bar->clientArea();
                        const QPoint at =
                            client->mapFromGlobal(QPoint(bar->cursorAtOpen.x, bar->cursorAtOpen.y));
                        // A move with the left button held, at the very point where the bar was
                        // opened, amounts to a drag of zero length. The value must not change from
                        // it.
                        sendMouse(client, QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton);
                        bar->endModal(0);
                    }
                });
                ASSERT_TRUE(openFieldBar(c.window, c.part, c.owner));
            }
        }
    }
    EXPECT_EQ(params().density, 500);
    EXPECT_EQ(numberPart(mtd, MtdWnd::kDensity)->field()->format.value, 50);
    EXPECT_EQ(pen.editedTip().params.shape.radius, 1250);
    EXPECT_EQ(numberPart(pen, PenWnd::kRadius)->field()->format.value, 125);
}

TEST_F(BrushWindowsTest, BinarisationKeepsItsThresholdWhileOff) {
    // A reference to the window's own tip, not a copy, so each check below sees the state after
    // the latest toggle or entry.
    const PenTipOptions &options = pen.editedTip().params.options;
    ASSERT_EQ(options.binLevel, 0);
    // The argument is the state before the click and the result the state after it. Levels are
    // kept in the upper 16 bits, so the first switching on gives a threshold of 80 as 80 << 16.
    EXPECT_EQ(pen.toggleBinarise(0), 1);
    EXPECT_EQ(options.binLevel, 80 << 16);
    enter(pen, PenWnd::kThreshold, 120);
    EXPECT_EQ(options.binLevel, 120 << 16);
    EXPECT_EQ(pen.toggleBinarise(1), 0);
    EXPECT_EQ(options.binLevel, 0);
    EXPECT_EQ(options.storedBinLevel, 120 << 16);
    // While binarisation is off an entry goes to storedBinLevel only, and binLevel stays 0.
    // Switching on again copies the stored 90 back.
    enter(pen, PenWnd::kThreshold, 90);
    EXPECT_EQ(options.binLevel, 0);
    EXPECT_EQ(options.storedBinLevel, 90 << 16);
    EXPECT_EQ(pen.toggleBinarise(0), 1);
    EXPECT_EQ(options.binLevel, 90 << 16);
}

// The engine's own dab of a tip, drawn alone into an image of the preview's size filled with
// the preview's background.
void engineDab(const PenShapeObj &tip, const DibDC32 &preview, DibDC32 &same) {
    ASSERT_TRUE(same.create(preview.width, preview.height, true));
    // The background is read from the preview's top left pixel, with the top byte forced to
    // opaque, so the test does not repeat the window's colour as a constant.
    same.fillAll(*preview.pixel32(0, 0) | 0xFF000000);
    PenIconRenderer engine(nullptr);
    EXPECT_TRUE(engine.setTarget(&same));
    PreviewPenShape shown;
    EXPECT_TRUE(shown.assign(tip));
    // Changed on the shape to be drawn, not on the tip under test, which is only read here.
    shown.params.options.curve = 1;
    EXPECT_TRUE(engine.setShape(shown, 0));
}

TEST_F(BrushWindowsTest, TheWindowShowsTheEnginesDabAtEveryRadius) {
    pen.show();
    const Box square = pen.parts.part(PenWnd::kPreview)->rect();
    // The radius is in hundredths of a pixel: 50 is half a pixel and 50000 is 500 pixels.
    struct Case {
        std::int32_t radius, flattening, angle;
    };
    // Flat and turned; then round, below a pixel, the preview's size, larger than the preview
    // and the largest it shows.
    for (const Case c : {Case{1800, 60, 30}, Case{50, 0, 0}, Case{500, 0, 0}, Case{2350, 0, 0},
                         Case{5000, 0, 0}, Case{50000, 0, 0}}) {
        ASSERT_TRUE(pen.setShapeParam(PenWnd::kFlattening, c.flattening));
        ASSERT_TRUE(pen.setShapeParam(PenWnd::kAngle, c.angle));
        ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, c.radius));
        DibDC32 same;
        engineDab(pen.editedTip(), pen.previewImage(), same);
        // Grabs what the widget paints instead of reading previewImage(), so drawing the picture
        // in the wrong place or at the wrong scale would also be caught.
        const QImage shown =
            pen.clientArea()->grab(QRect(square.x, square.y, square.w, square.h)).toImage();
        // Must be fatal, because the loops below read the grabbed image within the bounds of the
        // other one.
        ASSERT_EQ(shown.size(), QSize(same.width, same.height));
        for (int y = 0; y < same.height; ++y)
            for (int x = 0; x < same.width; ++x)
                ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, *same.pixel32(x, y) & 0xFFFFFF)
                    << c.radius << " at " << x << "," << y;
    }
}

TEST_F(BrushWindowsTest, ThePreviewIsTheEnginesDabAndShowsTheMinimumRadius) {
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 1000));
    // Refers to the window's own image, so the reads after setPreviewMode see the redrawn picture.
    const DibDC32 &shown = pen.previewImage();
    ASSERT_TRUE(shown.isValid());
    DibDC32 same;
    engineDab(pen.editedTip(), shown, same);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            ASSERT_EQ(*shown.pixel32(x, y), *same.pixel32(x, y)) << x << "," << y;
    // The minimum-pressure-radius display: grey at full size, black at half.
    params().pressureRadius = 1;
    params().minRadiusSet = 1;
    params().minRadius = 50;
    pen.setPreviewMode(0);
    const int c = shown.width / 2;
    EXPECT_EQ(*shown.pixel32(c, c) & 0xFFFFFF, 0u);
    // The tip's radius is 10 pixels and its minimum is 50 percent, or 5. A point 8 pixels from the
    // centre lies between the two and must be grey, while the centre is black.
    const std::uint32_t ring = *shown.pixel32(c + 8, c) & 0xFF;
    EXPECT_NEAR(static_cast<int>(ring), 0x80, 8);
}

TEST_F(BrushWindowsTest, ThePressureFieldsWriteTheBrush) {
    FieldNumber hardness;
    ASSERT_TRUE(prs.fieldNumber(PrsWnd::kHardness, hardness));
    EXPECT_EQ(hardness.decimals, 2);
    EXPECT_EQ(hardness.min, 5);
    EXPECT_EQ(hardness.max, 600);
    enter(prs, PrsWnd::kHardness, 150);
    EXPECT_EQ(params().hardness, 150);
    // Cleared first to show that entering a minimum radius also sets the flag that marks it as
    // set.
    params().minRadiusSet = 0;
    enter(prs, PrsWnd::kMinRadius, 37);
    EXPECT_EQ(params().minRadius, 37);
    EXPECT_EQ(params().minRadiusSet, 1);
    EXPECT_TRUE(prs.setField(PrsWnd::kRadiusCheck, 1));
    EXPECT_EQ(params().pressureRadius, 1);
    // Part 4 is no field that setField accepts here, so the call returns false.
    EXPECT_FALSE(prs.setField(4, 1));
}

// Typed text the hardness field cannot hold is refused: the field shows what the brush keeps.
TEST_F(BrushWindowsTest, TheHardnessFieldRefusesWhatItCannotHold) {
    struct Case {
        std::int32_t held;
        const char *typed;
        const char *shown;
        std::int32_t kept;
    };
    const Case cases[] = {
        {600, "6.01", "6.00", 600},  {600, "7", "6.00", 600},  {5, "0.04", "0.05", 5},
        {150, "1.505", "1.50", 150}, {150, "1.5", "1.5", 150}, // a number it holds stays typed
    };
    NumEdit *field = numberPart(prs, PrsWnd::kHardness)->field();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts a known value in first, because a refused text must fall back to what the brush
        // already holds.
        enter(prs, PrsWnd::kHardness, c.held);
        field->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text().toStdString(), c.shown);
        EXPECT_EQ(params().hardness, c.kept);
    }
}

// A number typed key by key over a field's whole text stays as typed while the brush keeps each
// keystroke's value within the field's range; Return or Tab then shows the value kept. The
// first key of 0.5 alone is below the range and 12 alone shows as 12.0: written back at once,
// either would spoil the rest of the number.
TEST_F(BrushWindowsTest, AFieldBeingTypedIntoKeepsItsTextUntilItIsLeft) {
    // The first option row is a gamma field only with this mode and this extended choice, so both
    // must be selected before the table's gamma case is typed.
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kModeChoice).select(14));
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kExtChoice).select(3)); // gamma: 0.10 to 10.00
    struct Case {
        const char *what;
        UICtrlWnd &window;
        int part;
        const char *typed;
        Qt::Key leave;
        const char *shown;
        // A function rather than a value, since the stored number is read twice, once after the
        // last key and once after the field is left.
        std::function<int()> kept;
        int expected;
    };
    const Case cases[] = {
        {"hardness", prs, PrsWnd::kHardness, "0.5", Qt::Key_Return, "0.50",
         [this] { return params().hardness; }, 50},
        {"gamma", mtd, MtdWnd::kOption0, "0.5", Qt::Key_Tab, "0.50",
         [this] { return int{params().modeOptions[0]}; }, 50},
        {"radius", pen, PenWnd::kRadius, "12.5", Qt::Key_Tab, "12.5",
         [this] { return pen.editedTip().params.shape.radius; }, 1250},
        {"small radius", pen, PenWnd::kRadius, "0.5", Qt::Key_Return, "0.5",
         [this] { return pen.editedTip().params.shape.radius; }, 50},
    };
    // Between the keys the windows refresh and repaint, as after any change.
    const auto refreshAll = [this] {
        for (UICtrlWnd *w : std::initializer_list<UICtrlWnd *>{&pen, &mtd, &prs, &jitter})
            w->refresh(false);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NumEdit &field = *numberPart(c.window, c.part)->field();
        // A fatal failure inside focusField would leave only that helper. This wrapper stops the
        // test too, so no keys are typed into a field without focus.
        ASSERT_NO_FATAL_FAILURE(focusField(c.window, field));
        typeKeys(field, c.typed, refreshAll);
        EXPECT_EQ(c.kept(), c.expected);
        pressKey(field, c.leave);
        EXPECT_EQ(field.text().toStdString(), c.shown);
        EXPECT_EQ(c.kept(), c.expected);
    }
}

TEST_F(BrushWindowsTest, TheJitterColourRowFollowsTheModeAndRoughnessGatesItsCheck) {
    EXPECT_FALSE(jitter.colorRowShown());
    EXPECT_FALSE(shown(jitter, JitterWnd::kHue));
    // With the colour row hidden the check moves up into its place, at 28. Once mode 2 shows the
    // row, the check sits 19 pixels lower, at 47.
    EXPECT_EQ(jitter.parts.part(JitterWnd::kRoughnessCheck)->rect().y, 28);
    EXPECT_TRUE(jitter.parts.part(JitterWnd::kRoughnessCheck)->isDisabled());
    ASSERT_TRUE(mtd.choiceHandler(MtdWnd::kModeChoice).select(2));
    EXPECT_TRUE(jitter.colorRowShown());
    EXPECT_EQ(jitter.parts.part(JitterWnd::kRoughnessCheck)->rect().y, 47);
    // The check stays disabled while the roughness is 0, whichever mode is chosen, and an entry
    // above 0 enables it.
    enter(mtd, MtdWnd::kRoughness, 30);
    EXPECT_FALSE(jitter.parts.part(JitterWnd::kRoughnessCheck)->isDisabled());
    enter(jitter, JitterWnd::kPosition, 250);
    EXPECT_EQ(params().positionJitter, 250);
    // The check is stored inverted: clearing it sets tipJitterOff to 1. The position jitter keeps
    // its 250, so switching the check back loses nothing.
    ASSERT_TRUE(jitter.setField(JitterWnd::kPenCheck, 0));
    EXPECT_EQ(params().tipJitterOff, 1);
    EXPECT_EQ(params().positionJitter, 250);
    EXPECT_EQ(jitter.barLength(JitterWnd::kPosition), 125);
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// Every number field of the brush, pressure and jitter windows keeps what is entered within
// the range it shows, and shows what it keeps.
TEST_F(BrushWindowsTest, EveryBrushFieldKeepsEntriesInsideTheRangeItShows) {
    struct Case {
        const char *name;
        FieldOwner *owner;
        std::int32_t part, min, max;
    };
    const Case cases[] = {
        {"density", &mtd, MtdWnd::kDensity, 1, 100},
        {"spacing", &mtd, MtdWnd::kSpacing, 1, 500},
        {"roughness", &mtd, MtdWnd::kRoughness, 0, 100},
        {"roughness percent", &mtd, MtdWnd::kRoughnessPercent, 0, 99},
        {"taper in", &mtd, MtdWnd::kTaperIn, 0, 100},
        {"taper out", &mtd, MtdWnd::kTaperOut, 0, 100},
        {"minimum density", &prs, PrsWnd::kMinDensity, 0, 100},
        {"minimum radius", &prs, PrsWnd::kMinRadius, 0, 100},
        {"hardness", &prs, PrsWnd::kHardness, 5, 600},
        {"position", &jitter, JitterWnd::kPosition, 0, 500},
        {"radius", &jitter, JitterWnd::kRadius, 0, 100},
        {"angle", &jitter, JitterWnd::kAngle, 0, 100},
        {"hue", &jitter, JitterWnd::kHue, 0, 200},
        {"saturation", &jitter, JitterWnd::kSaturation, 0, 200},
        {"value", &jitter, JitterWnd::kValue, 0, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldNumber n;
        ASSERT_TRUE(c.owner->fieldNumber(c.part, n));
        EXPECT_EQ(n.min, c.min);
        EXPECT_EQ(n.max, c.max);
        // Tries an entry above, below and inside the range. For hardness that is 650 kept as 600,
        // 0 kept as 5, and 302 kept as it is. The middle value must come last, because the checks
        // after the loop read what it leaves behind.
        for (const auto &[entered, kept] :
             {std::pair{c.max + 50, c.max}, std::pair{c.min - 5, c.min},
              std::pair{(c.min + c.max) / 2, (c.min + c.max) / 2}}) {
            c.owner->fieldEntered(c.part, entered);
            ASSERT_TRUE(c.owner->fieldNumber(c.part, n));
            EXPECT_EQ(n.value, kept) << entered;
        }
    }
    // The spacing's middle value is (1 + 500) / 2 = 250, stored times ten. The jitter window's
    // value field ends at 100 and is stored as lightnessJitter.
    EXPECT_EQ(params().spacing, 2500);
    EXPECT_EQ(params().lightnessJitter, 100);
}

// The dark pixels of the preview's middle row: the dab's diameter.
int darkWidth(const DibDC32 &image) {
    // Only the lowest byte is compared, which is enough for a grey picture. An edge pixel counts
    // once it is darker than half.
    int n = 0;
    for (int x = 0; x < image.width; ++x)
        n += (*image.pixel32(x, image.height / 2) & 0xFF) < 0x80 ? 1 : 0;
    return n;
}

TEST_F(BrushWindowsTest, ThePreviewShowsTheTipAtTheViewsZoom) {
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 800));
    const int plain = darkWidth(pen.previewImage());
    // The zoom is a fixed-point number with 16 fraction bits, so 0x20000 is 2. A radius of 8
    // pixels, 16 across, should then be about 32 across.
    pen.viewZoom = [] { return 0x20000; };
    pen.refresh(false);
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 800));
    const int doubled = darkWidth(pen.previewImage());
    EXPECT_NEAR(plain, 16, 2);
    EXPECT_NEAR(doubled, 2 * plain, 2);
    // The tip itself keeps its radius.
    EXPECT_EQ(pen.editedTip().params.shape.radius, 800);
}

TEST_F(BrushWindowsTest, ThePenSizeToolSetsTheRadiusTheWindowShows) {
    PenWndSizeTarget target;
    PenTipSize tip;
    // Without a window there is no tip to report, so the call returns false.
    EXPECT_FALSE(target.currentTip(tip));
    target.setWindow(&pen);
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 1000));
    ASSERT_TRUE(target.currentTip(tip));
    EXPECT_FALSE(tip.imageTip);
    EXPECT_EQ(tip.radius, 1000);
    EXPECT_EQ(tip.maxRadius, appLimits().maxBrushRadiusHundredths);
    ASSERT_TRUE(target.setShapeParam(PenWnd::kRadius, 2350));
    EXPECT_EQ(pen.editedTip().params.shape.radius, 2350);
    // The field shows tenths of a pixel.
    EXPECT_EQ(numberPart(pen, PenWnd::kRadius)->field()->format.value, 235);
    // A refused size must leave the earlier 2350 in place, which the next check confirms.
    EXPECT_FALSE(target.setShapeParam(PenWnd::kRadius, 5));
    EXPECT_EQ(pen.editedTip().params.shape.radius, 2350);
}

// The frame's matiere tone as the pen-tip window reaches it: a source holding one tone.
class FakeTone : public PenToneControl {
public:
    FakeTone() {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(source.init());
        ToneItem tone;
        tone.tone.shape = 1;
        tone.tone.dpi = 300;
        tone.tone.lines = 40;
        tone.tone.density = 20;
        EXPECT_TRUE(source.setFromItem(tone));
    }
    std::int32_t combineMode() const override { return mode; }
    void setCombineMode(std::int32_t m) override { mode = m; }
    bool toneOn() const override { return source.isEnabled(); }
    void setToneOn(bool on) override { source.setEnabled(on); }
    ToneMaterial *toneSource() override { return &source; }
    void keepBrushTone() override { ++kept; }
    ActiveTexture source;
    std::int32_t mode = 0;
    int kept = 0;
};

// Each pixel's ink: 0 for the preview's background, 255 for black.
std::vector<int> inkOf(const DibDC32 &image) {
    // Values run row by row, so one index means the same pixel in two images of equal size. Ink is
    // counted down from 0xF8: a background pixel of that value gives 0, a black one 248.
    std::vector<int> ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ink.push_back(0xF8 - static_cast<int>(*image.pixel32(x, y) & 0xFF));
    return ink;
}

// The preview's dab meets the tone like a stroke's: "outline" (1) thins only where the tip is
// not solid, "whole" (2) multiplies the tip by the tone everywhere; off, it is the plain dab.
TEST_F(BrushWindowsTest, ThePreviewCombinesThePenToneInTheFramesScope) {
    FakeTone tone;
    tone.setToneOn(false);
    EXPECT_FALSE(pen.refreshPreview()) << "no sampler before the window is linked to the tone";
    pen.setLinks(&mtd, &tone);
    pen.show();
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 2000));
    ASSERT_TRUE(pen.refreshPreview());
    // An exact count: linking, showing and setting the radius do not add to it, only the one
    // explicit refresh does.
    EXPECT_EQ(tone.kept, 1) << "a refresh lets the brush keep the selected tone";
    const std::vector<int> plain = inkOf(pen.previewImage());
    DibDC32 same;
    engineDab(pen.editedTip(), pen.previewImage(), same);
    EXPECT_EQ(plain, inkOf(same)) << "a tone that is off leaves the engine's dab";

    tone.setToneOn(true);
    struct Case {
        std::int32_t scope;
        bool solidKept;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.scope);
        // Puts the frame in the other scope first, 2 for scope 1 and 1 for scope 2. setToneCombine
        // then makes a real change and returns true; asked for the scope already in force it
        // returns false, as checked after the loop.
        tone.mode = 3 - c.scope;
        ASSERT_TRUE(pen.setToneCombine(c.scope));
        tone.mode = c.scope;
        EXPECT_EQ(pen.previewStamp().combineIndex, c.scope);
        ASSERT_TRUE(pen.refreshPreview());
        const std::vector<int> toned = inkOf(pen.previewImage());
        int solid = 0, solidThinned = 0, thinned = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // One step of tolerance allows for rounding, here and in the two counts below.
            ASSERT_LE(toned[i], plain[i] + 1) << "the tone never adds ink, at " << i;
            thinned += toned[i] + 1 < plain[i] ? 1 : 0;
            // Full ink is 0xF8, so 0xF0 and above takes in the solid inside of the dab and leaves
            // out its soft edge.
            if (plain[i] >= 0xF0) {
                ++solid;
                solidThinned += toned[i] + 1 < plain[i] ? 1 : 0;
            }
        }
        // Without any solid pixels, the check that none of them was thinned would pass while
        // testing nothing.
        ASSERT_GT(solid, 0);
        EXPECT_GT(thinned, 0);
        if (c.solidKept)
            EXPECT_EQ(solidThinned, 0);
        else
            EXPECT_GT(solidThinned, solid / 10);
    }
    // The frame's own scope again changes nothing.
    EXPECT_FALSE(pen.setToneCombine(2));
    EXPECT_EQ(pen.previewStamp().combineIndex, 2);
}

TEST_F(BrushWindowsTest, AFaultInThePreviewIsReportedAndAnImageTipStartsAgainAtFullSize) {
    RecordingMessageSink sink;
    // In place before the fault is raised, so the warning lands in the local sink, where the test
    // can read it.
    ThreadSinkScope scope{sink};
    PenShapeObj tip(nullptr);
    Dib32 img;
    ASSERT_TRUE(img.create(32, 32, true));
    img.fillAll(0xFF202020);
    ASSERT_TRUE(tip.setImageFromDib32(img));
    ASSERT_TRUE(tip.setZoom(250));
    ASSERT_TRUE(pen.setShape(tip));
    ASSERT_EQ(pen.editedTip().zoom, 250);
    // The exception comes from inside the preview's drawing. The window has to catch it and report
    // it, since redrawPreview below returns normally.
    pen.viewZoom = []() -> std::int32_t { throw std::runtime_error("view gone"); };
    pen.show();
    pen.redrawPreview();
    // The fault puts the image tip's zoom back from 250 to 100.
    EXPECT_EQ(pen.editedTip().zoom, 100);
    const std::vector<std::string> warnings = sink.texts(RecordingMessageSink::Kind::Warning);
    ASSERT_FALSE(warnings.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test and the text
    // after the prefix is free to vary.
    EXPECT_EQ(warnings.front().rfind("PenWnd::renderPreview: unexpected exception!", 0), 0u);
    // A generated tip keeps its radius through a fault.
    ASSERT_TRUE(pen.setShape(mtd.ends().current().tip));
    const std::int32_t radius = pen.editedTip().params.shape.radius;
    // viewZoom still throws here, so this redraw meets the same fault with a tip that has a radius
    // and no image.
    pen.redrawPreview();
    EXPECT_EQ(pen.editedTip().params.shape.radius, radius);
}

} // namespace
} // namespace morvane
