// The menu commands as the running program reaches them: every command of the menus and of the
// shortcut catalogue has a handler and the dialog it opens, and the dialogs that the layer,
// selection and paper commands open take their answers into the paper.
#include "core/app/shortcutCatalogue.h"
#include "core/base/box.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/selectionBodies.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerRotate.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/paper.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameDialogs_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/menuTables_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/dialogs/choiceDlg.h"
#include "gui/dialogs/options/shortcutDlg.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/dialogs/selectionLoadSaveDlg.h"
#include "gui/dialogs/valueDlg.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/materials/materialListMenus.h"
#include "gui/materials/materialMenus.h"
#include "gui/materials/toneListWnd.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/maskWndMenus.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace morvane {
namespace {

void collectIds(const MenuTable &table, std::set<int> &ids) {
    for (const MenuRow &row : table.rows) {
        if (row.submenu)
            collectIds(*row.submenu, ids);
        else if (!row.isSeparator())
            ids.insert(row.id);
    }
}

// Every command a user can reach: the menus of the bar, of the tool windows and their pop-ups,
// and every action of the shortcut catalogue.
std::set<int> reachableIds() {
    namespace M = materialMenus;
    std::set<int> ids;
    for (const auto bar : {documentMenuBar(), frameMenuBar(), layerWndMenuBar(), maskWndMenuBar(),
                           M::radiusBar(), M::nibBar(), M::patternBar(), M::toneBar(false),
                           M::toneBar(true), brushSetMenuBar(), gradientMenuBar()})
        for (const MenuTable *table : bar)
            collectIds(*table, ids);
    for (const MenuTable *table :
         {&layerWndTabMenu(),    &layerRowMenu(),          &folderRowMenu(),
          &singleColorRowMenu(), &maskWndTabMenu(),        &selectionRowMenu(),
          &maskRowMenu(),        &newMaskMenu(),           &M::radiusPopup(),
          &M::nibPopup(),        &M::nibItemPopup(),       &M::nibEmptyPopup(),
          &M::patternPopup(),    &M::patternItemPopup(),   &M::patternEmptyPopup(),
          &M::tonePopup(false),  &M::toneItemPopup(false), &M::toneEmptyPopup(false),
          &M::tonePopup(true),   &M::toneItemPopup(true),  &M::toneEmptyPopup(true),
          &brushSetPaneMenu(),   &brushSetBlankMenu(),     &brushSetItemMenuAutoSave(),
          &brushSetItemMenu(),   &gradientPaneMenu(),      &gradientItemMenu()})
        collectIds(*table, ids);
    for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c)
        for (const ShortcutAction &action : shortcutCategory(c)->actions)
            if (action.command != 0)
                ids.insert(action.command);
    return ids;
}

std::int32_t fx(std::int32_t pixels) {
    return pixels << 16;
}

// Selects a box with hard edges, as the box selection tool does.
bool selectBox(CZarelDoc &doc, const Box &box) {
    DocumentSender sender(doc);
    const SelectionParams head{static_cast<std::uint16_t>(doc.cmdMngr().activeLayer()), 0, 2, 1};
    const auto body =
        SelectionShapeBody{head, {fx(box.x), fx(box.y)}, {fx(box.x + box.w), fx(box.y + box.h)}}
            .encode();
    return SelectionSenders(sender).cmdSelectionCommand(
        kSelectBox, body.data(), static_cast<std::int32_t>(body.size()), nullptr, 0);
}

// The program with a picture open, in a home folder of its own: colour squares on a clear
// ground, so that a turn moves colour and transparency.
class MenuDialogsInTheProgram : public ::testing::Test {
protected:
    MenuDialogsInTheProgram() {
        guiTestApp();
        QImage image(48, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 6; y < 30; ++y)
            for (int x = 8; x < 40; ++x)
                image.setPixel(x, y, x < 24 ? 0xFF2080C0 : y < 18 ? 0xC0E04010 : 0xFF10A040);
        picture = home.file("pic.png");
        image.save(QString::fromStdString(picture));
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        EXPECT_TRUE(app->InitInstance());
    }
    ~MenuDialogsInTheProgram() override {
        RecordingMessageSink::Installed sink;
        for (int i = 0; i < 8; ++i)
            sink.queueAnswer(BoxResult::No);
        app->mainFrame()->close();
        app->ExitInstance();
    }

