/*
 * Drives the tone, pattern and gradient list windows on a fake frame and checks what they do to
 * the item holders behind them. ToneListWndTest gives its tests a tone window whose editor is
 * replaced by a callback, so creating and editing tones runs without a user; messages go to a
 * recording sink that also supplies queued answers. The free-standing tests build their holders
 * before the windows that work on them. Two of them run tables of cases: how small a floating
 * window can be dragged, and whether a fresh window shows the repeat toggle.
 */
#include "core/app/colorSlots.h"
#include "core/materials/gradList.h"
#include "core/materials/materialList.h"
#include "core/materials/patternWork.h"
#include "core/materials/textureMaterial.h"
#include "gui/materials/gradListWnd.h"
#include "gui/materials/patListWnd.h"
#include "gui/materials/toneListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockBaseWnd.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiLabelPart.h"
#include "gui/uiframe/uiNumEditPart.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace morvane {
namespace {

// A drag between two screen points as the window sees it: the press, one move, the release.
void dragOnScreen(QWidget &w, QPoint from, QPoint to) {
    // The local point is worked out anew for each event. A drag of the top left corner moves the
    // window itself, so the same screen point can have other window coordinates by the time of the
    // release.
    const auto send = [&w](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(w.mapFromGlobal(at)), QPointF(at), Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The members are built from top to bottom and destroyed the other way round, so the application
// exists before the first widget and the window goes before the holder, profile and frame it was
// given.
class ToneListWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is constructed, since the built-in tones are already in the holder
        // once the constructor returns. The fresh directory has no saved set to take their place.
        profile.userPath = dir.path();
        wnd = std::make_unique<ToneListWnd>(profile, false, &holder, false);
        // Stands in for the tone editor. The parameters are copied first, so seen shows what the
        // window offered even when accept is false, which plays a cancelled dialog.
        wnd->editor = [this](ToneParams &p) {
            seen = p;
            if (!accept)
                return false;
            p.lines = 60;
            p.text = "網60";
            return true;
        };
        ASSERT_TRUE(wnd->createWindow(&frame, nullptr, toolRecord(13, "用紙トーン集")));
        sink.clear();
    }

    QApplication &app_ = guiTestApp();
    RecordingMessageSink::Installed sink;
    TempDir dir;
    FakeToolFrame frame;
    AppProfile profile;
    MaterialItemList items;
    ToneMaterial holder{&items, "用紙トーン"};
    std::unique_ptr<ToneListWnd> wnd;
    ToneParams seen;
    bool accept = true;
};

TEST_F(ToneListWndTest, StartsFromTheBuiltInTonesAndCreatesThroughTheEditor) {
    ASSERT_EQ(holder.count(), 3); // no start-up set: the built-in tones
    holder.select(0);
    // The first index is the tone to start from, the second the place of the new one. The former
    // tones 1 and 2 move up to 2 and 3.
    ASSERT_TRUE(wnd->createTone(0, 1));
    EXPECT_EQ(holder.count(), 4);
    EXPECT_EQ(holder.currentIndex(), 1);
    ASSERT_NE(holder.toneAt(1), nullptr);
    EXPECT_EQ(holder.toneAt(1)->tone.lines, 60);
    EXPECT_EQ(holder.itemAt(1)->name, "網60");
    EXPECT_TRUE(wnd->isChanged());
    // Cancel in the editor adds nothing.
    accept = false;
    EXPECT_FALSE(wnd->createTone(0, 1));
    EXPECT_EQ(holder.count(), 4);
}

TEST_F(ToneListWndTest, TheEditorGetsClampedParameters) {
    ToneItem *tone = holder.toneAt(0);
    ASSERT_NE(tone, nullptr);
    // Both values lie outside the range the window passes on: 0.5 is raised to 1.0 and 95.7 cut to
    // 90.0 before the callback sees them.
    tone->tone.density = 0.5f;
    tone->tone.angle = 95.7f;
    ASSERT_TRUE(wnd->editToneItem(0));
    EXPECT_EQ(seen.density, 1.0f);
    EXPECT_EQ(seen.angle, 90.0f);
    EXPECT_EQ(holder.toneAt(0)->tone.lines, 60);
    // A texture item is no template: a new tone starts from the new-tone values.
    Dib32 picture;
    ASSERT_TRUE(picture.create(8, 8, true));
    picture.fillAll(0xFF808080);
    // Index 3 is the place behind the three built-in tones, so the texture is the item createTone
    // is then asked to start from.
    ASSERT_GE(holder.insertColourTexture(3, picture, true, 100, nullptr), 0);
    ASSERT_TRUE(wnd->createTone(3, 4));
    EXPECT_EQ(seen.shape, 1);
    EXPECT_EQ(seen.dpi, 300.0f);
    // 30 and not 60, because seen was copied before the callback changed the line count.
    EXPECT_EQ(seen.lines, 30);
    EXPECT_EQ(seen.density, 10.0f);
}

TEST_F(ToneListWndTest, DeletingBeforeTheCurrentKeepsTheSameItem) {
    holder.select(2);
    // The address is kept and not the index: removing entry 0 turns index 2 into 1, but the
    // selection must still be the very same object.
    const PatternParams *current = holder.currentItem();
    ASSERT_TRUE(wnd->onListAction(5, 0, 0)); // Alt+click
    EXPECT_EQ(holder.currentIndex(), 1);
    EXPECT_EQ(holder.currentItem(), current);
    EXPECT_TRUE(wnd->isChanged());
}

TEST_F(ToneListWndTest, SetsSaveLoadAndAskBeforeReplacing) {
    const std::string path = dir.file("mine.tns");
    ASSERT_TRUE(wnd->saveSetTo(path));
    EXPECT_FALSE(wnd->isChanged());
    ASSERT_TRUE(wnd->onListAction(4, 0, 0)); // Ctrl+Alt duplicates
    EXPECT_EQ(holder.count(), 4);
    // Queued first because offerSave asks during the call. Cancel makes it return false, which
    // tells the caller not to replace the set.
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(wnd->offerSave());
    EXPECT_EQ(holder.count(), 4);
    // With false the file replaces the list, so four tones become the three saved ones. With true
    // it is added to them, 3 + 3 = 6, and the result no longer matches the file.
    ASSERT_TRUE(wnd->loadSet(path, false));
    EXPECT_EQ(holder.count(), 3);
    EXPECT_EQ(wnd->setPath(), path);
    EXPECT_FALSE(wnd->isChanged());
    ASSERT_TRUE(wnd->loadSet(path, true));
    EXPECT_EQ(holder.count(), 6);
    EXPECT_TRUE(wnd->isChanged());
}

TEST_F(ToneListWndTest, AnUnreadableSetFallsBackToTheStartUpState) {
    const std::string bad = dir.file("bad.tns");
    // Forty bytes, a four-letter head and zeros, that loadSet refuses. The list is left without a
    // tone, so the built-in three come back, yet the call still returns false because the
    // requested set was not loaded.
    ASSERT_TRUE(writeFileBytes(bad, std::string("PTXR") + std::string(36, '\0')));
    EXPECT_FALSE(wnd->loadSet(bad, false));
    const std::string warnings = sink.joined(RecordingMessageSink::Kind::Warning);
    EXPECT_NE(warnings.find("トーン集を開けませんでした"), std::string::npos);
    EXPECT_NE(warnings.find("トーンが1つもないため、起動時の状態に戻します"), std::string::npos);
    EXPECT_EQ(holder.count(), 3);
}

TEST_F(ToneListWndTest, AStartUpSettingOfAMissingFileIsReportedAndCleared) {
    profile.toneFile = dir.file("gone.tns");
    // Emptied so that the built-in tones do not hide what the call itself loads. The missing file
    // yields 0 and its path is taken out of the profile.
    holder.clear();
    EXPECT_EQ(wnd->loadStartupSet(false), 0);
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning).find("起動トーン集が見つかりません"),
              std::string::npos);
    EXPECT_TRUE(profile.toneFile.empty());
}

