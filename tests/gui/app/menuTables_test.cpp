// The menus as the tables build them: each menu's commands in order with its separators and
// sub-menus, every command reaching a handler or named as waiting for one, and the menu bar
// following whether a paper is open.
#include "core/app/commandCatalogue.h"
#include "core/paper/paper.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameDialogs_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/menuTables_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuBuilder.h"
#include "gui/base/menuLayout.h"
#include "gui/base/testHome.h"
#include "gui/doc/docMenuCommands.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/maskWndMenus.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace morvane {
namespace {

// Checks the menu tables at two levels: walks over the tables and the menus built from them, and
// runs of a whole CZarelApp whose menu bar is driven item by item. collectIds and collectClashes
// recurse through sub-menu rows, and allMenuIds gathers the ids that the handler test then puts to
// the command targets. The fixture supplies a picture to open, a lookup of items by command id and
// an ending that answers the save questions. InitInstance has to come before the main frame is
// used, and a menu's aboutToShow before the state of its items is read.
void collectIds(const MenuTable &table, std::set<int> &ids) {
    for (const MenuRow &row : table.rows) {
        if (row.submenu)
            collectIds(*row.submenu, ids);
        else if (!row.isSeparator())
            ids.insert(row.id);
    }
}

// An id met in several tables is kept once, and the set yields the ids in ascending order, so
// failures of the handler test come out sorted.
std::set<int> allMenuIds() {
    std::set<int> ids;
    for (const auto bar : {documentMenuBar(), frameMenuBar()})
        for (const MenuTable *table : bar)
            collectIds(*table, ids);
    // The layer and mask windows' menus route their commands like the menu bar's.
    for (const auto bar : {layerWndMenuBar(), maskWndMenuBar()})
        for (const MenuTable *table : bar)
            collectIds(*table, ids);
    // Each of these functions yields a single table rather than a bar, so the tables are listed by
    // address. A new menu of this kind is checked for handlers once it is added here.
    for (const MenuTable *table :
         {&layerWndTabMenu(), &layerRowMenu(), &folderRowMenu(), &singleColorRowMenu(),
          &maskWndTabMenu(), &selectionRowMenu(), &maskRowMenu(), &newMaskMenu()})
        collectIds(*table, ids);
    return ids;
}

// Compares each built menu with a one-line drawing of it: command ids parted by spaces, an upright
// bar for a separator, and a sub-menu in square brackets as its title, a colon and its own items.
// "[保護(&Q): 32924 32925 32926]" is thus one sub-menu of three commands.
TEST(MenuTables, BuildEachMenuInOrderWithItsSeparatorsAndSubMenus) {
    // A QWidget cannot be constructed before the QApplication exists, so this call comes first.
    guiTestApp();
    QWidget owner;
    // Only titles and layout are read and no item is triggered, so the hooks stay empty.
    const std::vector<QMenu *> bar = buildMenus(documentMenuBar(), &owner, {});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ファイル(&F)", "57600 57601 32893 32849 57602 | 57603 57604 33228 32927 | 33138 32975 "
                         "32848 | 57607 57609 57606 | 57616 | 32865 32988 33330 33226 | 57665"},
        {"編集(&E)", "57643 32787 32864 | 57634 32852 57635 32853 32851 | 32967 33074 33075 | "
                     "32845 32846 | 32931 32836 32858 | 32859 32919 32965"},
        {"レイヤ(&L)",
         "32783 32966 [レイヤフォルダ(&J): 33268 33269 33270] 32785 32784 | [単色レイヤ(&1): "
         "33300 33307 | 33304 33305 33306 | 33292 33293 | 33301 33302 | 33303] | 32861 32862 "
         "32866 [下のレイヤと統合(&B): 32850 33251 33252] [全レイヤの統合(&P): 32867 33172] | "
         "32863 33297 | [保護(&Q): 32924 32925 32926] 32837 | [透明部分の色の操作(&R): 33244 "
         "33245] 33076 [不透明部分の操作(&E): 33199 33200 33201 | 32923] [水彩境界(&W): 33036 "
         "33038] | [変型(&H): 33479 | 32928 33253 33254 | 32891 32892 33258 33259 33260] | "
         "[レイヤトーン(&Y): 33315 33316 33317 | 33296] | 33248 33249"},
        {"選択範囲(&S)", "32827 32828 32829 | 33048 33050 32963 32964 | 33081 32830 | 33079 "
                         "32831 | 32854 32855 | 32921 33224 32920 | 33104 32969 | 32835 32834"},
        {"フィルタ(&T)", "33124 33117 33116 33112 | 33284 33285 33286 33287 | 33281 33282 33283 "
                         "| 33202 33203 33280 33288 | 33123 33121"},
        {"表示(&V)", "57648 | 32771 32772 32894 32895 33004 32773 | 32857 | 32774 32890 32775 | "
                     "32896 32897 | [グリッド・ガイド(&R): 33331 33332 | 33335 33336 33337 33338 "
                     "| 33345 33344]"},
        {"ウインドウ(&W)", "33082 32786 32782 32841 32842 33209 | 32789 32800 32790 32826 33064 "
                           "33051 33174 33150 | 32791 32792 32799 32798 | 33179 33181 33386 "
                           "33445 | 32856 [一部のツールの非表示(&V): 33230 33235] 33032 "
                           "[ツール配置(&Y): 33127 [ツール配置の読み込み(&A): 38848] "
                           "[ツール配置の削除(&E): 38880] | 33092] | 59392 59393 | "
                           "[用紙ウインドウ(&M): 33030 33031 | 57650 57651 57652 57649]"},
        {"ヘルプ(&H)", "32929 32933 | 57664"},
    };
    // The sizes are asserted before the loop because it indexes the expected list by the bar's
    // positions; a ninth menu would read past the eight entries.
    ASSERT_EQ(bar.size(), expected.size());
    for (std::size_t i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(bar[i]->title().toStdString(), expected[i].first);
        EXPECT_EQ(layout(*bar[i]), expected[i].second) << expected[i].first;
    }
}