    CMainFrame &frame() { return *app->mainFrame(); }
    CZarelDoc *open() { return app->OpenDocumentFile(picture); }
    // Runs a command as the menus and keys do, once its item is enabled.
    bool run(int id) {
        EXPECT_TRUE(frame().commandState(id).enabled) << id;
        return frame().routeCommand(id);
    }
    // Answers the next value dialog with text.
    static void answerValue(const QString &text) {
        whenModalShows<ValueDlg>([text](ValueDlg *dlg) {
            dlg->field()->setText(text);
            dlg->accept();
        });
    }
    static std::uint32_t pixel(const LayerBase &layer, Point at) {
        std::uint32_t v = 0;
        layer.getPixel(at, v);
        return v;
    }

    TestHome home;
    std::string picture;
    std::unique_ptr<CZarelApp> app;
};

TEST_F(MenuDialogsInTheProgram, EveryCommandHasAHandlerAndEveryDialogIsInstalled) {
    CZarelDoc *doc = open();
    ASSERT_NE(doc, nullptr);
    CZarelView *view = frame().activeView();
    ASSERT_NE(view, nullptr);
    std::vector<CommandTarget *> targets = {
        dynamic_cast<CommandTarget *>(view), doc,
        dynamic_cast<CommandTarget *>(frame().activeChildFrame()), &frame(), app.get()};
    for (int index = 0; index < 22; ++index)
        targets.push_back(frame().objects().toolWindowTarget(index, false));
    for (const int id : reachableIds()) {
        CommandState state;
        bool handled = false;
        for (CommandTarget *target : targets)
            handled = handled || (target != nullptr && target->commandState(id, state));
        EXPECT_TRUE(handled) << id << " has no handler";
        EXPECT_TRUE(frame().objects().dialogs().commandReady(id)) << id << " waits for its dialog";
    }
    const FrameDialogs &dialogs = frame().objects().dialogs();
    for (std::size_t d = 0; d < static_cast<std::size_t>(MenuDialog::Count); ++d)
        EXPECT_TRUE(dialogs.ready(static_cast<MenuDialog>(d))) << "dialog " << d;
}

// Layer > transform > rotate, answered 30.0 degrees, gives the layer the engine turns by 30
// degrees; 0 changes nothing.
TEST_F(MenuDialogsInTheProgram, RotatingByThirtyDegreesIsTheEnginesTurn) {
    CZarelDoc *reference = open();
    CZarelDoc *doc = open();
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(frame().activeView()->document(), doc);
    const std::int32_t layer = doc->cmdMngr().activeLayer();
    ValueDlg *asked = nullptr;
    whenModalShows<ValueDlg>([&asked](ValueDlg *dlg) {
        asked = dlg;
        EXPECT_EQ(dlg->windowTitle().toStdString(), "レイヤの回転");
        EXPECT_EQ(dlg->field()->text().toStdString(), "0.0");
        dlg->field()->setText(QStringLiteral("30.0"));
        dlg->accept();
    });
    ASSERT_TRUE(run(32892));
    ASSERT_NE(asked, nullptr);

    Box changed;
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(rotateLayer(reference->paper()->layers(), layer, 30.0f, changed,
                            &reference->cmdMngr().layerCache(), &old));
    const LayerBase &turned = *doc->paper()->layers().at(layer);
    const LayerBase &expected = *reference->paper()->layers().at(layer);
    ASSERT_EQ(turned.rect(), expected.rect());
    const Box r = expected.rect();
    std::int32_t different = 0, coloured = 0;
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
            different += pixel(turned, {x, y}) != pixel(expected, {x, y});
            coloured += (pixel(expected, {x, y}) >> 24) != 0;
        }
    EXPECT_EQ(different, 0);
    EXPECT_GT(coloured, 24 * 32) << "the squares were turned, not lost";
    // Not square to the paper any more: the top-left corner of the blue square is clear.
    EXPECT_EQ(pixel(turned, {8, 6}) >> 24, 0u);

    answerValue(QStringLiteral("0"));
    const std::size_t undos = doc->cmdMngr().undoStack().undoList().size();
    ASSERT_TRUE(run(32892));
    EXPECT_EQ(doc->cmdMngr().undoStack().undoList().size(), undos) << "a turn by 0 sends nothing";
}

