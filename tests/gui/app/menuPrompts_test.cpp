// The status line of the running program while a menu item, greyed or not, is highlighted or
// the pointer rests on a tool-bar button: each window's items show their own prompts, written
// here as the user reads them, and the tool bar's buttons their tips. The palette window's
// menus word their items as the catalogue does. The material set windows' reports of a set
// saved or opened take the same line, also right after a prompt, until the next prompt or hint.
#include "core/app/colorPalette.h"
#include "core/app/commandIds.h"
#include "core/fileio/penMethodSetFiles.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuBuilder.h"
#include "gui/base/testHome.h"
#include "gui/materials/gradListWnd.h"
#include "gui/materials/mtdListWnd.h"
#include "gui/materials/patObjListWnd.h"
#include "gui/materials/radiusListWnd.h"
#include "gui/materials/shpListWnd.h"
#include "gui/materials/toneListWnd.h"
#include "gui/toolwnd/palWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "support/recordingMessageSink.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

struct Prompt {
    int id;
    const char *shown;
};

// The program with a picture open.
class MenuPrompts : public ::testing::Test {
protected:
    MenuPrompts() {
        guiTestApp();
        const std::string picture = home.file("pic.png");
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(0x336699);
        image.save(QString::fromStdString(picture));
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        EXPECT_TRUE(app->InitInstance());
        sink = std::make_unique<RecordingMessageSink::Installed>();
        frame = app->mainFrame();
        EXPECT_NE(app->OpenDocumentFile(picture), nullptr);
    }
    ~MenuPrompts() override {
        for (int i = 0; i < 8; ++i)
            sink->queueAnswer(BoxResult::No);
        frame->close();
        app->ExitInstance();
    }

    QString line() const { return frame->statusText(CMainFrame::kStatusPaneCount - 1); }

    // The item sending id among the menus of a bar or a menu, with the menu holding it.
    static std::pair<QMenu *, QAction *> find(const QList<QAction *> &actions, int id) {
        for (QAction *action : actions) {
            if (QMenu *sub = action->menu()) {
                if (auto found = find(sub->actions(), id); found.second != nullptr)
                    return found;
            } else if (commandIdOf(*action) == id) {
                return {qobject_cast<QMenu *>(action->parent()), action};
            }
        }
        return {nullptr, nullptr};
    }

    // What the status line shows while the item sending id is highlighted in its menu, which
    // opens for it; the item is highlighted whether or not the state now enables it.
    QString promptOf(const QList<QAction *> &bar, int id) {
        QMenu *menu = find(bar, id).first;
        if (menu == nullptr)
            return QStringLiteral("(no item %1)").arg(id);
        // A recent list's menu makes its items anew as it opens.
        menu->popup(QPoint(10, 10));
        QAction *action = find(menu->actions(), id).second;
        if (action == nullptr)
            return QStringLiteral("(item %1 gone)").arg(id);
        action->setEnabled(true);
        menu->setActiveAction(action);
        const QString shown = line();
        menu->hide();
        return shown;
    }

    TestHome home;
    std::unique_ptr<CZarelApp> app;
    std::unique_ptr<RecordingMessageSink::Installed> sink;
    CMainFrame *frame = nullptr;
};

