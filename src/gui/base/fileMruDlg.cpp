#include "gui/base/fileMruDlg.h"

#include "core/base/pathUtil.h"
#include "gui/base/fileNameIconProvider.h"
#include "gui/base/recentFileList.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace morvane {

namespace {

QString qstr(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Qt's own dialog greys its Open button while the typed name is a file its name filter does
// not list, though Return opens that file: the button is given back as long as the name
// field names an existing file.
class TypedFileOpener : public QObject {
public:
    TypedFileOpener(QFileDialog &dlg, QLineEdit &name, QPushButton &open)
        : QObject(&dlg), dlg_(dlg), name_(name), open_(open) {
        // After the dialog's own update of the button, which it connected first.
        connect(&name, &QLineEdit::textChanged, this, [this] { giveBack(); });
        open.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &open_ && event->type() == QEvent::EnabledChange)
            giveBack();
        return QObject::eventFilter(watched, event);
    }

private:
    void giveBack() {
        if (!open_.isEnabled() && namesFile())
            open_.setEnabled(true);
    }
    bool namesFile() const {
        const QString text = name_.text();
        return dlg_.acceptMode() == QFileDialog::AcceptOpen && !text.isEmpty() &&
               QFileInfo(dlg_.directory().filePath(text)).isFile();
    }

    QFileDialog &dlg_;
    QLineEdit &name_;
    QPushButton &open_;
};

// Fills the favourite-folder menu as it stands now.
void fillFolderMenu(QFileDialog &dlg, QMenu &menu) {
    menu.clear();
    QObject::connect(
        menu.addAction(QStringLiteral("フォルダを登録")), &QAction::triggered, &dlg,
        [&dlg] { favouriteFolders().add(dlg.directory().absolutePath().toStdString()); });
    menu.addSeparator();
    RecentFileList &folders = favouriteFolders();
    if (folders.entries().empty()) {
        menu.addAction(QStringLiteral("お気に入りフォルダ"))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < folders.entries().size(); ++i) {
        const std::string folder = folders.entries()[i];
        QAction *item = menu.addAction(qstr(folders.displayText(i)));
        QObject::connect(item, &QAction::triggered, &dlg, [&dlg, folder, i] {
            if (!QDir(qstr(folder)).exists()) {
                QApplication::beep();
                favouriteFolders().remove(i);
                return;
            }
            dlg.setDirectory(qstr(folder));
            favouriteFolders().add(folder);
        });
    }
}

} // namespace

void prepareFileDialog(QFileDialog &dlg) {
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // Qt's own dialog deletes and renames entries from its list (the Delete key, F2, its
    // context menu). A dialog that only picks something to read has no business changing the
    // disk: one key in the wrong place would remove a folder of pictures or the program's own.
    if (dlg.acceptMode() == QFileDialog::AcceptOpen)
        dlg.setOption(QFileDialog::ReadOnly);
    static FileNameIconProvider names;
    dlg.setIconProvider(&names);
    auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (name != nullptr && open != nullptr)
        new TypedFileOpener(dlg, *name, *open);
}

FileMruDlg::FileMruDlg(bool open, std::string_view defaultExt, std::string_view initialName,
                       std::string_view filter, QWidget *parent)
    : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    prepareFileDialog(*this);
    setDefaultSuffix(qstr(defaultExt));
    const QStringList filters = nameFiltersFromFilterText(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!initialName.empty())
        selectFile(qstr(initialName));
    addFavouriteFolderButton(*this);
}

void addFavouriteFolderButton(QFileDialog &dlg) {
    auto *button = new QToolButton(&dlg);
    button->setObjectName(QStringLiteral("favouriteFolders"));
    button->setIcon(dlg.style()->standardIcon(QStyle::SP_DirLinkIcon));
    button->setToolTip(QStringLiteral("お気に入りフォルダ"));
    auto *menu = new QMenu(button);
    // The menu hangs from the button's bottom-right corner, its right edge there, so that it
    // opens towards the dialog rather than past its edge; a menu that would leave the screen is
    // moved back onto it by the menu itself.
    QObject::connect(button, &QToolButton::clicked, menu, [&dlg, button, menu] {
        fillFolderMenu(dlg, *menu);
        const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
        menu->popup(corner - QPoint(menu->sizeHint().width(), 0));
    });
    // Qt's own dialog lays its top row out in a grid: the button goes at its right end.
    if (auto *grid = qobject_cast<QGridLayout *>(dlg.layout()))
        grid->addWidget(button, 0, grid->columnCount());
}

QStringList nameFiltersFromFilterText(std::string_view filter) {
    QStringList out;
    const QStringList parts = qstr(filter).split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &desc = parts[i];
        if (desc.isEmpty())
            break;
        const QString &patterns = parts[i + 1];
        QString spaced = patterns;
        spaced.replace(u';', u' ');
        if (desc.endsWith(u'(' + patterns + u')'))
            out << QString(desc).replace(desc.size() - patterns.size() - 1, patterns.size(),
                                         spaced);
        else
            out << desc + QStringLiteral(" (") + spaced + u')';
    }
    return out;
}

bool runFileMruDialog(QWidget *owner, bool open, std::string_view title,
                      std::string_view defaultExt, std::string_view filter, std::string &folder,
                      std::string &path, std::string_view initialName) {
    if (!defaultExt.empty() && defaultExt.front() == '.')
        defaultExt.remove_prefix(1);
    FileMruDlg dlg(open, defaultExt, initialName, filter, owner);
    if (open)
        dlg.setFileMode(QFileDialog::ExistingFile);
    if (!title.empty())
        dlg.setWindowTitle(qstr(title));
    if (!folder.empty())
        dlg.setDirectory(qstr(folder));
    if (!execFileDialog(dlg, path))
        return false;
    folder = getFolder(path);
    return true;
}

bool execFileDialog(QFileDialog &dlg, std::string &path) {
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty())
        return false;
    path = chosen.front().toStdString();
    leaveScreenBeforeWork(dlg);
    return true;
}

void leaveScreenBeforeWork(QDialog &dlg) {
    const QRect area = dlg.frameGeometry();
    dlg.hide();
    // Drawn here rather than when the window system asks: its request would wait for the
    // event loop, which the work is about to hold.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == &dlg || !window->isVisible())
            continue;
        const QRect covered = area.intersected(window->frameGeometry());
        if (!covered.isEmpty())
            window->repaint(QRect(window->mapFromGlobal(covered.topLeft()), covered.size()));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace morvane