TEST_F(ToneListWndTest, EmptyCellAddsOnlyWithShiftWhenAutoAppendIsOff) {
    holder.select(0);
    // With three tones, index 3 is the empty cell behind the last. Action 0 leaves it alone, while
    // action 2, the Shift+click, puts a new tone there and makes it current.
    EXPECT_FALSE(wnd->onListAction(0, 3, 0)); // a plain click the list did not class
    EXPECT_EQ(holder.count(), 3);
    EXPECT_TRUE(wnd->onListAction(2, 3, 0));
    EXPECT_EQ(holder.count(), 4);
    EXPECT_EQ(holder.currentIndex(), 3);
}

TEST(PatListWndTest, ColourReplacementTakesTheColours) {
    QApplication &app = guiTestApp();
    (void)app;
    RecordingMessageSink::Installed sink;
    FakeToolFrame frame;
    AppProfile profile;
    MaterialItemList items;
    PatternMaterial holder(&items, "パターン");
    ColorSlots colours;
    colours.foreground = 0x123456;
    colours.background = 0xABCDEF;
    PatListWnd wnd(profile, &holder, &colours);
    ASSERT_TRUE(wnd.createWindow(&frame, nullptr, toolRecord(21, "パターン")));
    Dib32 picture;
    ASSERT_TRUE(picture.create(4, 4, true));
    picture.fillAll(0xFF00FF00);
    ASSERT_EQ(holder.insertPattern(0, picture, false, 100, nullptr), 0);
    ASSERT_TRUE(wnd.selectItem(0));
    EXPECT_EQ(wnd.replacementRow(), 0);
    // One row sets three fields of the current pattern together: row 7 gives mode 2, anchor 2 and
    // the foreground colour. replacementRow then reports row 7 again.
    ASSERT_TRUE(wnd.chooseReplacement(7)); // 右上->前景色
    EXPECT_EQ(holder.itemAt(0)->replaceMode, 2);
    EXPECT_EQ(holder.itemAt(0)->anchor, 2);
    EXPECT_EQ(holder.itemAt(0)->replacementColour, 0x123456u);
    EXPECT_EQ(wnd.replacementRow(), 7);
    EXPECT_FALSE(wnd.chooseReplacement(1)); // a separator row
    EXPECT_TRUE(wnd.isChanged());
}