TEST_F(MenuPrompts, EachWindowsItemsShowTheirPrompts) {
    const struct Window {
        const char *name;
        int index; // -1: the main window's menu bar
        std::vector<Prompt> prompts;
    } windows[] = {
        {"main window", -1, {{cmd::kSaveForWeb, "表示画像をWEB用画像として保存します"}}},
        {"gradients",
         GradListWnd::kWindowIndex,
         {{cmd::kNewGradient, "新しいグラデーションを作成します"},
          {cmd::kGradientSettings, "現在選択されているグラデーションを修正します"},
          {cmd::kDuplicateGradient, "現在選択されているグラデーションを複製します"},
          {cmd::kDeleteGradient, "現在選択されているグラデーションを削除します"},
          {cmd::kSaveGradientSet, "ファイルにグラデーション集を保存します"},
          {cmd::kOverwriteGradientSet,
           "現在開いているグラデーション集に現在の設定を上書き保存します"},
          {cmd::kStartupGradientSet, "現在のグラデーション集を起動グラデーション集に設定します"},
          {cmd::kGradientPopup, "グラデーションウインドウをポップアップ表示にします"}}},
        {"radius list",
         RadiusListWnd::kIndex,
         {{cmd::kSaveRadius, "現在のブラシ半径を選択されている半径に上書き保存します"},
          {cmd::kAppendRadius, "現在のブラシ半径を追加保存します"},
          {cmd::kDuplicateRadius, "現在選択されている半径を複製します"},
          {cmd::kDeleteRadius, "現在選択されている半径を削除します"},
          {cmd::kOpenRadiusFile, "半径リストをファイルから読み込みます"},
          {cmd::kSaveRadiusFile, "半径リストをファイルに保存します"},
          {cmd::kRadiusAutoSave, "現在の半径リストを終了時にファイルに自動保存します"},
          {cmd::kRadiusIconsSmall, "小さいアイコンで表示します"},
          {cmd::kRadiusIconsStandard, "標準サイズのアイコンで表示します"},
          {cmd::kRadiusIconsLarge, "大きいアイコンで表示します"},
          {cmd::kRadiusAutoSort, "半径リストを自動的に小さい順に並べ替えます"}}},
        {"pen-tip set",
         ShpListWnd::kIndex,
         {{cmd::kSaveNib, "現在の設定を選択されているペン先に上書き保存します"},
          {cmd::kRenameNib, "現在選択されているペン先の名前を変更します"},
          {cmd::kAppendNib, "現在のペン先設定を追加保存します"},
          {cmd::kDuplicateNib, "現在選択されているペン先設定を複製します"},
          {cmd::kDeleteNib, "現在選択されているペン先設定を削除します"},
          {cmd::kOpenNibSet, "ファイルからペン先集を開きます"},
          {cmd::kAddNibSet, "現在のペン先集に、他のペン先集を読み込んで追加します"},
          {cmd::kRecentNibSet, "最近使用したペン先集を開きます (+Shift で追加読み込み)"},
          {cmd::kSaveNibSet, "ファイルにペン先集を保存します"},
          {cmd::kOverwriteNibSet, "現在開いているペン先集に現在の設定を上書き保存します"},
          {cmd::kStartupNibSet, "現在のペン先集を起動ペン先集に設定します"},
          {cmd::kNibImageFromFile, "ファイル画像の輝度をペン形状として取り込みます"},
          {cmd::kNibImageFromSelection,
           "選択範囲内画像の輝度をペン形状として取り込みます (+Shift でレイヤ画像から作成)"},
          {cmd::kNibReleaseImage, "現在取り込まれているペン先画像を解除します"},
          {cmd::kNibIconsSmall, "小さいアイコンで表示します"},
          {cmd::kNibIconsStandard, "標準サイズのアイコンで表示します"},
          {cmd::kNibIconsLarge, "大きいアイコンで表示します"}}},
    };
    ToolWndMngr *tools = frame->objects().toolWndMngr();
    ASSERT_NE(tools, nullptr);
    for (const Window &w : windows) {
        QMenuBar *bar = frame->menuBar();
        if (w.index >= 0) {
            UICtrlWnd *wnd = tools->window(w.index);
            ASSERT_NE(wnd, nullptr) << w.name;
            bar = wnd->windowMenu();
            ASSERT_NE(bar, nullptr) << w.name;
        }
        for (const Prompt &p : w.prompts)
            EXPECT_EQ(promptOf(bar->actions(), p.id).toStdString(), p.shown)
                << w.name << ": " << p.id;
    }
}

TEST_F(MenuPrompts, ThePalettesMenusShowTheirItemsInTheirWords) {
    auto *palette = dynamic_cast<PalWnd *>(frame->objects().toolWndMngr()->window(PalWnd::kIndex));
    ASSERT_NE(palette, nullptr);
    QMenuBar *bar = palette->windowMenu();
    ASSERT_NE(bar, nullptr);
    std::string shown;
    for (QAction *top : bar->actions()) {
        shown += top->text().toStdString() + ":";
        for (QAction *action : top->menu()->actions())
            shown += action->isSeparator() ? std::string(" |")
                                           : " " + action->text().toStdString() + "=" +
                                                 std::to_string(commandIdOf(*action));
        shown += "\n";
    }
    EXPECT_EQ(shown, "ファイル(&F): パレットの新規作成(&N)...=32930 パレットを開く(&O)...=32795 "
                     "パレットの追加(&A)...=33067 使用したパレット=0 | "
                     "パレットの保存(&S)...=32796 パレットの上書き保存(&W)=33218 "
                     "起動パレットに設定(&P)=33066\n"
                     "編集(&E): 色の追加(&E)=33084 色の複製(&C)=33088 色の削除(&R)=33089\n"
                     "表示(&V): アイコン表示(&I)=32793 詳細表示(&D)=32794 | "
                     "オプション(&T)...=32797\n");
}

