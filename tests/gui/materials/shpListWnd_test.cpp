/*
 * Runs a pen tip list window against a real pen window and checks what each ends up holding. The
 * fixture ties the two together with callbacks: the list reads the pen's tip, hands it a new one,
 * or asks for the brush tool, which is only counted. Tests change the set by selecting, list
 * actions, loading and saving, then read back the tips, the current index and the changed flag.
 * Message boxes land in a recording sink, and a modal dialog needs its handler registered before
 * the call that opens it. The later tests draw cells into memory images and compare pixels and
 * cached icons.
 */
#include "gui/dialogs/textInputDlg.h"
#include "gui/materials/shpListWnd.h"
#include "gui/materials/tipIconKey_p.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/uiListPart.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Members are destroyed in reverse order, so the list window goes before the pen, profile and
// frame it was given. Keep it declared after them, and keep the application first, since widgets
// need one.
class ShpListWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // half-built pen or list.
        ASSERT_TRUE(pen.create(&frame, nullptr, toolRecord(7, "ペン先")));
        wnd = std::make_unique<ShpListWnd>(profile, 1000);
        // The callbacks are set before createWindow, so whatever the window does through them
        // while it is being created already reaches the pen.
        wnd->links.tip = [this]() -> const PenShapeObj * { return &pen.editedTip(); };
        wnd->links.takeTip = [this](const PenShapeObj &tip) { return pen.setShape(tip); };
        wnd->links.useBrushTool = [this] { ++brushToolCalls; };
        ASSERT_TRUE(wnd->createWindow(&frame, nullptr, toolRecord(8, "ペン先集")));
    }
    // Copies the names in list order, so that one comparison checks content, order and count
    // together.
    std::vector<std::string> names() {
        std::vector<std::string> v;
        for (std::int32_t i = 0; i < wnd->set().count(); ++i)
            v.push_back(wnd->set().at(i)->name);
        return v;
    }

    QApplication &app_ = guiTestApp();
    RecordingMessageSink::Installed sink;
    TempDir dir;
    FakeToolFrame frame;
    AppProfile profile;
    PenWnd pen;
    std::unique_ptr<ShpListWnd> wnd;
    int brushToolCalls = 0;
};

TEST_F(ShpListWndTest, WithoutAStartUpSetTheBuiltInTipsAreUsed) {
    // Later tests rely on these seven tips: index 6 is the last one, and an index of 7 means the
    // end of the list.
    EXPECT_EQ(names(), (std::vector<std::string>{"細線", "ブラシ1", "ブラシ2", "ブラシ3", "ブラシ4",
                                                 "楕円", "長楕円"}));
    EXPECT_EQ(wnd->currentIndex(), 0);
    EXPECT_FALSE(wnd->isChanged());
}

TEST_F(ShpListWndTest, SelectingGivesTheTipToThePenAndStoringKeepsTheName) {
    ASSERT_TRUE(wnd->selectShape(5, false));
    EXPECT_TRUE(pen.editedTip().equals(*wnd->set().at(5)));
    EXPECT_EQ(wnd->selectedIndex(), 5);
    EXPECT_EQ(brushToolCalls, 1);
    // This changes only the pen's own tip. The set sees the new radius when the tip is stored at
    // index 2 below.
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 4321));
    ASSERT_TRUE(wnd->onListAction(2, 2, 0)); // Shift+click stores the pen's tip
    EXPECT_EQ(wnd->set().at(2)->name, "ブラシ2");
    EXPECT_EQ(wnd->set().at(2)->params.shape.radius, 4321);
    EXPECT_TRUE(wnd->isChanged());
    // Storing also moves the current index, here from 5 to 2.
    EXPECT_EQ(wnd->currentIndex(), 2);
}

TEST_F(ShpListWndTest, RenamingNamesThePensTipEvenWhenItWasEdited) {
    ASSERT_TRUE(wnd->selectShape(2, false));
    ASSERT_TRUE(pen.setShapeParam(PenWnd::kRadius, 4321));
    // The refresh compares the pen's tip with the set again. The changed radius leaves no equal
    // tip, hence the -1 below.
    wnd->refresh(true);
    ASSERT_EQ(wnd->selectedIndex(), -1); // the edited pen's tip matches no tip of the set
    // The handler has to be waiting before renameShape runs, because that call does not return
    // until the dialog is closed.
    whenModalShows<TextInputDlg>([](TextInputDlg *dlg) {
        dlg->edit()->setText(QStringLiteral("太線"));
        dlg->accept();
    });
    ASSERT_TRUE(wnd->renameShape(2));
    EXPECT_EQ(wnd->set().at(2)->name, "太線");
    EXPECT_EQ(pen.editedTip().name, "太線");
    // The edited radius is still there, so renaming gave the pen a new name without loading tip 2
    // over the edit.
    EXPECT_EQ(pen.editedTip().params.shape.radius, 4321);
    // An index equal to the count appends. The new tip is taken from the pen, so it carries the
    // name just given.
    ASSERT_TRUE(wnd->insertShape(wnd->set().count()));
    EXPECT_EQ(names().back(), "太線");
}