// Selection > grow by 3 then shrink by 3 gives the rectangle back; each remembers its amount.
TEST_F(MenuDialogsInTheProgram, GrowingThenShrinkingByThreeGivesTheRectangleBack) {
    CZarelDoc *doc = open();
    ASSERT_NE(doc, nullptr);
    const Box rect{12, 10, 20, 14};
    ASSERT_TRUE(selectBox(*doc, rect));
    PaperIF &paper = doc->paperIF();
    auto selectedAt = [&](Point p) { return paper.selectionValueAt(p) != 0; };
    auto isRectangle = [&](const Box &box) {
        for (std::int32_t y = 0; y < 40; ++y)
            for (std::int32_t x = 0; x < 48; ++x) {
                const bool inside =
                    x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
                if (selectedAt({x, y}) != inside)
                    return false;
            }
        return true;
    };
    ASSERT_TRUE(isRectangle(rect));

    std::vector<std::string> captions, offered;
    auto answer = [&](const char *text) {
        whenModalShows<ValueDlg>([&, text](ValueDlg *dlg) {
            captions.push_back(dlg->windowTitle().toStdString());
            offered.push_back(dlg->field()->text().toStdString());
            dlg->field()->setText(QString::fromUtf8(text));
            dlg->accept();
        });
    };
    answer("3");
    ASSERT_TRUE(run(32963));
    EXPECT_TRUE(selectedAt({rect.x - 3, rect.y + 5}));
    EXPECT_FALSE(selectedAt({rect.x - 4, rect.y + 5}));
    EXPECT_FALSE(isRectangle(rect));
    answer("3");
    ASSERT_TRUE(run(32964));
    EXPECT_TRUE(isRectangle(rect));

    // The grow dialog offers the 3 it was left with; the shrink dialog keeps its own.
    whenModalShows<ValueDlg>([&](ValueDlg *dlg) {
        offered.push_back(dlg->field()->text().toStdString());
        dlg->reject();
    });
    ASSERT_TRUE(run(32963));
    EXPECT_TRUE(isRectangle(rect)) << "cancelled: nothing sent";
    EXPECT_EQ(captions, (std::vector<std::string>{"選択範囲の拡大", "選択範囲の縮小"}));
    EXPECT_EQ(offered, (std::vector<std::string>{"1", "1", "3"}));
}

