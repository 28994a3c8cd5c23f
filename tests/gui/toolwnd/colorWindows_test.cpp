// The colour windows over one set of colour slots: the slider windows' apply rules and ramps,
// the hue ring's picks and Escape, the information window's fields and options button and the
// palette window's clicks, hints and save question.
#include "gui/base/dibDC32.h"
#include "gui/platform/settingsStore.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/colorSliderWnd.h"
#include "gui/toolwnd/hueWnd.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/toolwnd/palWnd.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiLabelPart.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Counts the change notices the slots send.
class ColourWindowsTest : public ::testing::Test {
protected:
    QApplication &app_ = guiTestApp();
    RecordingMessageSink::Installed sink_;
    AppProfile profile_;
    ColorSlots slots_;
    ColorWindows windows_{slots_, profile_};
    FakeToolFrame frame_;
    int notices_ = 0;

    void SetUp() override {
        windows_.colorsFollower = [this](std::uint32_t, std::uint32_t) { ++notices_; };
    }
    template <class W> std::unique_ptr<W> make(int index, int w, int h) {
        auto wnd = std::make_unique<W>(windows_);
        DockWndDefault d = windowDefaults(w, h);
        d.index = index;
        EXPECT_TRUE(wnd->createWindow(&frame_, nullptr, d));
        return wnd;
    }
    void setForeground(std::uint32_t c) {
        slots_.foreground = c;
        slots_.recomputeColorSpaces();
    }
};

TEST_F(ColourWindowsTest, SliderApplyRules) {
    auto rgb = make<RgbWnd>(RgbWnd::kIndex, 180, 110);
    auto hsv = make<HsvWnd>(HsvWnd::kIndex, 180, 110);

    // Typing the current red again changes nothing and tells no one.
    setForeground(0x0A141E);
    notices_ = 0;
    rgb->typed(2, 10);
    EXPECT_EQ(notices_, 0);
    rgb->typed(2, 11);
    EXPECT_EQ(slots_.foreground, 0x0B141Eu);
    EXPECT_EQ(notices_, 1);
    // The current hue typed again still runs the whole change.
    hsv->typed(2, slots_.hsv.hue >> 16);
    EXPECT_EQ(notices_, 2);

    // HSV keeps the entered hue through a grey; RGB recomputes it from the channels.
    setForeground(0x00FF00);
    hsv->apply(1, 0, false);
    EXPECT_EQ(slots_.foreground, 0xFFFFFFu);
    hsv->apply(1, 255, false);
    EXPECT_EQ(slots_.foreground, 0x00FF00u);
    setForeground(0x808080);
    rgb->apply(0, 255, false);
    EXPECT_EQ(slots_.hsv.hue, 0);

    // Hue 360 is hue 0.
    hsv->apply(0, 360, false);
    const std::uint32_t at360 = slots_.foreground;
    hsv->apply(0, 0, false);
    EXPECT_EQ(at360, slots_.foreground);

    // A palette colour's fourth byte survives RGB edits, not HSV ones.
    setForeground(0x05112233);
    rgb->apply(2, 0x44, false);
    EXPECT_EQ(slots_.foreground, 0x05112244u);
    hsv->apply(2, 200, false);
    EXPECT_EQ(slots_.foreground >> 24, 0u);
    // Every edit reached the hue window's values and the other slider window.
    EXPECT_EQ(rgb->component(2), static_cast<std::int32_t>(slots_.foreground & 0xFF));
}

TEST_F(ColourWindowsTest, SliderRamps) {
    auto rgb = make<RgbWnd>(RgbWnd::kIndex, 180, 110);
    auto hsv = make<HsvWnd>(HsvWnd::kIndex, 180, 110);
    setForeground(0x0AC81E);
    struct Case {
        ColorSliderWnd *wnd;
        int row, i, w;
        std::uint32_t want;
    } cases[] = {
        {rgb.get(), 0, 0, 96, 0x00C81E}, {rgb.get(), 0, 95, 96, 0xFFC81E},
        {hsv.get(), 1, 0, 96, 0xFFFFFF}, {hsv.get(), 1, 95, 96, 0x50FFFF},
        {hsv.get(), 2, 0, 96, 0x333333}, {hsv.get(), 2, 95, 96, 0xFFFFFF},
        {hsv.get(), 0, 0, 96, 0xFF0000}, {hsv.get(), 0, 32, 96, 0x00FF00},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.wnd->rampColor(c.row, c.i, c.w), c.want) << c.row << " " << c.i;
}