TEST_F(ShpListWndTest, EditsMoveTheCurrentTip) {
    // Action 4 duplicates, 5 deletes and 6 moves; only the move uses the second number. That
    // number is a gap counted before the tip is taken out: moving 0 to gap 7 of seven tips lands
    // at index 6, while gap 1 is where tip 0 already ends, so nothing is done and the action
    // returns false.
    struct Case {
        const char *what;
        int action, index, second;
        bool done;
        std::int32_t current;
        std::string at0, at1;
    } cases[] = {
        {"duplicate", 4, 0, 0, true, 1, "細線", "細線"},
        {"move onto the place after itself", 6, 0, 1, false, 0, "細線", "ブラシ1"},
        {"move to the end", 6, 0, 7, true, 6, "ブラシ1", "ブラシ2"},
        {"delete", 5, 0, 0, true, 0, "ブラシ1", "ブラシ2"},
        {"delete outside", 5, 9, 0, false, 0, "細線", "ブラシ1"},
    };
    for (const auto &c : cases) {
        wnd->loadSet(dir.file("none.pns"), false); // back to the built-in tips
        sink.clear();
        // Loading can leave the current index where it was, so each case puts it back to 0 itself.
        wnd->selectShape(0, false);
        EXPECT_EQ(wnd->onListAction(c.action, c.index, c.second), c.done) << c.what;
        EXPECT_EQ(wnd->currentIndex(), c.current) << c.what;
        EXPECT_EQ(wnd->set().at(0)->name, c.at0) << c.what;
        EXPECT_EQ(wnd->set().at(1)->name, c.at1) << c.what;
    }
}

TEST_F(ShpListWndTest, SetsRoundTripAndAppend) {
    const std::string path = dir.file("mine.pns");
    ASSERT_TRUE(wnd->writeSet(path));
    EXPECT_FALSE(wnd->isChanged());
    // Leaves six tips, so the count of seven after the load shows that the file's tips replaced
    // the list.
    wnd->deleteShape(0);
    ASSERT_TRUE(wnd->loadSet(path, false));
    EXPECT_EQ(wnd->set().count(), 7);
    EXPECT_EQ(wnd->setPath(), path);
    EXPECT_FALSE(wnd->isChanged());
    ASSERT_FALSE(wnd->recent().entries().empty());
    EXPECT_EQ(wnd->recent().entries().front(), path);
    // A recent set opened with Shift is added.
    wnd->shiftHeld = [] { return true; };
    // The newest recent entry is the file just loaded, so its seven tips join the seven in the
    // list. The result no longer matches a file, so it counts as changed.
    EXPECT_TRUE(wnd->runCommand(ShpListWnd::kRecentFirst));
    EXPECT_EQ(wnd->set().count(), 14);
    EXPECT_TRUE(wnd->isChanged());
}

TEST_F(ShpListWndTest, OpeningASetShorterThanTheCurrentIndexLeavesThePenAlone) {
    const std::string path = dir.file("two.pns");
    // Five of the seven tips go, always from the front, which leaves a file with two.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(wnd->deleteShape(0));
    ASSERT_TRUE(wnd->writeSet(path));
    wnd->loadSet(dir.file("none.pns"), false); // back to the built-in tips
    ASSERT_TRUE(wnd->selectShape(6, false));
    const PenShapeObj *last = wnd->set().at(6);
    ASSERT_NE(last, nullptr);
    // The pointer leads into the set that the next load replaces, so the comparison afterwards
    // needs a copy.
    PenShapeObj before;
    ASSERT_TRUE(before.assign(*last));
    const int calls = brushToolCalls;

    ASSERT_TRUE(wnd->loadSet(path, false));
    EXPECT_EQ(wnd->set().count(), 2);
    // The index is kept although the set now ends at 1. Code that uses the current index must
    // therefore check it against the count.
    EXPECT_EQ(wnd->currentIndex(), 6);
    EXPECT_TRUE(pen.editedTip().equals(before));
    EXPECT_EQ(brushToolCalls, calls);
}

TEST_F(ShpListWndTest, AFailedSaveKeepsTheOldFileAndTheChangedFlag) {
    const std::string path = dir.file("keep.pns");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    wnd->deleteShape(0);
    // The path uses an ordinary file as a directory, so the save fails without depending on access
    // rights.
    EXPECT_FALSE(wnd->writeSet(path + "/through-a-file.pns"));
    EXPECT_TRUE(wnd->isChanged());
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning).find("ペン先集の保存に失敗しました"),
              std::string::npos);
    EXPECT_EQ(readFileBytes(path), "old");
}