// Layer > save layer writes the active layer through the save dialog, Layer > load layer reads
// it back as a new layer with the same pixels; a grey picture asks whether it is ink.
TEST_F(MenuDialogsInTheProgram, ALayerSavedAndLoadedThroughItsDialogsKeepsItsPixels) {
    CZarelDoc *doc = open();
    ASSERT_NE(doc, nullptr);
    CmdMngr &m = doc->cmdMngr();
    const std::int32_t source = m.activeLayer();
    const std::string saved = home.file("saved.png");
    auto answerFile = [](const std::string &path, const char *title) {
        whenModalShows<PrevFileMruDlg>([path, title](PrevFileMruDlg *dlg) {
            EXPECT_EQ(dlg->windowTitle().toStdString(), title);
            dlg->selectFile(QString::fromStdString(path));
            static_cast<QDialog *>(dlg)->accept();
        });
    };
    answerFile(saved, "レイヤの保存");
    ASSERT_TRUE(run(33248));
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(saved)));

    const std::int32_t layers = m.layerCount();
    answerFile(saved, "レイヤを開く");
    ASSERT_TRUE(run(33249));
    ASSERT_EQ(m.layerCount(), layers + 1);
    const LayerBase &original = *doc->paper()->layers().at(source);
    const LayerBase &loaded = *doc->paper()->layers().at(m.activeLayer());
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 48; ++x) {
            const std::uint32_t want = pixel(original, {x, y});
            const std::uint32_t got = pixel(loaded, {x, y});
            if ((want >> 24) == 0)
                ASSERT_EQ(got >> 24, 0u) << x << "," << y;
            else
                ASSERT_EQ(got, want) << x << "," << y;
        }

    // A grey picture without alpha: the second answer makes it a single-colour layer.
    const std::string grey = home.file("grey.png");
    QImage ink(16, 16, QImage::Format_Grayscale8);
    ink.fill(80);
    ASSERT_TRUE(ink.save(QString::fromStdString(grey)));
    answerFile(grey, "レイヤを開く");
    bool asked = false;
    whenModalShows<ChoiceDlg>([&asked](ChoiceDlg *dlg) {
        asked = true;
        EXPECT_EQ(dlg->windowTitle().toStdString(), "レイヤの読み込み");
        dlg->findChild<QRadioButton *>(QStringLiteral("second"))->setChecked(true);
        dlg->accept();
    });
    ASSERT_TRUE(run(33249));
    EXPECT_TRUE(asked);
    LayerInfo info;
    resetLayerInfo(info, 0);
    ASSERT_TRUE(m.layerInfo(m.activeLayer(), info));
    EXPECT_EQ(info.name, "grey");
    EXPECT_EQ(info.type, 2) << "a single-colour layer";
}

// Edit > paper dpi asks in its own words and changes the resolution only.
TEST_F(MenuDialogsInTheProgram, ThePaperDpiDialogChangesTheResolution) {
    CZarelDoc *doc = open();
    ASSERT_NE(doc, nullptr);
    Paper &paper = *doc->paper();
    const std::int32_t was = paper.resolution();
    const Size size = paper.size();
    whenModalShows<ChangeValueDlg>([was](ChangeValueDlg *dlg) {
        EXPECT_EQ(dlg->windowTitle().toStdString(), "用紙DPIの変更   (36 ～ 1200)");
        bool shown = false;
        for (const QLabel *label : dlg->findChildren<QLabel *>())
            shown = shown || label->text() == QString::number(was);
        EXPECT_TRUE(shown) << "the current dpi is shown";
        dlg->field()->setText(QStringLiteral("300"));
        dlg->accept();
    });
    ASSERT_TRUE(run(32859));
    EXPECT_EQ(paper.resolution(), 300);
    EXPECT_EQ(paper.size(), size);
}

// Layer > opacity > selection to opacity asks how the two join and makes the selection the
// layer's opacity.
TEST_F(MenuDialogsInTheProgram, TheSelectionBecomesTheLayersOpacity) {
    CZarelDoc *doc = open();
    ASSERT_NE(doc, nullptr);
    DocumentSender sender(*doc);
    const std::int32_t layer = doc->cmdMngr().activeLayer();
    ASSERT_TRUE(
        SelectionSenders(sender).cmdSelectShape(layer, 0, 2, 0, {fx(0), fx(0)}, {fx(16), fx(40)}));
    whenModalShows<SelectionIODlg>([](SelectionIODlg *dlg) {
        EXPECT_EQ(dlg->windowTitle().toStdString(), "選択範囲をレイヤ不透明度に変換");
        EXPECT_EQ(dlg->methods[0]->text().toStdString(), "置き換える(&R)");
        dlg->accept();
    });
    ASSERT_TRUE(run(32923));
    const LayerBase &l = *doc->paper()->layers().at(layer);
    EXPECT_EQ(pixel(l, {10, 20}) >> 24, 0xFFu) << "selected: opaque";
    EXPECT_EQ(pixel(l, {30, 20}) >> 24, 0u) << "not selected: clear";
}