// The mnemonic of a menu text ("&X"), upper case; 0 for none.
char16_t mnemonicOf(const char *text) {
    // Only the first ampersand counts, and one at the very end of the text gives 0. "編集(&E)" gives
    // E, and "&e" would give the same, so the clash count ignores case.
    const QString t = QString::fromUtf8(text);
    const qsizetype at = t.indexOf(u'&');
    return at >= 0 && at + 1 < t.size() ? t[at + 1].toUpper().unicode() : 0;
}

// Every mnemonic chosen in a menu of the table and its sub-menus that another item of the
// same menu also has.
void collectClashes(const MenuTable &table, std::vector<std::string> &clashes) {
    // Each call has a map of its own, because a mnemonic has to be unique only within one menu:
    // the same letter in a menu and in its sub-menu is no clash.
    std::map<char16_t, int> seen;
    for (const MenuRow &row : table.rows) {
        if (row.isSeparator())
            continue;
        // A sub-menu takes part in its parent's count through its title, since it is chosen by a
        // key just as a command is.
        const char *text = row.submenu ? row.submenu->title : menuWording(row.id, row.wording).menu;
        // Testing m first keeps items without a mnemonic out of the map. Comparing with exactly 2
        // reports a letter once however many items share it: a third item with N raises the count
        // to 3 and adds nothing.
        if (const char16_t m = mnemonicOf(text); m != 0 && ++seen[m] == 2)
            clashes.push_back(std::string(table.title) + ": " + QString(QChar(m)).toStdString());
        if (row.submenu)
            collectClashes(*row.submenu, clashes);
    }
}

