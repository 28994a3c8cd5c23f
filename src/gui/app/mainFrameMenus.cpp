// The menu bar: the File menu's document commands and the Edit menu's undo and clipboard
// commands. Each item sends its command through the frame's routing; the items' states and
// keys are brought up to date as a menu opens.
#include "gui/app/mainFrame.h"
#include "gui/app/menuPreparation.h"
#include "gui/app/recentFilesMenu.h"

#include <QMenu>
#include <QMenuBar>

#include <span>

namespace morvane {

namespace {

struct MenuItem {
    int command; // 0: a separator
    const char *text;
};

constexpr MenuItem kFileMenu[] = {
    {57600, "新規作成(&N)...\tCtrl+N"},
    {57601, "開く(&O)...\tCtrl+O"},
    {32849, "スクリプトを開く(&E)..."},
    {32927, "復帰(&L)"},
    {32893, "スキャナから開く(&I)..."},
    {0, nullptr},
    {57602, "閉じる(&C)"},
    {57603, "上書き保存(&S)\tCtrl+S"},
    {0, nullptr},
    {57607, "印刷(&P)...\tCtrl+P"},
    {57609, "印刷プレビュー(&V)..."},
    {57606, "プリンタの設定(&R)..."},
    {0, nullptr},
    {57616, "最近使ったファイル"},
};

constexpr MenuItem kEditMenu[] = {
    {57643, "元に戻す(&U)\tCtrl+Z"},       {32787, "やり直し(&R)\tCtrl+Y"},
    {32864, "アンドゥメモリの解放(&M)"},   {0, nullptr},
    {57634, "全体のコピー(&C)"},           {32852, "レイヤのコピー(&L)"},
    {57635, "レイヤの切り取り(&T)"},       {32853, "新規レイヤとして貼り付け(&P)"},
    {32851, "新規画像として貼り付け(&I)"},
};

QMenu *addCommandMenu(CMainFrame &frame, const QString &title, std::span<const MenuItem> items) {
    QMenu *menu = frame.menuBar()->addMenu(title);
    for (const MenuItem &item : items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = makeCommandAction(QString::fromUtf8(item.text), item.command, menu);
        QObject::connect(action, &QAction::triggered, &frame,
                         [&frame, id = item.command] { frame.routeCommand(id); });
        menu->addAction(action);
    }
    QObject::connect(menu, &QMenu::aboutToShow, &frame,
                     [&frame, menu] { frame.preparePopupMenu(*menu); });
    return menu;
}

} // namespace

void CMainFrame::createMenus() {
    QMenu *file = addCommandMenu(*this, QStringLiteral("ファイル(&F)"), kFileMenu);
    connect(file, &QMenu::aboutToShow, this, [this, file] { updateRecentFileMenu(*file, *this); });
    addCommandMenu(*this, QStringLiteral("編集(&E)"), kEditMenu);
}

} // namespace morvane