TEST_F(ColourWindowsTest, HueRingPicksRepaintsAndEscape) {
    auto hue = make<HueWnd>(HueWnd::kIndex, 170, 204);
    auto hsv = make<HsvWnd>(HsvWnd::kIndex, 180, 110);
    setForeground(0xFF0000);
    windows_.foregroundEdited();
    const int paints = hue->pickerPaints();
    // Saturation alone leaves the picker; the hue repaints it.
    hsv->apply(1, 100, false);
    EXPECT_EQ(hue->pickerPaints(), paints);
    hsv->apply(0, 200, false);
    EXPECT_EQ(hue->pickerPaints(), paints + 1);

    // A press in the triangle, a drag, then Escape: back to the colour of the press.
    auto &ring = const_cast<HueRingHandler &>(hue->ring());
    const HueRingGeometry &g = hue->geometry();
    bool capture = false;
    const Point press{int(g.top.x) + 30, int(g.right.y) + 2};
    ring.leftDown(press, &capture);
    ASSERT_TRUE(capture);
    const std::uint32_t pressed = slots_.foreground;
    ring.drag({int(g.top.x) + 5, int(g.right.y) - 20});
    EXPECT_NE(slots_.foreground, pressed);
    ring.dragCancelled();
    EXPECT_EQ(slots_.foreground, pressed);
    EXPECT_EQ(ring.dragMode(), 0);

    // A ring drag that moves into the centre changes only the hue.
    capture = false;
    ring.leftDown({75 + 65, 75}, &capture);
    const HlsColor before = slots_.hls;
    ring.drag({75, 78});
    EXPECT_EQ(slots_.hls.lightness, before.lightness);
    EXPECT_EQ(slots_.hls.saturation, before.saturation);
    ring.buttonUp({75, 90});
    // A press outside everything captures nothing; the corner button switches the mode.
    capture = false;
    ring.leftDown({1, 148}, &capture);
    EXPECT_FALSE(capture);
    ring.leftDown({145, 5}, &capture);
    EXPECT_FALSE(capture);
    EXPECT_TRUE(hue->hsvMode());
    EXPECT_TRUE(profile_.palHueHSV);
}

// A colour change shows each colour window once, with every part that follows the colour
// drawn: not once for each of its sliders, fields and labels.
TEST_F(ColourWindowsTest, AColourChangeRepaintsEachWindowOnce) {
    auto hue = make<HueWnd>(HueWnd::kIndex, 170, 204);
    auto rgb = make<RgbWnd>(RgbWnd::kIndex, 180, 110);
    auto hsv = make<HsvWnd>(HsvWnd::kIndex, 180, 110);
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (UICtrlWnd *w : std::initializer_list<UICtrlWnd *>{hue.get(), rgb.get(), hsv.get()}) {
        w->show();
        counters.push_back(std::make_unique<PaintCounter>(w->parts.owner()));
    }
    QApplication::processEvents();
    for (auto &c : counters)
        c->paints = 0;
    setForeground(0x3366CC);
    windows_.foregroundEdited();
    QApplication::processEvents();
    for (auto &c : counters)
        EXPECT_EQ(c->paints, 1);
    const auto label = [&](int id) {
        const auto *l = dynamic_cast<const UILabelPart *>(hue->parts.part(id));
        return l != nullptr ? l->text() : std::string("?");
    };
    EXPECT_EQ(label(5), " 51");
    EXPECT_EQ(label(11), std::to_string(slots_.hsv.hue >> 16));
}