TEST(MenuTables, TheWindowAndViewMenusGiveEachMnemonicOnce) {
    // A key that several items share only moves between them: it chooses none.
    std::vector<std::string> clashes;
    // The two menus are found by their exact titles, mnemonic included, so these strings have to
    // change together with the tables.
    for (const MenuTable *table : documentMenuBar())
        if (std::string(table->title) == "ウインドウ(&W)" ||
            std::string(table->title) == "表示(&V)")
            collectClashes(*table, clashes);
    EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

// Builds the layer menu alone, without a CZarelApp, so the hooks are what shows which command an
// item sends.
TEST(MenuTables, ItemsShowTheirKeysAndSendTheirCommand) {
    guiTestApp();
    std::vector<int> sent;
    int prepared = 0;
    // Both hooks hold the locals by reference, so sent and prepared are declared ahead of the menu
    // and outlive it.
    const MenuHooks hooks{[&](int id) { sent.push_back(id); }, [&](QMenu &) { ++prepared; }};
    // Index 2 is the layer menu, after file and edit. Its action 1 is 32966 and its action 2 the
    // folder sub-menu, in the order that the layout test fixes.
    std::unique_ptr<QMenu> layer(buildMenu(*documentMenuBar()[2], nullptr, hooks));
    QAction *newLayer = layer->actions()[1];
    // The key is part of the item's text, after a tab; Qt draws what follows the tab in the
    // shortcut column.
    EXPECT_EQ(newLayer->text(), "レイヤの新規作成(&N)...\tCtrl+Shift+N");
    newLayer->trigger();
    QMenu *folder = layer->actions()[2]->menu();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->title(), "レイヤフォルダ(&J)");
    // An item inside the sub-menu is triggered as well, to prove that the command hook reaches
    // nested menus.
    folder->actions()[0]->trigger();
    EXPECT_EQ(sent, (std::vector<int>{32966, 33268}));
    // No menu is popped up here, so the signal is emitted by hand, once for each of the two menus.
    emit layer->aboutToShow();
    emit folder->aboutToShow();
    EXPECT_EQ(prepared, 2) << "every menu and sub-menu is prepared as it opens";
}

// Answers the new-layer dialog with a named layer and counts the questions.
struct NamingLayerDialogs : LayerDialogs {
    // Tells whether a command got as far as its question: 0 after one that was held back, 1 after
    // one that ran.
    int asked = 0;
    // True accepts the dialog, and the description is left exactly as the caller passed it.
    bool newLayer(LayerDesc &) override {
        ++asked;
        return true;
    }
    // The remaining questions are answered with false and leave their out-parameters untouched.
    bool layerOffset(Size, Point &) override { return false; }
    bool layerScale(Size, std::int32_t, Size &) override { return false; }
    bool layerRotation(std::int32_t &) override { return false; }
    bool selectionToOpacity(std::int32_t &) override { return false; }
};

// The program with one picture open, in a home folder of its own.
class MenuBarOfTheProgram : public ::testing::Test {
protected:
    MenuBarOfTheProgram() { guiTestApp(); }

    // Writes a flat 12 by 8 picture and returns its path. A second call overwrites the same file.
    std::string picture() {
        const std::string path = home.file("pic.png");
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(0x336699);
        image.save(QString::fromStdString(path));
        return path;
    }

    // Searches depth first in menu order and returns the first match, or null. An action that
    // carries a sub-menu is only descended into; its own id is not compared.
    static QAction *findItem(const QMenu &menu, int id) {
        for (QAction *action : menu.actions()) {
            if (QMenu *sub = action->menu()) {
                // A sub-menu without the item does not end the search; the loop goes on with the
                // next action.
                if (QAction *found = findItem(*sub, id))
                    return found;
            } else if (commandIdOf(*action) == id) {
                return action;
            }
        }
        return nullptr;
    }
    // Searches the menus on the bar at the time of the call, so an item that only the document's
    // menus hold gives null while no paper is open.
    static QAction *menuItem(CMainFrame &frame, int id) {
        for (QAction *top : frame.menuBar()->actions())
            if (QMenu *menu = top->menu())
                if (QAction *found = findItem(*menu, id))
                    return found;
        return nullptr;
    }
    // The item's state once its menu opened.
    static bool enabledWhenShown(CMainFrame &frame, int id) {
        QAction *item = menuItem(frame, id);
        EXPECT_NE(item, nullptr) << id;
        // EXPECT_NE records the failure but lets the function run on, so the null pointer has to
        // be stopped here.
        if (item == nullptr)
            return false;
        // Menus are prepared as they open, so the signal must precede the reading of the state.
        // The cast relies on the action's parent being the menu that shows it.
        emit qobject_cast<QMenu *>(item->parent())->aboutToShow();
        return item->isEnabled();
    }
    // Closes the program, leaving changed papers unsaved.
    static void closeUnsaved(CZarelApp &app) {
        // The sink answers only while this object lives, so it spans both the closing of the
        // window and ExitInstance. Eight answers are more than the single paper of these tests can
        // use up.
        RecordingMessageSink::Installed sink;
        for (int i = 0; i < 8; ++i)
            sink.queueAnswer(BoxResult::No);
        app.mainFrame()->close();
        app.ExitInstance();
    }
    // Keeps the bar's order and the ampersands, so a comparison checks the order and the mnemonics
    // too.
    static std::vector<std::string> titles(CMainFrame &frame) {
        std::vector<std::string> all;
        for (QAction *top : frame.menuBar()->actions())
            all.push_back(top->text().toStdString());
        return all;
    }

