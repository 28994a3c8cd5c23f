// The options sheet: which pages apply, Apply then Cancel, a refusing page brought to the
// front, and what each page stores from its controls.
#include "gui/base/guiTestApp.h"
#include "gui/base/mnemonicLabels.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/options/optPageCol_p.h"
#include "gui/dialogs/options/optPageStd_p.h"
#include "gui/dialogs/options/optPageTablet_p.h"
#include "gui/dialogs/options/optionSheet.h"
#include "gui/platform/wintabTablet.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/uiframe/numEdit.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

class OptionSheetTest : public ::testing::Test {
protected:
    // The last page is static and outlives each sheet. Without the reset, the page one test ended
    // on would decide which page the next test opens on, and so which page counts as visited.
    OptionSheetTest() { OptionSheet::lastPage = 0; }
    // The picker is shared by the whole program, so a replacement put in by a test must not
    // outlast it.
    ~OptionSheetTest() override { GridOptDlg::colorPicker() = savedPicker_; }

    // Brings the page to the front before searching, which also makes it a visited page that will
    // apply on OK. The search stays inside that page because numbers repeat between pages: 1034 is
    // the undo count on page 0 and another control on page 3. A missing control only records a
    // failure and returns null, so the caller would still go on to use it.
    template <typename T> static T *control(OptionSheet &sheet, int page, int id) {
        sheet.tabs().setCurrentIndex(page);
        T *found = sheet.page(page).findChild<T *>(QString::number(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // Replaces the text without leaving the field, so a number out of range stays as typed until
    // the sheet applies it.
    static void typeNumber(OptionSheet &sheet, int page, int id, const char *text) {
        control<NumEdit>(sheet, page, id)->setText(QString::fromUtf8(text));
    }
    static void setPath(OptionSheet &sheet, int page, int id, const std::string &text) {
        control<QLineEdit>(sheet, page, id)->setText(QString::fromStdString(text));
    }

    // The application comes first among the members, because Qt needs it before any widget is
    // made. ext is built from profile and so has to follow it.
    QApplication &app_ = guiTestApp();
    AppProfile profile;
    ExtProfile ext{profile};
    RecordingMessageSink::Installed sink;
    // Initialised before the test body runs, so it holds the picker that was there before any
    // replacement.
    GridOptDlg::ColorPicker savedPicker_ = GridOptDlg::colorPicker();
};

// Walks one page through change, Apply, a second change and Cancel, watching the Apply button and
// the stored settings at each stage.
TEST_F(OptionSheetTest, OnlyOpenedPagesApplyAndApplyThenCancelKeepsWhatWasApplied) {
    OptionSheet sheet(profile, ext, nullptr);
    EXPECT_EQ(sheet.tabs().count(), 6);
    EXPECT_EQ(sheet.windowTitle(), "環境設定");
    EXPECT_FALSE(sheet.applyButton().isEnabled());
    control<QCheckBox>(sheet, OptionSheet::kStd, 1035)->click(); // auto scroll on
    EXPECT_TRUE(sheet.applyButton().isEnabled());
    sheet.applyButton().click();
    EXPECT_TRUE(profile.useAutoScroll);
    EXPECT_TRUE(sheet.page(OptionSheet::kStd).applied());
    // Nothing is left to apply, so the button is disabled again until the next change.
    EXPECT_FALSE(sheet.applyButton().isEnabled());
    // A change after the apply is dropped by Cancel; the applied one stays.
    control<QCheckBox>(sheet, OptionSheet::kStd, 1129)->click();
    sheet.reject();
    EXPECT_TRUE(profile.useAutoScroll);
    EXPECT_FALSE(profile.saveUndoClean);
    // control() opened the general page alone, so the other pages must be neither applied nor
    // visited.
    for (int p : {OptionSheet::kFile, OptionSheet::kPen, OptionSheet::kCol, OptionSheet::kTablet})
        EXPECT_FALSE(sheet.page(p).applied()) << p;
    EXPECT_FALSE(sheet.page(OptionSheet::kTool).visited());
}

TEST_F(OptionSheetTest, EveryLabelKeyReachesItsControl) {
    OptionSheet sheet(profile, ext, nullptr);
    // A label's mnemonic moves the focus only through its buddy, so a label listed here would have
    // a key that leads nowhere.
    for (int p = 0; p < sheet.tabs().count(); ++p)
        EXPECT_EQ(labelsWithoutBuddy(sheet.page(p)), QStringList()) << p;
}

TEST_F(OptionSheetTest, AnUnopenedPageStoresNothingEvenWhenItsSettingIsOutOfRange) {
    profile.undoCount = 900;
    // 99 lies beyond the 32 that the tool page clamps this setting to. If the unopened page
    // applied its controls, the value would come back changed.
    profile.toolIgnoreDrag = 99;
    OptionSheet sheet(profile, ext, nullptr);
    // No control was touched: a page that was merely shown applies as well, which is why 900
    // becomes 500.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The general page was shown (it is the first) and brings the count into range.
    EXPECT_EQ(profile.undoCount, 500);
    EXPECT_EQ(profile.toolIgnoreDrag, 99);
}

TEST_F(OptionSheetTest, TheSheetOpensOnThePageInFrontWhenItLastClosed) {
    {
        // The inner scope destroys the first sheet before the second is built, so only the
        // remembered page can link them. Cancel must remember it too.
        OptionSheet sheet(profile, ext, nullptr);
        sheet.tabs().setCurrentIndex(OptionSheet::kPen);
        sheet.reject();
    }
    OptionSheet again(profile, ext, nullptr);
    EXPECT_EQ(again.tabs().currentIndex(), OptionSheet::kPen);
    EXPECT_TRUE(again.page(OptionSheet::kPen).visited());
    // The sheet must not pass through the first page while opening, or that page would count as
    // visited and apply on OK.
    EXPECT_FALSE(again.page(OptionSheet::kStd).visited());
}

// Checks the refusal first, then corrects both numbers on the same sheet and accepts again.
TEST_F(OptionSheetTest, ARefusingPageComesToTheFrontAndKeepsTheSheetOpen) {
    OptionSheet sheet(profile, ext, nullptr);
    typeNumber(sheet, OptionSheet::kTablet, 1156, "900"); // counts as 768
    // Against the clamped 768 the gap is 800 - 768 = 32, short of the required 128. The warning
    // also quotes 768, not the 900 typed.
    typeNumber(sheet, OptionSheet::kTablet, 1157, "800");
    // Another page is put in front, so that the tablet page coming forward can be seen.
    sheet.tabs().setCurrentIndex(OptionSheet::kStd);
    sheet.accept();
    // A dialog's result is Rejected from the start and changes only when it closes with another,
    // so this value shows that accept() did not go through.
    EXPECT_EQ(sheet.result(), QDialog::Rejected) << "still open";
    EXPECT_EQ(sheet.tabs().currentIndex(), OptionSheet::kTablet);
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).back(),
              "最小値(768) は 最大値(800) よりも 128 以上小さくなくてはいけません！");
    // The refusing page has stored neither of its numbers; both settings still have their
    // defaults.
    EXPECT_EQ(ext.tabletPrsMapMin, 0);
    EXPECT_EQ(ext.tabletPrsMapMax, 1024);
    typeNumber(sheet, OptionSheet::kTablet, 1156, "700");
    // 828 - 700 = 128, exactly the smallest gap that is accepted.
    typeNumber(sheet, OptionSheet::kTablet, 1157, "828");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(ext.tabletPrsMapMin, 700);
    EXPECT_EQ(ext.tabletPrsMapMax, 828);
}

// One control changed on one page, and the setting it stores.
struct Change {
    const char *name;
    // act must go through the controls, so that the page is opened and notices the change; stored
    // is asked only after the sheet has been accepted.
    std::function<void(OptionSheet &)> act;
    std::function<bool(const AppProfile &, const ExtProfile &)> stored;
};

// Out-of-range rows expect the limit: 40 becomes 32, 2500 becomes 2000 and -25 becomes -20. Check
// box rows click once and so expect the opposite of the default.
TEST_F(OptionSheetTest, EachPageStoresItsControlsWithTheirClamps) {
    TempDir folder;
    const std::vector<Change> changes = {
        {"undo count", [](OptionSheet &s) { typeNumber(s, 0, 1034, "12"); },
         [](const AppProfile &p, const ExtProfile &) { return p.undoCount == 12; }},
        {"area average method",
         [](OptionSheet &s) {
             // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
             // user, so the rows with a combo box emit it themselves. The index need not be the
             // stored value: here row 0 stores 1.
             auto *c = control<QComboBox>(s, 0, 1085);
             c->setCurrentIndex(0);
             emit c->activated(0);
         },
         [](const AppProfile &p, const ExtProfile &) { return p.typeAntiAliasHQ == 1; }},
        {"backup generations",
         [](OptionSheet &s) {
             auto *c = control<QComboBox>(s, 1, 1037);
             c->setCurrentIndex(7);
             emit c->activated(7);
         },
         [](const AppProfile &p, const ExtProfile &) { return p.historyCount == 7; }},
        {"automatic association", [](OptionSheet &s) { control<QCheckBox>(s, 1, 1191)->click(); },
         [](const AppProfile &, const ExtProfile &e) { return e.regShellFileType == 1; }},
        {"ignore interval typed beyond its range",
         [](OptionSheet &s) { typeNumber(s, 2, 1086, "40"); },
         [](const AppProfile &p, const ExtProfile &) { return p.toolIgnoreDrag == 32; }},
        {"shift+paint tool",
         [](OptionSheet &s) {
             // Row 6 stores 16, so the setting holds the tool's own number and not its position in
             // the list.
             auto *c = control<QComboBox>(s, 2, 1055);
             c->setCurrentIndex(6);
             emit c->activated(6);
         },
         [](const AppProfile &p, const ExtProfile &) { return p.toolIDLBtnShiftPaint == 16; }},
        {"ctrl-drag layer move", [](OptionSheet &s) { control<QCheckBox>(s, 2, 1151)->click(); },
         [](const AppProfile &p, const ExtProfile &) { return p.toolPaintCtrlMove == 0; }},
        {"cursor size maximum", [](OptionSheet &s) { typeNumber(s, 3, 1160, "2500"); },
         [](const AppProfile &p, const ExtProfile &) { return p.brushGhostCsrOnlyMax == 2000; }},
        {"ghost type",
         [](OptionSheet &s) {
             auto *c = control<QComboBox>(s, 3, 1152);
             c->setCurrentIndex(3);
             emit c->activated(3);
         },
         [](const AppProfile &p, const ExtProfile &) { return p.brushGhostType == 3; }},
        {"start-up pattern set", [&folder](OptionSheet &s) { setPath(s, 4, 1065, folder.path()); },
         [&folder](const AppProfile &p, const ExtProfile &) { return p.patFile == folder.path(); }},
        {"ask before overwrite", [](OptionSheet &s) { control<QCheckBox>(s, 4, 1164)->click(); },
         [](const AppProfile &p, const ExtProfile &) { return !p.checkOvwtPack; }},
        {"mouse offset", [](OptionSheet &s) { typeNumber(s, 5, 1062, "-25"); },
         [](const AppProfile &, const ExtProfile &e) { return e.mouseAdjustRevX == -20; }},
    };
    // Each row gets fresh profiles, so it starts from the defaults and cannot pass on a value left
    // by an earlier row.
    for (const Change &c : changes) {
        AppProfile p;
        ExtProfile e{p};
        OptionSheet sheet(p, e, nullptr);
        c.act(sheet);
        // Checked before accept(): every kind of control has to report its change to the sheet.
        EXPECT_TRUE(sheet.applyButton().isEnabled()) << c.name;
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << c.name;
        EXPECT_TRUE(c.stored(p, e)) << c.name;
    }
}

// A number typed beyond a field's range is stored clamped; once the field is left (Tab, Enter)
// it shows the number that will be stored, not the one typed.
TEST_F(OptionSheetTest, ALeftFieldShowsTheClampedNumberItStores) {
    // The rows cover upper limits (40 to 32, 900 to 768, 21 to 20), lower ones (99 to 128, -21 to
    // -20) and a number in range, which must stay as it is.
    const struct {
        int page, id;
        const char *typed, *shown;
    } cases[] = {
        {2, 1086, "40", "32"},   {5, 1156, "900", "768"}, {5, 1157, "99", "128"},
        {5, 1062, "-21", "-20"}, {5, 1056, "21", "20"},   {0, 1034, "12", "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        OptionSheet sheet(profile, ext, nullptr);
        auto *field = control<NumEdit>(sheet, c.page, c.id);
        field->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << "clamped while typing";
        // setText does not emit this signal, so the test sends it in place of Tab or Enter.
        emit field->editingFinished();
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
    }
}

// The pen page gathers the brush cursor's controls and the brush ghost's under their group
// titles, in that order below the start-up sets; the sets stay outside any group.
TEST_F(OptionSheetTest, ThePenPageGroupsTheCursorAndTheGhostControls) {
    OptionSheet sheet(profile, ext, nullptr);
    sheet.show();
    control<QWidget>(sheet, 3, 1150);
    // Lets the pending layout work finish; the positions compared below mean nothing before that.
    QCoreApplication::processEvents();
    const OptionPage &page = sheet.page(3);
    struct Group {
        const char *title; // null: none
        std::vector<int> ids;
    };
    const Group groups[] = {
        {nullptr, {1040, 1038, 1034, 1039, 1150}},
        {"ブラシカーソル設定", {1035, 1041, 1153, 1160}},
        {"ブラシゴースト設定", {1152, 1154, 1155, 1163}},
    };
    // Below any valid position, so a first group at the very top, at 0, still passes.
    int lastTop = -1;
    for (const Group &g : groups) {
        SCOPED_TRACE(g.title ? g.title : "no group");
        QGroupBox *box = nullptr;
        for (int id : g.ids) {
            auto *w = page.findChild<QWidget *>(QString::number(id));
            ASSERT_NE(w, nullptr) << id;
            QGroupBox *holder = nullptr;
            // Climbs from the control to the nearest group box around it, and leaves holder null
            // when there is none up to the window.
            for (QWidget *up = w->parentWidget(); up != nullptr && holder == nullptr;
                 up = up->parentWidget())
                holder = qobject_cast<QGroupBox *>(up);
            if (g.title == nullptr) {
                EXPECT_EQ(holder, nullptr) << id;
                continue;
            }
            ASSERT_NE(holder, nullptr) << id;
            EXPECT_EQ(holder->title(), QString::fromUtf8(g.title)) << id;
            box = holder;
        }
        // A group stands where its box does, the rest where its last control does.
        const QWidget *marker = box != nullptr
                                    ? static_cast<QWidget *>(box)
                                    : page.findChild<QWidget *>(QString::number(g.ids.back()));
        // Measured in the page's coordinates, because a control's own y() counts from its parent,
        // and the parents differ between grouped and ungrouped controls.
        const int top = marker->mapTo(&page, QPoint(0, 0)).y();
        EXPECT_GT(top, lastTop);
        lastTop = top;
    }
}

TEST_F(OptionSheetTest, TheGeneralPageKeepsTheFinerDisplayMarkWhileGreyed) {
    OptionSheet sheet(profile, ext, nullptr);
    auto *antiAlias = control<QCheckBox>(sheet, 0, 1036);
    auto *finer = control<QCheckBox>(sheet, 0, 1047);
    // Both marks must be on at the start, otherwise the click below would switch smoothing on
    // instead of off.
    ASSERT_TRUE(antiAlias->isChecked());
    ASSERT_TRUE(finer->isChecked());
    antiAlias->click();
    EXPECT_FALSE(finer->isEnabled());
    EXPECT_TRUE(finer->isChecked());
    sheet.accept();
    EXPECT_FALSE(profile.useAntiAlias);
    // A disabled box keeps its check mark, and the page stores that mark whether the box is
    // enabled or not.
    EXPECT_TRUE(profile.useAntiAliasHQ);
}

TEST_F(OptionSheetTest, ChosenColoursAreStoredAndTheCustomColoursKeptEvenOnCancel) {
    // Stands in for the colour dialog: it writes one custom colour and the chosen colour through
    // its arguments, and returns true for a choice made.
    GridOptDlg::colorPicker() = [](QWidget *, std::uint32_t &c,
                                   std::array<std::uint32_t, 16> *custom) {
        (*custom)[0] = 0x123456;
        c = 0x0000FF;
        return true;
    };
    {
        OptionSheet sheet(profile, ext, nullptr);
        static_cast<OptPageStd &>(sheet.page(0)).pickColour();
        sheet.reject();
    }
    // Cancel drops the chosen colour, so the background keeps its default, while the custom colour
    // written by the same picker call has reached the profile.
    EXPECT_EQ(profile.docBgCol, 0x606060u);
    EXPECT_EQ(profile.customColors[0], 0x123456u);

    OptionSheet sheet(profile, ext, nullptr);
    sheet.tabs().setCurrentIndex(OptionSheet::kCol);
    auto &col = static_cast<OptPageCol &>(sheet.page(OptionSheet::kCol));
    auto *sets = col.findChild<QComboBox *>(QStringLiteral("1121"));
    // Set 2 is chosen before the colour is picked. The colour must land in entry 2 alone, which
    // the untouched entry 0 confirms.
    sets->setCurrentIndex(2);
    emit sets->activated(2);
    col.pickColour(true);
    sheet.accept();
    EXPECT_EQ(profile.colBgDefault[2], 0x0000FFu);
    EXPECT_EQ(profile.colBgDefault[0], 0xFFFFFFu);
}

TEST_F(OptionSheetTest, PathsAreCheckedBeforeTheyApply) {
    TempDir folder;
    OptionSheet sheet(profile, ext, nullptr);
    // A backup folder that does not exist is refused only while one is used.
    control<QCheckBox>(sheet, OptionSheet::kFile, 1195)->click();
    // The folder itself exists but nothing named "missing" is made in it, so the path cannot be
    // found.
    setPath(sheet, OptionSheet::kFile, 1194, folder.file("missing"));
    sheet.tabs().setCurrentIndex(OptionSheet::kStd);
    sheet.accept();
    EXPECT_EQ(sheet.tabs().currentIndex(), OptionSheet::kFile);
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).back(),
              "ファイルが見つかりません！\n");
    // The second click turns the backup folder off again. The same path no longer holds the sheet
    // open, and it does not reach the profile either.
    control<QCheckBox>(sheet, OptionSheet::kFile, 1195)->click();
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(profile.backupPath, "");
}