// The chips: the back chip outlined light, the front one dark, whichever of the two is in
// front; the defaults picture below chip A as it is, the swap picture to its right faded to
// 200 of 255 over what lies there.
TEST_F(ColourWindowsTest, ChipsOutlinesAndZonePictures) {
    ASSERT_EQ(UiBitmaps::loadAll(), 0);
    constexpr std::uint32_t kUnder = 0x4080C0, kBack = 0x999999, kFront = 0x222222;
    slots_.foreground = 0x102030;
    slots_.background = 0xE0D0C0;
    ColorChipsPart chips(windows_);
    const auto rgb = [](const DibDC32 &image, int x, int y) {
        return *image.pixel32(x, y) & 0xFFFFFF;
    };
    struct Case {
        std::uint8_t frontIsA;
        Point backCorner, frontCorner, frontInside;
    };
    // Corners away from the pictures: A's top-left and top-right, B's bottom-right.
    const Case cases[] = {
        {1, {41, 31}, {30, 0}, {5, 5}},
        {0, {0, 0}, {41, 31}, {35, 25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int{c.frontIsA});
        slots_.frontIsA = c.frontIsA;
        DibDC32 image;
        ASSERT_TRUE(image.create(42, 32, true));
        image.fillAll(0xFF000000u | kUnder);
        chips.paint(image);
        EXPECT_EQ(rgb(image, c.backCorner.x, c.backCorner.y), kBack);
        EXPECT_EQ(rgb(image, c.frontCorner.x, c.frontCorner.y), kFront);
        EXPECT_EQ(rgb(image, c.frontInside.x, c.frontInside.y), slots_.foreground);

        // Every ink pixel of the defaults picture at (-2, 20) that lands in the part.
        const UiBitmapEntry &defaults = UiBitmaps::entry(UiBitmaps::kSquareOverGrey);
        int inked = 0;
        for (int y = 0; y < defaults.image.height; ++y)
            for (int x = 0; x < defaults.image.width; ++x) {
                const std::uint32_t ink = *defaults.image.pixel32(x, y) & 0xFFFFFF;
                const int tx = x - 2, ty = y + 20;
                if (ink == defaults.keyColour || tx < 0 || ty >= 32)
                    continue;
                EXPECT_EQ(rgb(image, tx, ty), ink) << tx << "," << ty;
                ++inked;
            }
        EXPECT_GT(inked, 20);
        // The swap picture at (31, -3), where it lies over the untouched part (above chip B).
        const UiBitmapEntry &swap = UiBitmaps::entry(UiBitmaps::kHookedArrow);
        inked = 0;
        for (int y = 0; y < swap.image.height; ++y)
            for (int x = 0; x < swap.image.width; ++x) {
                const std::uint32_t ink = *swap.image.pixel32(x, y) & 0xFFFFFF;
                const int tx = x + 31, ty = y - 3;
                if (ink == swap.keyColour || tx >= 42 || ty < 0 || ty >= 9)
                    continue;
                std::uint32_t mixed = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    mixed |=
                        ((ink >> shift & 0xFF) * 200 + (kUnder >> shift & 0xFF) * 55 + 127) / 255
                        << shift;
                EXPECT_EQ(rgb(image, tx, ty), mixed) << tx << "," << ty;
                ++inked;
            }
        EXPECT_GT(inked, 5);
    }
}

TEST_F(ColourWindowsTest, InformationFields) {
    auto info = make<InfoWnd>(InfoWnd::kIndex, 175, 77);
    info->setCursorPos(10.25f, 3.0f);
    EXPECT_EQ(info->text(2), " 10.3");
    EXPECT_EQ(info->text(3), "  3.0");
    info->setColor(10, 20, 30, -1, true);
    EXPECT_EQ(info->text(8), "R   A");
    EXPECT_EQ(info->text(11), "");
    EXPECT_EQ(info->chipColor(), 0x0A141Eu);
    info->setColor(1, 2, 3, 255, false);
    EXPECT_EQ(info->text(11), "A  255");
    info->setDrag(5, 6, -7, 8);
    EXPECT_EQ(info->text(6), "w    -7");
    info->clearAll();
    EXPECT_EQ(info->text(4), "x");
    EXPECT_EQ(info->text(8), "R");
    EXPECT_EQ(info->text(2), "");
    EXPECT_TRUE(info->applyOption(InfoWnd::kShowLayerColor));
    EXPECT_TRUE(info->applyOption(InfoWnd::kShowLayerColor));
    EXPECT_TRUE(profile_.infoColLayer);
    EXPECT_TRUE(info->applyOption(InfoWnd::kHexColor));
    EXPECT_TRUE(profile_.infoColHex);
    // The views follow the painting option at once, not only after the next options dialog.
    const bool painting = CZarelView::settings().infoUpdtPainting;
    EXPECT_TRUE(info->applyOption(InfoWnd::kUpdatePainting));
    EXPECT_EQ(profile_.infoUpdtPainting, !painting);
    EXPECT_EQ(CZarelView::settings().infoUpdtPainting, profile_.infoUpdtPainting);
    EXPECT_TRUE(info->applyOption(InfoWnd::kUpdatePainting));
    EXPECT_EQ(CZarelView::settings().infoUpdtPainting, painting);
    EXPECT_FALSE(info->applyOption(1));
}

// The options button is the 10 x 23 picture of an arrow pointing right, drawn opaque over the
// whole part; a press on it opens the options menu, whose choice changes the setting.
TEST_F(ColourWindowsTest, TheInformationOptionsButtonIsARightArrowThatOpensTheMenu) {
    auto info = make<InfoWnd>(InfoWnd::kIndex, 175, 77);
    info->show();
    ASSERT_TRUE(info->parts.invalidatePart(InfoWnd::kOptionsPart));
    const Box r = info->parts.part(InfoWnd::kOptionsPart)->rect();
    ASSERT_EQ(r, (Box{91, 45, 10, 23}));
    Dib32 expected;
    ASSERT_TRUE(makeRightArrowImage(expected, Size{10, 23}));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            ASSERT_EQ(*info->parts.buffer().pixel32(r.x + x, r.y + y) & 0xFFFFFF,
                      *expected.pixel32(x, y) & 0xFFFFFF)
                << x << ", " << y;
    // The arrow: dark columns narrowing to the right, about the part's middle row.
    const auto [top, bottom] = expectRightArrow(info->parts.buffer(), r);
    EXPECT_NEAR(top + bottom, r.h - 1, 1);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            for (QAction *a : menu->actions())
                if (a->data().toInt() == InfoWnd::kHexColor) {
                    menu->setActiveAction(a);
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(menu, &enter);
                }
    });
    poll.start(10);
    ASSERT_FALSE(profile_.infoColHex);
    EXPECT_TRUE(info->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {r.x + 5, r.y + 11})));
    EXPECT_TRUE(profile_.infoColHex);
}