TEST(PatListWndTest, AnImageFileBecomesANamedPattern) {
    QApplication &app = guiTestApp();
    (void)app;
    RecordingMessageSink::Installed sink;
    FakeToolFrame frame;
    AppProfile profile;
    MaterialItemList items;
    PatternMaterial holder(&items, "パターン");
    PatListWnd wnd(profile, &holder, nullptr);
    ASSERT_TRUE(wnd.createWindow(&frame, nullptr, toolRecord(21, "パターン")));
    // The picture is looked up below the directory in MORVANE_TEST_DATA, which must be set when
    // the test runs.
    const std::string path = std::string(std::getenv("MORVANE_TEST_DATA")) + "/fileio/png_rgb8.png";
    ASSERT_TRUE(wnd.importImageFile(path)) << sink.joined(RecordingMessageSink::Kind::Warning);
    ASSERT_EQ(holder.count(), 1);
    // The name is the file's without directory and extension. A file that is not there returns
    // false and adds nothing.
    EXPECT_EQ(holder.itemAt(0)->name, "png_rgb8");
    EXPECT_EQ(holder.currentIndex(), 0);
    EXPECT_FALSE(wnd.importImageFile(path + ".missing"));
    EXPECT_EQ(holder.count(), 1);
}

TEST(PatListWndTest, SharesTheToneListsPartsUpToTheBrightnessWhereItsReplacementSelectorStands) {
    QApplication &app = guiTestApp();
    (void)app;
    RecordingMessageSink::Installed sink;
    FakeToolFrame frame;
    AppProfile profile;
    MaterialItemList items;
    PatternMaterial patterns(&items, "パターン");
    ToneMaterial tones(&items, "用紙トーン");
    PatListWnd pat(profile, &patterns, nullptr);
    ToneListWnd tone(profile, false, &tones, false);
    ASSERT_TRUE(pat.createWindow(&frame, nullptr, toolRecord(21, "パターン")));
    ASSERT_TRUE(tone.createWindow(&frame, nullptr, toolRecord(13, "用紙トーン集")));
    ASSERT_EQ(pat.parts.count(), 16);
    ASSERT_EQ(tone.parts.count(), 20);
    // Parts are addressed by their place in the list, so a part added before kBrightnessLabel has
    // to go into both windows. From there on they differ: replacement label and choice in one,
    // brightness and contrast in the other.
    for (int i = 0; i < PatObjListWnd::kBrightnessLabel; ++i) {
        EXPECT_EQ(pat.parts.part(i)->kind(), tone.parts.part(i)->kind()) << i;
        EXPECT_EQ(pat.parts.part(i)->rect(), tone.parts.part(i)->rect()) << i;
    }
    EXPECT_NE(dynamic_cast<UILabelPart *>(pat.parts.part(PatListWnd::kReplaceLabel)), nullptr);
    EXPECT_NE(dynamic_cast<UIChoicePart *>(pat.parts.part(PatListWnd::kReplaceChoice)), nullptr);
    EXPECT_NE(dynamic_cast<UINumEditPart *>(tone.parts.part(PatObjListWnd::kBrightness)), nullptr);
    EXPECT_NE(dynamic_cast<UINumEditPart *>(tone.parts.part(PatObjListWnd::kContrast)), nullptr);
}

