/*
 * Picks the closed and open folder icons together, from one source.
 */
#include "gui/base/layerFolderIcons.h"

#include <QApplication>
#include <QStyle>

namespace morvane {

LayerFolderIcons::LayerFolderIcons() {
    const QString closed = QStringLiteral("folder"), open = QStringLiteral("folder-open");
    // Both names are checked before either is taken: a theme with "folder" but no "folder-open"
    // supplies neither.
    if (QIcon::hasThemeIcon(closed) && QIcon::hasThemeIcon(open)) {
        closed_ = QIcon::fromTheme(closed);
        open_ = QIcon::fromTheme(open);
    } else {
        closed_ = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
        open_ = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    }
}

} // namespace morvane