class PaletteWindowTest : public ColourWindowsTest {
protected:
    void SetUp() override {
        ColourWindowsTest::SetUp();
        pal = make<PalWnd>(PalWnd::kIndex, 180, 80);
        slots_.palette.entries = {{0xFF0000, ""}, {0x00FF00, "緑"}, {0x0000FF, ""}};
        slots_.palette.modified = false;
        pal->selectCurrent(-1);
    }
    std::unique_ptr<PalWnd> pal;
};

TEST_F(PaletteWindowTest, ClickKinds) {
    const auto kind = [this](Qt::KeyboardModifiers m, int item) { return pal->clickKind(m, item); };
    EXPECT_EQ(kind(Qt::NoModifier, 0), PalWnd::kTake);
    EXPECT_EQ(kind(Qt::ShiftModifier, 0), PalWnd::kStore);
    EXPECT_EQ(kind(Qt::ShiftModifier | Qt::ControlModifier, 0), PalWnd::kInsert);
    EXPECT_EQ(kind(Qt::AltModifier | Qt::ControlModifier, 0), PalWnd::kDuplicate);
    EXPECT_EQ(kind(Qt::AltModifier, 0), PalWnd::kRemove);
    EXPECT_EQ(kind(Qt::ControlModifier, 0), PalWnd::kRemove);
    profile_.toolListAutoAppend = false;
    EXPECT_EQ(kind(Qt::NoModifier, 3), PalWnd::kNone);
    EXPECT_EQ(kind(Qt::ShiftModifier, 3), PalWnd::kStore);
    profile_.toolListAutoAppend = true;
    EXPECT_EQ(kind(Qt::NoModifier, 3), PalWnd::kStore);

    pal->click(PalWnd::kTake, 1);
    EXPECT_EQ(slots_.foreground, 0x00FF00u);
    EXPECT_EQ(pal->current(), 1);
    pal->click(PalWnd::kStore, 3); // the blank cell: appended
    EXPECT_EQ(slots_.palette.count(), 4);
    EXPECT_EQ(pal->current(), 3);
    pal->click(PalWnd::kDuplicate, 1);
    EXPECT_EQ(slots_.palette.entries[2], (PaletteEntry{0x00FF00, "緑"}));
    EXPECT_EQ(pal->current(), 2);
    pal->click(PalWnd::kRemove, 2);
    EXPECT_EQ(pal->current(), -1);
    EXPECT_EQ(slots_.palette.count(), 4);
    EXPECT_TRUE(slots_.palette.modified);
    // The foreground marks the first equal entry.
    setForeground(0x0000FF);
    windows_.foregroundEdited();
    EXPECT_EQ(pal->current(), 2);
}