TEST_F(MenuPrompts, ThePalettesRecentSetsShowTheirPrompt) {
    auto *palette = dynamic_cast<PalWnd *>(frame->objects().toolWndMngr()->window(PalWnd::kIndex));
    ASSERT_NE(palette, nullptr);
    palette->recent().add(home.file("a.plt"));
    palette->recent().add(home.file("b.plt"));
    QMenuBar *bar = palette->windowMenu();
    ASSERT_NE(bar, nullptr);
    // The recent sets' sub-menu fills itself as it opens.
    QMenu *recent = nullptr;
    for (QAction *top : bar->actions())
        for (QAction *action : top->menu()->actions())
            if (action->menu() != nullptr && action->text() == QStringLiteral("使用したパレット"))
                recent = action->menu();
    ASSERT_NE(recent, nullptr);
    recent->popup(QPoint(10, 10));
    ASSERT_EQ(recent->actions().size(), 2);
    for (QAction *entry : recent->actions()) {
        recent->setActiveAction(entry);
        EXPECT_EQ(line().toStdString(), "最近使用したパレットを開きます (+Shift で追加読み込み)")
            << entry->text().toStdString();
    }
    recent->hide();
    EXPECT_EQ(line().toStdString(), "レディ");
}

TEST_F(MenuPrompts, ToolBarButtonsShowTheirTipsAndTheirPromptWhilePointedAt) {
    const struct {
        int id;
        const char *tip;
    } buttons[] = {{cmd::kFileOpen, "開く"},
                   {cmd::kFileSave, "保存"},
                   {cmd::kCutLayer, "切り取り"},
                   {cmd::kCopyAll, "コピー"},
                   {cmd::kPasteAsLayer, "レイヤ貼り付け"},
                   {cmd::kUndo, "元に戻す"},
                   {cmd::kRedo, "やり直し"},
                   {cmd::kFreeTransformButton, "自由変型"},
                   {cmd::kFlipView, "左右反転表示"},
                   {cmd::kAntialias, "アンチエイリアス表示"},
                   {cmd::kHideAll, "すべてのツールを隠す"},
                   {cmd::kHideSome, "一部のツールを隠す"}};
    ToolBarEx *bar = frame->toolBarEx();
    std::vector<QAction *> shown;
    for (QAction *action : bar->actions())
        if (!action->isSeparator())
            shown.push_back(action);
    ASSERT_EQ(shown.size(), std::size(buttons));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(commandIdOf(*shown[i]), buttons[i].id) << "button " << i;
        EXPECT_EQ(shown[i]->toolTip().toStdString(), buttons[i].tip) << buttons[i].id;
    }

    // The free transform's button: its prompt while the pointer rests on it, the idle prompt
    // once it left.
    QAction *transform = nullptr;
    for (QAction *action : bar->actions())
        if (commandIdOf(*action) == cmd::kFreeTransformButton)
            transform = action;
    ASSERT_NE(transform, nullptr);
    QWidget *button = bar->widgetForAction(transform);
    ASSERT_NE(button, nullptr);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(line().toStdString(), "自由変型モードに切り替えます。 "
                                    "変型モード中では、ボタンを左クリックで実行、"
                                    "右クリックでキャンセルします");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(line().toStdString(), "レディ");
}

constexpr int kWebSave = cmd::kSaveForWeb;
constexpr char kWebSavePrompt[] = "表示画像をWEB用画像として保存します";
constexpr int kAddLayer = 32783;
constexpr char kAddLayerPrompt[] = "標準レイヤを追加します";

// The file a report names: the text between its last " (" and the closing ")".
QString reportedPath(const QString &report) {
    const qsizetype open = report.lastIndexOf(QStringLiteral(" ("));
    return open < 0 || !report.endsWith(QLatin1Char(')'))
               ? QString()
               : report.mid(open + 2, report.size() - open - 3);
}