TEST_F(OptionSheetTest, SeparateToneSetsMustBeTwoFiles) {
    // Set before the sheet is built, so that its pages start out with separate tone files.
    ext.eachToneFile = true;
    OptionSheet sheet(profile, ext, nullptr);
    sheet.tabs().setCurrentIndex(OptionSheet::kCol);
    // An unrelated change on the same page. It must still be unstored at the end, which shows that
    // the page checks its paths before it writes any setting.
    control<QCheckBox>(sheet, OptionSheet::kCol, 1164)->click();
    sheet.tabs().setCurrentIndex(OptionSheet::kStd);
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Rejected) << "two empty tone paths are one file";
    EXPECT_EQ(sheet.tabs().currentIndex(), OptionSheet::kCol);
    EXPECT_TRUE(profile.checkOvwtPack);
}

// Sets the tablet's fields by hand, so the texts can be tested without a device.
TEST_F(OptionSheetTest, TheTabletPageTellsWhetherTheTabletIsInUse) {
    WintabTablet tablet(0);
    // The device's maximum is Qt's full pressure with a pressure axis, the default without.
    const std::vector<std::tuple<bool, bool, const char *>> cases = {
        {false, true, "[タブレット無効]"},
        {true, true, "[最大筆圧 65536 を 1024 に換算して表示]"},
        {true, false, "[最大筆圧 1024 を 1024 に換算して表示]"},
    };
    for (const auto &[open, axis, text] : cases) {
        tablet.contextOpen = open;
        tablet.pressureAxis = axis;
        // A new page for each row, built without a sheet, so its text comes from the tablet's
        // state in that row.
        OptPageTablet page(profile, ext, &tablet);
        EXPECT_EQ(page.statusText().toStdString(), text);
    }
    tablet.contextOpen = true;
    tablet.pressureAxis = true;
    tablet.inProximity = tablet.packetValid = true;
    // Shown on the scale of 1024: 16000 * 1024 / 65536 = 250.
    tablet.pressure = 16000;
    EXPECT_EQ(TabletCtrl(&tablet).stateText(), "Pressure=250");
    // With the pen out of reach the control shows its invitation to draw in place of the last
    // pressure. Without any tablet object it says that it is disabled.
    tablet.inProximity = false;
    EXPECT_EQ(TabletCtrl(&tablet).stateText(), "ここに描画");
    EXPECT_EQ(TabletCtrl(nullptr).stateText(), "Disabled.");
}

// A tablet object is always there, whether or not a pen is attached: without a pen the desktop
// knows of, its context does not open and the page says the tablet is not in use.
TEST_F(OptionSheetTest, WithoutAPenTheTabletPageShowsTheTabletDisabled) {
    WintabTablet tablet(0);
    // The rest depends on there being no pen, so the test stops here if one is known.
    ASSERT_FALSE(penDeviceKnown()) << "the offscreen display has no pen";
    EXPECT_FALSE(tablet.open());
    OptionSheet sheet(profile, ext, &tablet);
    EXPECT_EQ(control<QLabel>(sheet, OptionSheet::kTablet, 1159)->text(),
              QStringLiteral("[タブレット無効]"));
    // The tablet is passed in and not null, yet the text is the one for no tablet at all: a
    // context that is not open counts the same.
    EXPECT_EQ(control<TabletCtrl>(sheet, OptionSheet::kTablet, 1158)->stateText(), "Disabled.");
}

} // namespace
} // namespace morvane