TEST_F(ShpListWndTest, AnUnreadableRecentSetLeavesTheList) {
    const std::string path = dir.file("gone.pns");
    ASSERT_TRUE(wnd->writeSet(path));
    wnd->recent().add(path);
    // The entry stays in the recent list while its file is gone, which is the state openRecent has
    // to deal with.
    std::remove(path.c_str());
    wnd->shiftHeld = [] { return false; };
    // With Shift reported as up the set would replace the list. The failed load returns false,
    // drops the entry and falls back to the built-in tips.
    EXPECT_FALSE(wnd->openRecent(0, false));
    for (const auto &e : wnd->recent().entries())
        EXPECT_NE(e, path);
    EXPECT_EQ(wnd->set().count(), 7); // refilled from the built-in tips
}

TEST_F(ShpListWndTest, CloseAsksOnlyWhenChanged) {
    EXPECT_TRUE(wnd->queryClose());
    EXPECT_TRUE(sink.entries().empty());
    wnd->deleteShape(0);
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(wnd->queryClose());
    // No allows closing but does not clear the changed flag, so the next call asks again.
    sink.queueAnswer(BoxResult::No);
    EXPECT_TRUE(wnd->queryClose());
    // Yes with the save dialog cancelled keeps the program open.
    sink.queueAnswer(BoxResult::Yes);
    // Any dialog matches QDialog, so this rejects whichever save dialog opens. Nothing gets
    // written and the set stays changed.
    whenModalShows<QDialog>([](QDialog *dlg) { dlg->reject(); });
    EXPECT_FALSE(wnd->queryClose());
    EXPECT_TRUE(wnd->isChanged());
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST_F(ShpListWndTest, DroppingImageIconsKeepsTheGeneratedTipsIcons) {
    Dib32 img;
    ASSERT_TRUE(img.create(48, 48, true));
    img.fillAll(0xFF101010);
    PenShapeObj imageTip(nullptr);
    ASSERT_TRUE(imageTip.setImageFromDib32(img));
    ASSERT_TRUE(pen.setShape(imageTip));
    ASSERT_TRUE(wnd->onListAction(2, wnd->set().count(), 0)); // Shift+click appends the tip
    // This is 7, which is also the number of generated tips in front of the image tip; the count
    // returned by dropImageIcons is compared with it.
    const std::int32_t last = wnd->set().count() - 1;
    ASSERT_TRUE(wnd->set().at(last)->hasImage());
    DibDC32 cache;
    ASSERT_TRUE(cache.create(40, 40, true));
    for (const std::int32_t n : {0, last})
        ASSERT_TRUE(wnd->drawCell(n, cache, Box{0, 0, 32, 32}));
    // Without this check the test could pass on an icon that was never made.
    ASSERT_TRUE(wnd->set().at(last)->iconImage.isValid());
    EXPECT_EQ(wnd->dropImageIcons(), last); // every generated tip kept its icon
    EXPECT_FALSE(wnd->set().at(last)->iconImage.isValid());
    EXPECT_TRUE(wnd->set().at(0)->iconImage.isValid());
}

// Reads through pixel32 row by row, so two images compare by their visible pixels and not by
// memory layout. The height must be positive; a negative one would give an empty list.
std::vector<std::uint32_t> pixelsOf(const DibDC32 &image) {
    std::vector<std::uint32_t> v;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            v.push_back(*image.pixel32(x, y));
    return v;
}

// A redrawn cell comes from the finished cell kept before, which must equal the full drawing
// and never outlive a change of the tip's icon or size label.
TEST_F(ShpListWndTest, KeptCellsEqualAFullDrawingAndFollowTheTip) {
    const Box cell{0, 0, 32, 32};
    DibDC32 fresh, again;
    ASSERT_TRUE(fresh.create(32, 32, true));
    ASSERT_TRUE(again.create(32, 32, true));
    fresh.fillAll(0xFF000000);
    ASSERT_TRUE(wnd->drawCell(5, fresh, cell)); // rendered
    // The fill differs from the first target's, so any pixel the kept cell failed to cover would
    // show up in the comparison.
    again.fillAll(0xFF123456);
    ASSERT_TRUE(wnd->drawCell(5, again, cell)); // from the kept cell
    EXPECT_EQ(pixelsOf(again), pixelsOf(fresh));

    // Another grey icon of the same tip shows at once.
    PenShapeObj &tip = *wnd->set().at(5);
    *tip.iconImage.getPixelPtr(16, 8) = 0x40;
    // The icon holds one grey byte per pixel: 0x40 has to come out as opaque 0xFF404040. The old
    // kept cell would still show the former grey.
    ASSERT_TRUE(wnd->drawCell(5, again, cell));
    EXPECT_EQ(*again.pixel32(16, 8), 0xFF404040u);

    // Another size label too.
    tip.params.shape.radius += 1000;
    ASSERT_TRUE(wnd->drawCell(5, again, cell));
    std::int32_t differ = 0;
    // Only the label's area is compared, with the drawing made before both changes. The altered
    // icon pixel at row 8 lies outside it, so a difference here comes from the label.
    for (std::int32_t y = 23; y < 31; ++y)
        for (std::int32_t x = 2; x < 30; ++x)
            differ += *again.pixel32(x, y) != *fresh.pixel32(x, y);
    EXPECT_GT(differ, 0);
}

// A list cell is 12 pixels taller than its icon; the size label goes in that strip. Whatever
// the target held before, the whole cell comes out the same and opaque.
TEST_F(ShpListWndTest, TheStripUnderTheIconShowsTheBackgroundNotTheTargetsOldPixels) {
    wnd->setIconKind(0);
    const Box cell{0, 0, 24, 36};
    DibDC32 black, clear;
    ASSERT_TRUE(black.create(24, 36, true));
    ASSERT_TRUE(clear.create(24, 36, true));
    black.fillAll(0xFF000000);
    // This target differs from the black one in alpha as well as colour, so blending with old
    // pixels would give two different results.
    clear.fillAll(0x00123456);
    ASSERT_TRUE(wnd->drawCell(5, black, cell));
    ASSERT_TRUE(wnd->drawCell(5, clear, cell));
    EXPECT_EQ(pixelsOf(clear), pixelsOf(black));
    std::int32_t seeThrough = 0;
    for (std::int32_t y = 0; y < 36; ++y)
        for (std::int32_t x = 0; x < 24; ++x)
            seeThrough += (*clear.pixel32(x, y) >> 24) != 0xFF;
    EXPECT_EQ(seeThrough, 0);
    // Below the label's rectangle the strip is the icon's background.
    EXPECT_EQ(*clear.pixel32(12, 24), 0xFFF8F8F8u);
}

// A paint renders the icons of the cells it shows before drawing them: the list's handler
// renders the icons of the cells it is given and no others, at the list's icon size, and a
// paint leaves every tip on screen with its icon, which the next paint does not render again.
TEST_F(ShpListWndTest, APaintRendersTheIconsItShowsBeforeTheCells) {
    wnd->show();
    wnd->resize(240, 400);
    // Delivers the pending show and resize events, so that the parts are laid out and the paint
    // buffer has its size before it is used.
    QApplication::processEvents();
    wnd->setIconKind(0);
    // Empties the icon caches, including those filled by paints during the setup above, so that an
    // icon found later was made by the call under test.
    const auto forget = [&] {
        for (std::int32_t n = 0; n < wnd->set().count(); ++n)
            wnd->set().at(n)->clearIconCache();
    };
    const auto hasIcon = [&](std::int32_t n) {
        const PenShapeObj &tip = *wnd->set().at(n);
        return tip.iconImage.isValid() && tipIconWidth(tip.iconFlag) == 24 &&
               tipIconHeight(tip.iconFlag) == 24;
    };
    ASSERT_GE(wnd->set().count(), 6);
    UIListPart *list = nullptr;
    // The cast gives null for parts of another type, so the loop ends at the first list part among
    // the four places.
    for (int i = 0; i < 4 && !list; ++i)
        list = dynamic_cast<UIListPart *>(wnd->parts.part(i));
    ASSERT_NE(list, nullptr);
    forget();
    // The range is half open: 2 to 5 renders tips 2, 3 and 4, while 0, 1 and 5 stay without an
    // icon. That is why six tips are needed.
    list->iconHandler()->beforeCells(2, 5);
    for (std::int32_t n = 0; n < 6; ++n)
        EXPECT_EQ(hasIcon(n), n >= 2 && n < 5) << n;

    forget();
    DibDC32 &buffer = wnd->parts.buffer();
    // The buffer's height may be negative, so the box takes its absolute value.
    const Box all{0, 0, buffer.width, std::abs(buffer.height)};
    wnd->parts.paint(buffer, all);
    std::vector<const std::uint8_t *> icons;
    // Collects from the first tip up to the first one without an icon, which gives the tips on
    // screen. The check for at least four keeps the loop at the end from passing on nothing.
    for (std::int32_t n = 0; n < wnd->set().count() && hasIcon(n); ++n)
        icons.push_back(wnd->set().at(n)->iconImage.getBits());
    ASSERT_GE(icons.size(), 4u);
    wnd->parts.paint(buffer, all);
    // The same pixel address after the second paint shows that the icon was kept and not rendered
    // into a new image.
    for (std::size_t n = 0; n < icons.size(); ++n)
        EXPECT_EQ(wnd->set().at(static_cast<std::int32_t>(n))->iconImage.getBits(), icons[n]);
}

} // namespace
} // namespace morvane
