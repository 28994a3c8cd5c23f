#include "gui/base/fileMruDlg.h"
#include "gui/base/recentFileList.h"
#include "guiTestApp.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace morvane {
namespace {

namespace fs = std::filesystem;

class FileMruDialog : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        fs::create_directories(dir_ / "sub");
        std::ofstream(dir_ / "sub" / "brushes.pbs") << "x";
    }
    TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

TEST_F(FileMruDialog, OpenReturnsChosenFileAndItsFolder) {
    std::string folder = (dir_ / "sub").string();
    std::string path;
    QString shownTitle;
    QStringList shownFilters;
    QString startDir;
    bool nonNative = false;
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        shownTitle = dlg->windowTitle();
        shownFilters = dlg->nameFilters();
        startDir = dlg->directory().absolutePath();
        nonNative = dlg->testOption(QFileDialog::DontUseNativeDialog);
        dlg->selectFile("brushes.pbs");
        static_cast<QDialog *>(dlg)->accept(); // what the Open or Save button does
    });
    ASSERT_TRUE(runFileMruDialog(nullptr, true, "ブラシ集を開く", ".pbs",
                                 "Brush set(*.pbs)|*.pbs||", folder, path));
    EXPECT_EQ(shownTitle, QString::fromUtf8("ブラシ集を開く"));
    EXPECT_EQ(shownFilters, QStringList{"Brush set(*.pbs)"});
    EXPECT_EQ(startDir.toStdString(), (dir_ / "sub").string());
    EXPECT_TRUE(nonNative);
    EXPECT_EQ(path, (dir_ / "sub" / "brushes.pbs").string());
    EXPECT_EQ(folder, (dir_ / "sub").string());
}

TEST_F(FileMruDialog, OpenRefusesAMissingFile) {
    std::string folder = dir_.string();
    std::string path = "unchanged";
    bool stillOpen = false;
    bool warned = false;
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFile);
        whenModalShows<QMessageBox>([&](QMessageBox *box) {
            warned = true;
            box->accept();
        });
        dlg->selectFile("absent.pbs");
        static_cast<QDialog *>(dlg)->accept(); // refused: the file must exist
        stillOpen = dlg->isVisible();
        dlg->reject();
    });
    EXPECT_FALSE(runFileMruDialog(nullptr, true, "", "pbs", "", folder, path));
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(folder, dir_.string());
}

TEST_F(FileMruDialog, SaveAddsDefaultExtensionToANewName) {
    std::string folder = dir_.string();
    std::string path;
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
        dlg->selectFile("shortcuts");
        static_cast<QDialog *>(dlg)->accept(); // what the Open or Save button does
    });
    ASSERT_TRUE(runFileMruDialog(nullptr, false, "ショートカット設定の保存", ".scs",
                                 "Shortcut set (*.scs)|*.scs||", folder, path, "default"));
    EXPECT_EQ(path, (dir_ / "shortcuts.scs").string());
    EXPECT_EQ(folder, dir_.string());
}

TEST_F(FileMruDialog, CancelChangesNothing) {
    std::string folder = dir_.string();
    std::string path = "before";
    whenModalShows<QFileDialog>([](QFileDialog *dlg) { dlg->reject(); });
    EXPECT_FALSE(runFileMruDialog(nullptr, false, "t", "png", "", folder, path, "x"));
    EXPECT_EQ(path, "before");
    EXPECT_EQ(folder, dir_.string());
}

// What a click on the folder button opens: the menu on the screen with its items (the menu
// is closed again). A menu that runs its own event loop is looked at from inside it.
struct OpenedMenu {
    QRect geometry;
    QList<QAction *> items;
};
OpenedMenu clickFolderButton(QToolButton &button) {
    OpenedMenu seen;
    QTimer::singleShot(0, [&seen] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            seen = {menu->geometry(), menu->actions()};
            menu->hide();
        }
    });
    button.click();
    QCoreApplication::processEvents();
    return seen;
}