    TestHome home;
};

// Goes from no paper to one and back: four menus, then eight, then the same four again.
TEST_F(MenuBarOfTheProgram, ShowsTheDocumentsMenusOnlyWhileAPaperIsOpen) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    EXPECT_EQ(titles(frame), (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "ウインドウ(&W)",
                                                       "ヘルプ(&H)"}));
    ASSERT_NE(app.OpenDocumentFile(picture()), nullptr);
    EXPECT_EQ(titles(frame), (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "レイヤ(&L)",
                                                       "選択範囲(&S)", "フィルタ(&T)", "表示(&V)",
                                                       "ウインドウ(&W)", "ヘルプ(&H)"}));
    ASSERT_NE(menuItem(frame, 57602), nullptr);
    // The picture is unchanged, so closing it should ask nothing; no answer is queued at this
    // point.
    menuItem(frame, 57602)->trigger();
    EXPECT_TRUE(frame.mdiClient()->subWindowList().isEmpty());
    EXPECT_EQ(titles(frame), (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "ウインドウ(&W)",
                                                       "ヘルプ(&H)"}));
    closeUnsaved(app);
}

// An id passes when at least one target accepts it or the waiting list names it. Being both at
// once is allowed.
TEST_F(MenuBarOfTheProgram, EveryCommandHasAHandlerOrIsNamedAsWaitingAndShownDisabled) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    ASSERT_NE(app.OpenDocumentFile(picture()), nullptr);
    CZarelView *view = frame.activeView();
    ASSERT_NE(view, nullptr);
    // A class that is no CommandTarget gives null from its dynamic_cast, which the loop below
    // skips. The order has no influence on the result, since one acceptance is enough.
    const std::vector<CommandTarget *> targets = {
        dynamic_cast<CommandTarget *>(view), dynamic_cast<CommandTarget *>(view->document()),
        dynamic_cast<CommandTarget *>(frame.activeChildFrame()), &frame, &app};
    std::set<int> waiting;
    for (const WaitingCommand &w : waitingCommands()) {
        // insert reports false for an id that is already in the set, which is how a double entry
        // shows.
        EXPECT_TRUE(waiting.insert(w.id).second) << w.id << " is listed twice";
        EXPECT_NE(std::string(w.waitsFor), "") << w.id;
    }
    for (const int id : allMenuIds()) {
        // A fresh state for each id, so that nothing written for the previous command carries
        // over.
        CommandState state;
        bool handled = false;
        for (CommandTarget *target : targets)
            handled = handled || (target != nullptr && target->commandState(id, state));
        EXPECT_TRUE(handled || waiting.count(id) == 1)
            << id << " has no handler and is not listed as waiting";
        // What waits for its handler or its dialog is never enabled.
        if (!handled || !frame.objects().dialogs().commandReady(id)) {
            // The frame is asked here instead of the single targets, because a command that has a
            // handler but whose dialog is not ready must be disabled as well.
            EXPECT_FALSE(frame.commandState(id).enabled) << id;
        }
    }
    // The menus show what runs: printing, the dialogs of the new layer and of the rotation and
    // a command without a dialog.
    EXPECT_TRUE(enabledWhenShown(frame, 57607));
    EXPECT_TRUE(enabledWhenShown(frame, 32892));
    EXPECT_TRUE(enabledWhenShown(frame, 32966));
    EXPECT_TRUE(enabledWhenShown(frame, 32783));
    EXPECT_TRUE(enabledWhenShown(frame, 33331));
    closeUnsaved(app);
}

