/*
 * Drives browseForFolder through a real modal QFileDialog in a temporary folder. A handler
 * registered with whenModalShows plays the user; it has to be set up first, because the call
 * blocks until the dialog closes. The returned bool and the in-out path are checked together: a
 * chosen folder replaces the path, a cancel leaves it as it was.
 */
#include "gui/base/folderDialog.h"
#include "guiTestApp.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QFileDialog>

#include <filesystem>

namespace morvane {
namespace {

namespace fs = std::filesystem;

class FolderDialog : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        fs::create_directories(dir_ / "backup");
    }
    // Declared before dir_, whose initialiser calls tmp_.path(): members are initialised in
    // declaration order.
    TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

TEST_F(FolderDialog, StartsInThePathAndReturnsTheChosenFolder) {
    std::string path = dir_.string();
    QString startDir;
    QString title;
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        startDir = dlg->directory().absolutePath();
        title = dlg->windowTitle();
        EXPECT_EQ(dlg->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dlg->testOption(QFileDialog::ReadOnly)) << "no folder deleted from it";
        dlg->selectFile(QString::fromStdString((dir_ / "backup").string()));
        // The cast is needed because QFileDialog makes accept() protected, while in QDialog it is
        // public.
        static_cast<QDialog *>(dlg)->accept(); // what the Open or Save button does
    });
    ASSERT_TRUE(browseForFolder(nullptr, "バックアップ保存フォルダ設定", path));
    EXPECT_EQ(startDir.toStdString(), dir_.string());
    EXPECT_EQ(title, QString::fromUtf8("バックアップ保存フォルダ設定"));
    EXPECT_EQ(path, (dir_ / "backup").string());
}

TEST_F(FolderDialog, CancelKeepsThePath) {
    std::string path = dir_.string();
    whenModalShows<QFileDialog>([](QFileDialog *dlg) { dlg->reject(); });
    EXPECT_FALSE(browseForFolder(nullptr, "t", path));
    EXPECT_EQ(path, dir_.string());
}

} // namespace
} // namespace morvane