// Layer > layer tone > register as paper tone takes the layer's tone back into the set the
// paper-tone window shows: it selects the tone where it stands, or appends it when the set
// lost it; with another set in the window nothing happens.
TEST_F(MenuDialogsInTheProgram, RegisteringTheLayerToneSelectsItInThePaperToneWindow) {
    CZarelDoc *doc = open();
    ASSERT_NE(doc, nullptr);
    ToolWndMngr *windows = frame().objects().toolWndMngr();
    ASSERT_NE(windows, nullptr);
    auto *tones = dynamic_cast<ToneListWnd *>(windows->window(ToneListWnd::kPaperIndex));
    ASSERT_NE(tones, nullptr);
    MaterialObject &set = frame().objects().paperTones();
    ASSERT_GT(set.count(), 2);
    ASSERT_EQ(tones->material(), &set);
    tones->selectAndApply(1);
    ASSERT_TRUE(run(33315)) << "the paper tone becomes the layer's";
    ASSERT_TRUE(frame().commandState(33296).enabled);

    tones->selectAndApply(2);
    ASSERT_TRUE(run(33296));
    EXPECT_EQ(set.currentIndex(), 1) << "the tone is selected where it stands";
    const std::int32_t count = set.count();
    ASSERT_TRUE(run(33296));
    EXPECT_EQ(set.count(), count) << "already current: nothing";

    ASSERT_TRUE(set.removeAt(1));
    tones->setChanged(false);
    ASSERT_TRUE(run(33296));
    EXPECT_EQ(set.count(), count) << "the lost tone is appended";
    EXPECT_EQ(set.currentIndex(), count - 1);
    EXPECT_TRUE(tones->isChanged());

    tones->setMaterial(&frame().materialWindows().holders().penTones());
    ASSERT_TRUE(set.removeAt(count - 1));
    ASSERT_TRUE(run(33296));
    EXPECT_EQ(set.count(), count - 1) << "another set is shown: nothing";
    tones->setMaterial(&set);
}

// The shortcut editor names the tool box's keys by the tools its rows hold, toggles included,
// and lists them so in the conflicts of another action on the same key.
TEST_F(MenuDialogsInTheProgram, TheShortcutEditorNamesToolBoxKeysByTheirTools) {
    const ToolEntry *brush = frame().toolGroups().currentTool(frame().modeMngr(), 0);
    ASSERT_NE(brush, nullptr);
    const QString name = QString::fromStdString(brush->toolName);
    QStringList rows;
    QStringList conflicts;
    whenModalShows<ShortcutDlg>([&](ShortcutDlg *dlg) {
        auto *groups = dlg->findChild<QListWidget *>(QStringLiteral("1109"));
        groups->setCurrentRow(1);
        const auto *commands = dlg->findChild<QTreeWidget *>(QStringLiteral("1102"));
        for (int i = 0; i < commands->topLevelItemCount(); ++i)
            rows << commands->topLevelItem(i)->text(0);
        // The brush row's key on an action of the first category.
        dlg->selectAction(0, 0);
        const ShortcutEntry *key = nullptr;
        for (const ShortcutEntry &e : frame().objects().shortcuts().entries())
            key = key ? key : (e.category == 1 && e.item == 0 && e.key != 0 ? &e : nullptr);
        if (key && dlg->applyCapturedKey(key->key, false, false, false)) {
            const auto *list = dlg->findChild<QListWidget *>(QStringLiteral("1112"));
            for (int i = 0; i < list->count(); ++i)
                conflicts << list->item(i)->text();
        }
        dlg->reject();
    });
    ASSERT_TRUE(run(32988));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front().toStdString(), name.toStdString());
    EXPECT_TRUE(rows.contains(name + QStringLiteral(" (トグル)"))) << rows.join(u',').toStdString();
    for (const QString &row : rows)
        EXPECT_FALSE(row.startsWith(QStringLiteral("button"))) << row.toStdString();
    EXPECT_TRUE(conflicts.contains(QStringLiteral("ツールボックス : ") + name))
        << conflicts.join(u',').toStdString();
}

} // namespace
} // namespace morvane