TEST_F(PaletteWindowTest, GridGeometryAndHints) {
    pal->setCellSize(16, 24);
    EXPECT_EQ(pal->itemAt({1, 1}), 0);
    EXPECT_EQ(pal->itemAt({17, 1}), 1);
    EXPECT_EQ(pal->itemAt({33, 1}), 2);
    EXPECT_EQ(pal->itemAt({49, 1}), 3); // the blank cell after the last
    EXPECT_EQ(pal->itemAt({65, 1}), -1);
    pal->setCellSize(200, 3); // clamped
    EXPECT_EQ(std::tuple(pal->cellWidth(), pal->cellHeight()), std::tuple(100, 8));
    pal->setCellSize(16, 24);
    QString text;
    std::uint32_t id = 0;
    const Box list = pal->parts.part(PalWnd::kListPart)->rect();
    Point at{list.x + 1, list.y + 1};
    ASSERT_TRUE(pal->partHint(PalWnd::kListPart, &at, {}, &text, &id));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("色1： R=255, G=0, B=0 ： [クリック]取得")));
    at.x += 16;
    id = 0;
    ASSERT_TRUE(pal->partHint(PalWnd::kListPart, &at, {}, &text, &id));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("色2： 緑 ： ")));
}

TEST_F(PaletteWindowTest, TheDisplayModeTravelsWithThePlacement) {
    TempDir dir;
    SettingsStore store(dir.file("settings.ini"));
    pal->setProfile(&store, "palWnd");
    for (const bool rows : {true, false}) {
        pal->setDetailMode(rows);
        pal->savePlacement();
        auto again = make<PalWnd>(PalWnd::kIndex, 180, 80);
        again->setProfile(&store, "palWnd");
        again->setDetailMode(!rows);
        again->restorePlacement();
        EXPECT_EQ(again->detailMode(), rows);
    }
}

// The cursor over an entry shows what a click with the keys held would do; names, empty space
// and a blank cell that takes no click keep the arrow; a move shows the move cursor.
TEST_F(PaletteWindowTest, TheListCursorFollowsTheClickTheKeysWouldMake) {
    pal->setCellSize(16, 24);
    profile_.toolListAutoAppend = false;
    struct Case {
        Qt::KeyboardModifiers keys;
        Point at;
        int resource;
    };
    const Case cases[] = {
        {Qt::NoModifier, {1, 1}, 152},
        {Qt::ShiftModifier, {1, 1}, 153},
        {Qt::ShiftModifier | Qt::ControlModifier, {17, 1}, 154},
        {Qt::AltModifier, {17, 1}, 155},
        {Qt::ControlModifier | Qt::AltModifier, {33, 1}, 158},
        {Qt::NoModifier, {49, 1}, 0}, // the blank cell without the automatic append
        {Qt::ShiftModifier, {49, 1}, 153},
        {Qt::NoModifier, {150, 60}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pal->cursorResourceAt(c.at, c.keys), c.resource) << c.at.x << "," << c.at.y;
    pal->setDetailMode(true);
    EXPECT_EQ(pal->cursorResourceAt({2, 1}, Qt::NoModifier), 152) << "the swatch of a row";
    EXPECT_EQ(pal->cursorResourceAt({120, 1}, Qt::NoModifier), 0) << "the name of a row";
    pal->setDetailMode(false);

    // A press on the current entry starts a move; the move cursor shows until the release.
    const Box list = pal->parts.part(PalWnd::kListPart)->rect();
    pal->selectCurrent(0);
    pal->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {list.x + 2, list.y + 2}));
    EXPECT_EQ(pal->cursorResourceAt({40, 40}, Qt::NoModifier), 182);
    pal->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, {list.x + 2, list.y + 2}));
    EXPECT_EQ(pal->cursorResourceAt({1, 1}, Qt::NoModifier), 152);
}