// The gradient window's part of the frame: an empty set, no colours of note.
struct GradHost : GradListHost {
    GradList &gradients() override { return list; }
    AppProfile &profile() override { return settings; }
    std::uint32_t foreground() override { return 0x000000; }
    std::uint32_t background() override { return 0xFFFFFF; }
    void showStatus(const std::string &) override {}
    GradList list;
    AppProfile settings;
};

// Dragged smaller, a floating pattern, tone or gradient window stops where its parts still fit:
// the item choice below the list's row of icons and no part cut off at the right or bottom
// (the frame is added to that client area). The dragged edges stop there and the others stay
// put; a drag that stays above it is followed. Docked, the window takes its pane's size,
// however small.
TEST(MaterialListWndTest, AFloatingWindowIsNotDraggedBelowWhereItsPartsFitButDocksIntoAnyPane) {
    QApplication &app = guiTestApp();
    (void)app;
    RecordingMessageSink::Installed sink;
    TempDir dir;
    FakeToolFrame frame;
    AppProfile profile;
    profile.userPath = dir.path();
    GradHost gradHost;
    gradHost.settings.userPath = dir.path();
    DockBaseList bases(&frame.window, &frame);
    DockUICtrlWnd::setBaseList(&bases);
    DockBaseWnd base(bases, &frame.window);
    enum Kind { kPattern, kTones, kGradients };
    // The values index the grips array in the loop, so the order here and there must stay the
    // same.
    enum Grip { kBottomRight, kTopLeft, kRight, kBottom };
    struct Case {
        const char *what;
        Kind kind;
        Grip grip;
        QPoint by;
        QSize client;
    };
    // Pattern and tone windows open with a client area of 187 x 192 and stop at 180 x 192;
    // gradient windows open at 187 x 175 and stop at 160 x 175. Moving the corner by -94 would ask
    // for a width of 93 and ends at the limit, while moving the right edge by -5 gives 182 and is
    // followed. The height starts at its limit, so it can grow, 175 + 20 = 195, but not shrink.
    const Case cases[] = {
        {"pattern, bottom right corner up-left", kPattern, kBottomRight, {-94, -94}, {180, 192}},
        {"tones, top left corner down-right", kTones, kTopLeft, {94, 94}, {180, 192}},
        {"pattern, right edge a little", kPattern, kRight, {-5, 0}, {182, 192}},
        {"tones, bottom edge up", kTones, kBottom, {0, -30}, {187, 192}},
        {"gradients, bottom right corner up-left",
         kGradients,
         kBottomRight,
         {-94, -94},
         {160, 175}},
        {"gradients, top left corner down-right", kGradients, kTopLeft, {94, 94}, {160, 175}},
        {"gradients, right edge a little", kGradients, kRight, {-20, 0}, {167, 175}},
        {"gradients, bottom edge down", kGradients, kBottom, {0, 20}, {187, 195}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MaterialItemList items;
        PatternMaterial patterns(&items, "パターン");
        ToneMaterial tones(&items, "用紙トーン");
        std::unique_ptr<MaterialListWnd> w;
        bool made = false;
        if (c.kind == kPattern) {
            auto p = std::make_unique<PatListWnd>(profile, &patterns, nullptr);
            made = p->createWindow(&frame, &frame.window, dockWndDefaults()[21]);
            w = std::move(p);
        } else if (c.kind == kTones) {
            auto t = std::make_unique<ToneListWnd>(profile, false, &tones, false);
            made = t->createWindow(&frame, &frame.window, dockWndDefaults()[13]);
            w = std::move(t);
        } else {
            auto g = std::make_unique<GradListWnd>(gradHost);
            made = g->createWindow(&frame, &frame.window, dockWndDefaults()[20]);
            w = std::move(g);
        }
        ASSERT_TRUE(made);
        w->show();
        ASSERT_EQ(w->clientArea()->size(), QSize(187, c.kind == kGradients ? 175 : 192));
        const QRect before = w->geometry();
        // Window coordinates, frame included, one pixel in from the outermost one. The two edge
        // grips sit at half height or width to stay clear of the corners.
        const QPoint grips[] = {{w->width() - 2, w->height() - 2},
                                {1, 1},
                                {w->width() - 2, w->height() / 2},
                                {w->width() / 2, w->height() - 2}};
        const QPoint press = w->mapToGlobal(grips[c.grip]);
        dragOnScreen(*w, press, press + c.by);
        EXPECT_EQ(w->clientArea()->size(), c.client);
        // The corner opposite the dragged one has to stay. For the tones the client loses 7 of its
        // width, so the left edge moves by 7 although the mouse went 94.
        if (c.grip == kTopLeft)
            EXPECT_EQ(w->geometry().bottomRight(), before.bottomRight());
        else
            EXPECT_EQ(w->geometry().topLeft(), before.topLeft());
        // Every one of these windows puts its list first and the item choice second.
        const Box list = w->parts.part(0)->rect();
        EXPECT_LE(list.y + list.h, w->parts.part(1)->rect().y);
        for (int i = 0; i < w->parts.count(); ++i) {
            const Box r = w->parts.part(i)->rect();
            EXPECT_LE(r.x + r.w, c.client.width()) << i;
            EXPECT_LE(r.y + r.h, c.client.height()) << i;
        }
        // Smaller than both floating limits, so a limit still applied when docking would show up
        // here.
        const QRect pane(0, 20, 120, 90);
        w->dockInto(base, pane);
        EXPECT_EQ(w->geometry(), pane);
    }
    DockUICtrlWnd::setBaseList(nullptr);
}

// A new window's repeat toggle follows its holder's current item from the start, also when
// there is none yet: only a texture or a pattern repeats.
TEST(PatObjListWndTest, AFreshWindowShowsTheRepeatToggleForTheKindOfItsCurrentItem) {
    QApplication &app = guiTestApp();
    (void)app;
    RecordingMessageSink::Installed sink;
    FakeToolFrame frame;
    AppProfile profile;
    Dib32 picture;
    ASSERT_TRUE(picture.create(8, 8, true));
    picture.fillAll(0xFF808080);
    struct Case {
        const char *what;
        bool pattern;
        bool addPicture;
        std::int32_t current;
        bool repeat;
    };
    // -1 stands for no current item. A texture lands at index 3 because three built-in tones come
    // before it; the pattern holder starts empty, so its picture lands at 0.
    const Case cases[] = {
        {"the built-in tones, none current", false, false, -1, false},
        {"a tone current", false, false, 0, false},
        {"a texture current", false, true, 3, true},
        {"no pattern", true, false, -1, false},
        {"a pattern current", true, true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MaterialItemList items;
        PatternMaterial patterns(&items, "パターン");
        ToneMaterial tones(&items, "用紙トーン");
        std::unique_ptr<PatObjListWnd> w;
        if (c.pattern) {
            w = std::make_unique<PatListWnd>(profile, &patterns, nullptr);
            if (c.addPicture) {
                ASSERT_EQ(patterns.insertPattern(0, picture, false, 100, nullptr), 0);
            }
        } else {
            w = std::make_unique<ToneListWnd>(profile, false, &tones, false);
            ASSERT_EQ(tones.count(), 3);
            if (c.addPicture) {
                ASSERT_EQ(tones.insertColourTexture(3, picture, false, 100, nullptr), 3);
            }
        }
        // Selected before createWindow, so the toggle has to get its state from the creation
        // itself and not from a later change of selection.
        w->material()->select(c.current);
        ASSERT_EQ(w->material()->currentIndex(), c.current);
        ASSERT_TRUE(w->createWindow(&frame, nullptr, dockWndDefaults()[c.pattern ? 21 : 13]));
        EXPECT_EQ(w->parts.part(PatObjListWnd::kRepeat)->isShown(), c.repeat);
    }
}

} // namespace
} // namespace morvane