TEST_F(MenuPrompts, ASavedOrOpenedSetShowsItsReportUntilTheNextPromptOrHint) {
    using Act = std::function<bool(UICtrlWnd &, const std::string &)>;
    const auto list = [](UICtrlWnd &w, const std::string &path) {
        return dynamic_cast<MaterialListWnd &>(w).loadSet(path, false);
    };
    const struct Row {
        const char *name;
        int window;
        const char *file;   // where the set is saved
        const char *saved;  // the report's words before the file
        const char *opened; // after the count; null: an opened set is not reported
        Act save;
        Act open;
    } rows[] = {
        {"gradients", GradListWnd::kWindowIndex, "mine.gds", "グラデーション集を保存しました. (",
         "個のグラデーションを読み込みました. (",
         [](UICtrlWnd &w, const std::string &path) {
             // As a new user does: a copy of the fixed gradient first, so the set has one.
             auto &gradients = dynamic_cast<GradListWnd &>(w);
             return gradients.runCommand(cmd::kDuplicateGradient) && gradients.writeSet(path);
         },
         list},
        {"brush set", MtdListWnd::kWindowIndex, "mine.pbs", "ブラシ集を保存しました. (",
         "個のブラシを読み込みました. (",
         [](UICtrlWnd &w, const std::string &path) {
             return dynamic_cast<MtdListWnd &>(w).files().writeSetFile(path);
         },
         [](UICtrlWnd &w, const std::string &path) {
             return dynamic_cast<MtdListWnd &>(w).files().loadSetFile(path, false);
         }},
        {"pen-tip set", ShpListWnd::kIndex, "mine.pss", "ペン先集を保存しました. (",
         "個のペン先を読み込みました. (",
         [](UICtrlWnd &w, const std::string &path) {
             return dynamic_cast<ShpListWnd &>(w).writeSet(path);
         },
         list},
        {"palette", PalWnd::kIndex, "mine.plt", "パレットを保存しました. (", nullptr,
         [](UICtrlWnd &w, const std::string &path) {
             // Saved under a name first (no report), a colour added, then saved over that
             // file (the report).
             auto &palette = dynamic_cast<PalWnd &>(w);
             return palette.palette().saveAs(path, paletteTypeFromExt(path)) == 0 &&
                    palette.runCommand(PalWnd::kAddColor) &&
                    palette.runCommand(cmd::kOverwritePalette);
         },
         [](UICtrlWnd &w, const std::string &path) {
             auto &palette = dynamic_cast<PalWnd &>(w);
             palette.recent().add(path);
             return palette.runCommand(cmd::kRecentPalette);
         }},
        {"paper tones", ToneListWnd::kPaperIndex, "mine.tns", "トーン集を保存しました. (",
         "個のトーンを読み込みました. (",
         [](UICtrlWnd &w, const std::string &path) {
             return dynamic_cast<PatObjListWnd &>(w).saveSetTo(path);
         },
         list},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        UICtrlWnd *w = frame->objects().toolWndMngr()->window(row.window);
        ASSERT_NE(w, nullptr);

        // Saved right after a menu prompt: the report, without its line end.
        frame->showMenuPrompt(kWebSave, false);
        ASSERT_EQ(line().toStdString(), kWebSavePrompt);
        sink->queueAnswer(BoxResult::Ok);
        ASSERT_TRUE(row.save(*w, home.file(row.file)));
        const QString saved = line();
        EXPECT_TRUE(saved.startsWith(QString::fromUtf8(row.saved))) << saved.toStdString();
        EXPECT_FALSE(saved.contains(QLatin1Char('\n')));
        const QString path = reportedPath(saved);
        ASSERT_TRUE(QFileInfo::exists(path)) << saved.toStdString();
        EXPECT_EQ(frame->hintPaneId(), -1);
        // The next menu prompt takes the line.
        frame->showMenuPrompt(kAddLayer, false);
        EXPECT_EQ(line().toStdString(), kAddLayerPrompt);

        // Opened after that prompt: its own report, or the prompt stays.
        ASSERT_TRUE(row.open(*w, path.toStdString()));
        const QString opened = line();
        if (row.opened != nullptr) {
            EXPECT_TRUE(opened.contains(QString::fromUtf8(row.opened) + path + ")"))
                << opened.toStdString();
            EXPECT_FALSE(opened.contains(QLatin1Char('\n')));
        } else {
            EXPECT_EQ(opened.toStdString(), kAddLayerPrompt);
        }
        // A tool hint takes the line after a report.
        EXPECT_TRUE(frame->setHintPaneText(0x7001, QStringLiteral("ヒント")));
        EXPECT_EQ(line(), QStringLiteral("ヒント"));
    }
}

// A greyed item shows its prompt while the pointer rests on it, as an enabled one does; the
// next enabled item under the pointer shows its own again.
TEST_F(MenuPrompts, AGreyedItemUnderThePointerShowsItsPrompt) {
    UICtrlWnd *gradients = frame->objects().toolWndMngr()->window(GradListWnd::kWindowIndex);
    ASSERT_NE(gradients, nullptr);
    QMenuBar *bar = gradients->windowMenu();
    ASSERT_NE(bar, nullptr);
    const auto [menu, greyed] = find(bar->actions(), cmd::kGradientSettings);
    ASSERT_NE(menu, nullptr);
    QAction *enabled = find(menu->actions(), cmd::kNewGradient).second;
    ASSERT_NE(enabled, nullptr);
    menu->popup(QPoint(10, 10));
    greyed->setEnabled(false);
    enabled->setEnabled(true);
    const auto pointAt = [&](QAction *action) {
        const QPointF at = menu->actionGeometry(action).center();
        QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
    };
    pointAt(greyed);
    EXPECT_EQ(line().toStdString(), "現在選択されているグラデーションを修正します");
    pointAt(enabled);
    EXPECT_EQ(line().toStdString(), "新しいグラデーションを作成します");
    pointAt(greyed);
    EXPECT_EQ(line().toStdString(), "現在選択されているグラデーションを修正します");
    menu->hide();
    EXPECT_EQ(line().toStdString(), "レディ");
}

} // namespace
} // namespace morvane