TEST_F(PaletteWindowTest, SaveQuestionGuardsTheChangedPalette) {
    slots_.palette.modified = true;
    sink_.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(pal->queryClose());
    sink_.queueAnswer(BoxResult::No);
    EXPECT_TRUE(pal->queryClose());
    // Yes with the save dialog cancelled keeps the palette: as Cancel.
    sink_.queueAnswer(BoxResult::Yes);
    whenModalShows<QFileDialog>([](QFileDialog *dlg) { dlg->reject(); });
    EXPECT_FALSE(pal->queryClose());
}

TEST_F(PaletteWindowTest, SaveAndOpenThroughTheirDialogs) {
    TempDir dir;
    const std::string file = dir.file("mine.txt");
    slots_.palette.folder = dir.path();
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        dlg->selectFile(QString::fromStdString(file));
        static_cast<QDialog *>(dlg)->accept();
    });
    ASSERT_TRUE(pal->execute(PalWnd::kSavePalette));
    EXPECT_EQ(slots_.palette.path, file);
    EXPECT_EQ(pal->recent().entries().front(), file);
    slots_.palette.entries.clear();
    slots_.palette.modified = false;
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        dlg->selectFile(QString::fromStdString(file));
        static_cast<QDialog *>(dlg)->accept();
    });
    ASSERT_TRUE(pal->execute(PalWnd::kOpenPalette));
    ASSERT_EQ(slots_.palette.count(), 3);
    EXPECT_EQ(slots_.palette.entries[1].name, "緑");
    // A recent entry that no longer loads leaves the list.
    std::filesystem::remove(file);
    EXPECT_FALSE(pal->execute(PalWnd::kRecentFirst));
    EXPECT_TRUE(pal->recent().entries().empty() || pal->recent().entries().front() != file);
}

// A palette file damaged part-way gives the colours before the damage, and the window shows
// those, not the palette it showed before.
TEST_F(PaletteWindowTest, AFileDamagedPartWayShowsTheColoursItGave) {
    TempDir dir;
    const std::string file = dir.file("cut.plt");
    // Two named colours declared; the second one's name runs past the end of the file.
    std::string bytes("PPAL\x30\0\0\0\x10\0\x18\0\x10\0\x08\0\x01\0\x02\0\x01\0\x04\0", 24);
    bytes.append(8, '\0');
    bytes.append("\x56\x34\x12\0\x04\0\0\0ab\0\0", 12);
    bytes.append("\0\0\xFF\0\x90\x01\0\0xy", 10);
    ASSERT_TRUE(writeFileBytes(file, bytes));
    slots_.palette.folder = dir.path();
    pal->setCellSize(16, 24);
    pal->show();
    QApplication::processEvents();
    // Where the window shows the green of the second entry.
    const QImage before = pal->grab().toImage();
    QPoint green(-1, -1);
    for (int y = 0; y < before.height() && green.x() < 0; ++y)
        for (int x = 0; x < before.width(); ++x)
            if ((before.pixel(x, y) & 0xFFFFFF) == 0x00FF00) {
                green = {x + 4, y + 4};
                break;
            }
    ASSERT_GE(green.x(), 0);
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        dlg->selectFile(QString::fromStdString(file));
        static_cast<QDialog *>(dlg)->accept();
    });
    EXPECT_FALSE(pal->execute(PalWnd::kOpenPalette));
    ASSERT_EQ(slots_.palette.count(), 1);
    EXPECT_EQ(slots_.palette.entries[0].name, "ab");
    QApplication::processEvents();
    EXPECT_NE(pal->grab().toImage().pixel(green) & 0xFFFFFF, 0x00FF00u);
}

} // namespace
} // namespace morvane
