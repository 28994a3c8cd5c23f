// Every file dialog of the program is set up alike: entries told by name, never read; an Open
// button that takes a typed file the name filter hides; a preview that reads only the regular
// files of a picture type; an open dialog that changes nothing on the disk.
#include "gui/base/fileMruDlg.h"
#include "gui/base/fileNameIconProvider.h"
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/prevFileDlg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace morvane {
namespace {

constexpr const char *kPaperFilter = "Paper file (*.mvp)|*.mvp|All files (*)|*||";

std::unique_ptr<QFileDialog> makeDialog(int kind) {
    switch (kind) {
    case 0:
        return std::make_unique<FileMruDlg>(true, "", "", kPaperFilter, nullptr);
    case 1:
        return std::make_unique<PrevFileMruDlg>(true, "", kPaperFilter, nullptr);
    default:
        return std::make_unique<FileMruDlg>(false, "mvp", "", kPaperFilter, nullptr);
    }
}

TEST(FileDialogSetup, EveryDialogTellsEntriesByName) {
    guiTestApp();
    for (int kind = 0; kind < 3; ++kind) {
        const std::unique_ptr<QFileDialog> dlg = makeDialog(kind);
        EXPECT_NE(dynamic_cast<const FileNameIconProvider *>(dlg->iconProvider()), nullptr) << kind;
    }
}

// Shows the dialog in folder and lets it list the folder's entries.
void showListed(QFileDialog &dlg, const std::string &folder) {
    QEventLoop loop;
    auto *model = dlg.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    dlg.setDirectory(QString::fromStdString(folder));
    dlg.show();
    loop.exec();
}

TEST(FileDialogSetup, TheOpenButtonTakesATypedFileTheFilterHides) {
    guiTestApp();
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("picture.png"), "x"));
    ASSERT_TRUE(writeFileBytes(dir.file("paper.mvp"), "x"));
    std::filesystem::create_directory(dir.file("sub"));
    ASSERT_TRUE(writeFileBytes(dir.file("sub/drawn.png"), "x"));
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<QFileDialog> dlg = makeDialog(kind);
        dlg->setFileMode(QFileDialog::ExistingFiles);
        ASSERT_NO_FATAL_FAILURE(showListed(*dlg, dir.path()));
        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dlg->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(buttons, nullptr);
        QPushButton *open = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        for (const std::string &typed :
             {std::string("paper.mvp"), std::string("picture.png"), dir.file("picture.png")}) {
            name->clear();
            for (const QChar c : QString::fromStdString(typed)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(name, &press);
                QApplication::processEvents();
            }
            EXPECT_TRUE(open->isEnabled()) << typed;
        }
    }
}

// An open dialog only picks what to read: its Delete key and F2 neither remove nor rename an
// entry. Qt's question before a delete is answered yes, so a dialog that deletes would.
TEST(FileDialogSetup, OpenDialogsNeitherDeleteNorRenameEntries) {
    guiTestApp();
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir.file("paper.mvp"), "x"));
    std::filesystem::create_directory(dir.file("folder"));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(10);
    for (int kind = 0; kind < 2; ++kind) {
        const std::unique_ptr<QFileDialog> dlg = makeDialog(kind);
        ASSERT_NO_FATAL_FAILURE(showListed(*dlg, dir.path()));
        auto *model = dlg->findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        std::vector<QShortcut *> deleteKeys;
        for (QShortcut *key : dlg->findChildren<QShortcut *>())
            if (key->key() == QKeySequence(QKeySequence::Delete))
                deleteKeys.push_back(key);
        ASSERT_FALSE(deleteKeys.empty()) << kind;
        for (const char *name : {"paper.mvp", "folder"}) {
            SCOPED_TRACE(std::to_string(kind) + " " + name);
            const QModelIndex entry = model->index(QString::fromStdString(dir.file(name)));
            ASSERT_TRUE(entry.isValid());
            // The entry chosen in both of the dialog's views, as a click on it does.
            for (auto *view : dlg->findChildren<QAbstractItemView *>()) {
                if (view->model() != model)
                    continue;
                view->setCurrentIndex(entry);
                view->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
            }
            for (QShortcut *key : deleteKeys)
                emit key->activated();
            for (auto *view : dlg->findChildren<QAbstractItemView *>()) {
                if (view->model() != model)
                    continue;
                QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                QApplication::sendEvent(view, &f2);
                EXPECT_TRUE(view->viewport()->findChildren<QLineEdit *>().isEmpty())
                    << "no name editor opened";
            }
            EXPECT_TRUE(std::filesystem::exists(dir.file(name)));
        }
    }
}

TEST(FileDialogSetup, ThePreviewReadsNoSpecialFile) {
    guiTestApp();
    TempDir dir;
    // Opening a pipe for reading waits for a writer that never comes.
    ASSERT_EQ(mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    ASSERT_TRUE(writeFileBytes(dir.file("picture"), "\x89PNG"));
    PrevFileDlg dlg(true, "", kPaperFilter, nullptr);
    EXPECT_FALSE(dlg.loadPreview(dir.file("pipe.png")));
    EXPECT_FALSE(dlg.loadPreview(dir.file("picture"))) << "a name of no picture type";
    EXPECT_TRUE(dlg.preview().isNull());
}

} // namespace
} // namespace morvane