TEST_F(FileMruDialog, TheFolderButtonRegistersAndOpensFavouriteFolders) {
    FileMruDlg dlg(true, {}, {}, "All (*)|*||", nullptr);
    auto *button = dlg.findChild<QToolButton *>(QStringLiteral("favouriteFolders"));
    ASSERT_NE(button, nullptr);
    const auto shown = [button] { return clickFolderButton(*button).items; };
    const std::string sub = (dir_ / "sub").string();
    const std::string gone = (dir_ / "gone").string();
    fs::create_directories(gone);
    dlg.setDirectory(QString::fromStdString(gone));
    shown()[0]->trigger(); // "フォルダを登録"
    dlg.setDirectory(QString::fromStdString(sub));
    shown()[0]->trigger();
    EXPECT_EQ(favouriteFolders().entries()[0], sub);
    EXPECT_EQ(favouriteFolders().entries()[1], gone);
    EXPECT_EQ(shown()[0]->text(), QStringLiteral("フォルダを登録"));
    // Choosing a folder changes to it and moves it to the top.
    dlg.setDirectory(QDir::rootPath());
    shown()[3]->trigger();
    EXPECT_EQ(dlg.directory().absolutePath().toStdString(), gone);
    EXPECT_EQ(favouriteFolders().entries()[0], gone);
    // A folder that is gone leaves the list.
    fs::remove(gone);
    shown()[2]->trigger();
    EXPECT_EQ(favouriteFolders().entries()[0], sub);
    EXPECT_EQ(favouriteFolders().entries().size(), 1u);
    while (!favouriteFolders().entries().empty())
        favouriteFolders().remove(0);
    const QList<QAction *> empty = shown();
    ASSERT_EQ(empty.size(), 3);
    EXPECT_FALSE(empty[2]->isEnabled());
}

// The folder menu hangs from the button's bottom-right corner, its right edge there; where
// that would put it past the screen's edge, it is moved back onto the screen.
TEST_F(FileMruDialog, TheFolderMenuOpensRightAlignedUnderTheButtonAndStaysOnTheScreen) {
    FileMruDlg dlg(true, {}, {}, "All (*)|*||", nullptr);
    dlg.show();
    QCoreApplication::processEvents();
    auto *button = dlg.findChild<QToolButton *>(QStringLiteral("favouriteFolders"));
    ASSERT_NE(button, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto corner = [button] {
        return button->mapToGlobal(QPoint(button->width(), button->height()));
    };
    struct Case {
        const char *what;
        QPoint cornerAt; // from the screen's top-left, give or take the window's frame
        bool fits;
    };
    const Case cases[] = {
        {"mid-screen", {screen.width() / 2, screen.height() / 3}, true},
        {"near the left edge", {10, screen.height() / 3}, false},
        {"near the bottom", {screen.width() / 2, screen.height() - 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dlg.move(dlg.pos() + screen.topLeft() + c.cornerAt - corner());
        const OpenedMenu menu = clickFolderButton(*button);
        ASSERT_FALSE(menu.items.isEmpty());
        EXPECT_TRUE(screen.contains(menu.geometry));
        if (c.fits) {
            EXPECT_EQ(menu.geometry.x() + menu.geometry.width(), corner().x());
            EXPECT_EQ(menu.geometry.y(), corner().y());
        }
    }
}

// A window that writes down the parts it was asked to paint.
class PaintedWindow : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override { painted += event->region(); }
};

// A dialog the user answered leaves the screen at once, and the windows it covered paint the
// part it covered before the work that follows holds the event loop; a window it did not
// cover is left alone.
TEST_F(FileMruDialog, AnAnsweredDialogLeavesAndTheWindowsUnderItPaint) {
    PaintedWindow under, beside;
    under.setGeometry(100, 100, 400, 300);
    beside.setGeometry(600, 100, 200, 200);
    QDialog dialog;
    dialog.setGeometry(150, 150, 200, 100);
    for (QWidget *w : {static_cast<QWidget *>(&under), static_cast<QWidget *>(&beside),
                       static_cast<QWidget *>(&dialog)})
        w->show();
    QCoreApplication::processEvents();
    under.painted = {};
    beside.painted = {};
    const QRect covered(under.mapFromGlobal(dialog.frameGeometry().topLeft()),
                        dialog.frameGeometry().size());

    leaveScreenBeforeWork(dialog);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QRegion(covered.intersected(under.rect())).subtracted(under.painted).isEmpty());
    EXPECT_TRUE(beside.painted.isEmpty());
}

TEST(FileMruFilter, NameFiltersFromFilterText) {
    const struct {
        const char *text;
        QStringList filters;
    } cases[] = {
        {"Brush set(*.pbs)|*.pbs||", {"Brush set(*.pbs)"}},
        {"Images|*.png;*.jpg||", {"Images (*.png *.jpg)"}},
        {"cursor file (*.cur/*.ani)|*.cur;*.ani||", {"cursor file (*.cur/*.ani) (*.cur *.ani)"}},
        {"Tone set (*.tns;*.tnx)|*.tns;*.tnx|All|*.*||", {"Tone set (*.tns *.tnx)", "All (*.*)"}},
        {"", {}},
        {"no pattern", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nameFiltersFromFilterText(c.text), c.filters);
    }
}

} // namespace
} // namespace morvane