TEST_F(MenuBarOfTheProgram, ACommandWaitingForItsDialogRunsOnceTheDialogIsThere) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    CZarelDoc *doc = app.OpenDocumentFile(picture());
    ASSERT_NE(doc, nullptr);
    NamingLayerDialogs dialogs;
    setLayerDialogs(&dialogs);
    // The number of layers at the start is not assumed; the test compares with this count.
    const std::int32_t layers = doc->paper()->layers().count();
    // The new layer dialog as if it were not there yet.
    frame.objects().dialogs().setReady(MenuDialog::NewLayer, false);

    // Not through the menu, and not through a key either.
    EXPECT_FALSE(frame.routeCommand(32966));
    // Besides the refusal by routeCommand, the handler must not have reached its question.
    EXPECT_EQ(dialogs.asked, 0);

    frame.objects().dialogs().setReady(MenuDialog::NewLayer);
    EXPECT_TRUE(enabledWhenShown(frame, 32966));
    menuItem(frame, 32966)->trigger();
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(doc->paper()->layers().count(), layers + 1);
    // The dialogs are a local declared after the application and so destroyed before it; the
    // program must let go of the pointer first.
    setLayerDialogs(nullptr);
    closeUnsaved(app);
}

TEST_F(MenuBarOfTheProgram, LayerSelectionFilterAndViewCommandsRunFromTheMenusAndUndo) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    CZarelDoc *doc = app.OpenDocumentFile(picture());
    ASSERT_NE(doc, nullptr);
    Paper &paper = *doc->paper();
    const std::int32_t layers = paper.layers().count();
    for (const int id : {32783, 32785}) { // a standard layer, then its duplicate
        // QAction ignores a trigger while it is disabled, so the state is refreshed and asserted
        // first; otherwise only a wrong layer count would show that nothing ran.
        ASSERT_TRUE(enabledWhenShown(frame, id)) << id;
        menuItem(frame, id)->trigger();
    }
    // Counted from the start value n: the two commands give n + 2, the merge n + 1, and undo n + 2
    // again.
    EXPECT_EQ(paper.layers().count(), layers + 2);
    ASSERT_TRUE(enabledWhenShown(frame, 32850));
    menuItem(frame, 32850)->trigger();
    EXPECT_EQ(paper.layers().count(), layers + 1);
    menuItem(frame, 57643)->trigger();
    EXPECT_EQ(paper.layers().count(), layers + 2) << "undo takes the merge back";

    EXPECT_FALSE(enabledWhenShown(frame, 32829)) << "nothing selected: nothing to invert";
    // 32829 depends on a selection: it is disabled before 32827 runs and enabled after it.
    menuItem(frame, 32827)->trigger();
    EXPECT_TRUE(enabledWhenShown(frame, 32829));

    CZarelView *view = frame.activeView();
    ASSERT_NE(view, nullptr);
    // The view must start unflipped, or the check after the command would prove nothing.
    EXPECT_FALSE(view->isFlipped());
    menuItem(frame, 32857)->trigger();
    EXPECT_TRUE(view->isFlipped());
    closeUnsaved(app);
}

TEST_F(MenuBarOfTheProgram, FileExitClosesTheMainWindow) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    // A window never shown reports isVisible() as false anyway, so without this call the last
    // check would pass whatever the command did.
    frame.show();
    ASSERT_TRUE(enabledWhenShown(frame, CMainFrame::kAppExit));
    menuItem(frame, CMainFrame::kAppExit)->trigger();
    EXPECT_FALSE(frame.isVisible());
    // The menu command has already closed the window and no paper was opened, so ExitInstance is
    // all that remains of the usual ending.
    app.ExitInstance();
}

} // namespace
} // namespace morvane
