/*
 * Rebuilds the recent-file items of a menu from the shared list, using sixteen consecutive command
 * ids. Items left by the previous call are deleted first, then the placeholder takes the first
 * file and the others are inserted after it, so repeated calls do not pile up items. A menu
 * without the placeholder gets no new items.
 */
#include "gui/app/recentFilesMenu_p.h"

#include "gui/app/mainFrame_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/menuBuilder.h"
#include "gui/base/recentFileList.h"

#include <QMenu>

namespace morvane {

void updateRecentFileMenu(QMenu &menu, CMainFrame &frame) {
    constexpr int first = CZarelApp::kRecentFile;
    constexpr int last = first + 15;
    QAction *placeholder = nullptr;
    for (QAction *item : menu.actions()) {
        const int id = commandIdOf(*item);
        if (id == first)
            placeholder = item;
        else if (id > first && id <= last)
            delete item;
    }
    if (placeholder == nullptr)
        return;
    const RecentFileList &files = recentFiles();
    if (files.entries().empty()) {
        placeholder->setText(QStringLiteral("最近使ったファイル"));
        placeholder->setEnabled(false);
        return;
    }
    // Looked up only after the old items are gone, so it cannot point to a deleted one; null
    // appends at the end of the menu.
    QAction *before = nullptr;
    const QList<QAction *> items = menu.actions();
    const qsizetype at = items.indexOf(placeholder);
    if (at + 1 < items.size())
        before = items[at + 1];
    // The limit of 16 matches the id range first to first + 15, which the deletion above covers; a
    // further item would stay behind on the next call.
    for (std::size_t i = 0; i < files.entries().size() && i < 16; ++i) {
        QString name = QString::fromStdString(files.displayText(i));
        name.replace(u'&', QStringLiteral("&&"));
        const QString text = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(name);
        if (i == 0) {
            placeholder->setText(text);
            placeholder->setEnabled(true);
            continue;
        }
        const int id = first + static_cast<int>(i);
        QAction *item = makeCommandAction(text, id, &menu);
        QObject::connect(item, &QAction::triggered, &frame,
                         [&frame, id] { frame.routeCommand(id); });
        menu.insertAction(before, item);
    }
}

} // namespace morvane
