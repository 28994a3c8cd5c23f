#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/paper.h"
#include "gui/app/childFrame.h"
#include "gui/app/mainFrame.h"
#include "gui/app/mdiClient.h"
#include "gui/app/zarelApp.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"
#include "support/tempDir.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// The application object in a home folder of its own.
class ZarelAppTest : public ::testing::Test {
protected:
    ZarelAppTest() {
        guiTestApp();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME"})
            saved_.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
        fs::create_directories(home.file("Documents"));
    }
    ~ZarelAppTest() override {
        for (const auto &[name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    // A 10 x 8 picture (the smallest paper is 8 x 8), left half red, right half blue.
    std::string picture() {
        const std::string path = home.file("pic.bmp");
        std::string bytes = "BM";
        const auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>(v >> (8 * i));
        };
        const auto put16 = [&](std::uint16_t v) {
            bytes += static_cast<char>(v);
            bytes += static_cast<char>(v >> 8);
        };
        put32(54 + 32 * 8);
        put32(0);
        put32(54);
        put32(40);
        put32(10);
        put32(8);
        put16(1);
        put16(24);
        for (int i = 0; i < 6; ++i)
            put32(0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x)
                bytes += x < 5 ? std::string("\x00\x00\xff", 3) : std::string("\xff\x00\x00", 3);
            bytes += std::string(2, '\0'); // rows are padded to 4 bytes
        }
        writeFileBytes(path, bytes);
        return path;
    }

    TempDir home;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ZarelAppTest, AFirstStartMakesTheFoldersOpensTheFileAndSavesTheSettingsAtTheEnd) {
    const std::string pic = picture();
    {
        CZarelApp app({"morvane", "-Player", pic});
        ASSERT_TRUE(app.InitInstance());
        const std::string profileFolder = home.file("Documents/Morvane/profile");
        EXPECT_EQ(app.profile.prfPath, profileFolder);
        EXPECT_TRUE(fs::exists(profileFolder + "/logfile64.txt"));
        EXPECT_TRUE(app.profile.player);
        EXPECT_FALSE(app.profile.quit);

        CMainFrame *frame = app.mainFrame();
        ASSERT_NE(frame->activeChildFrame(), nullptr);
        CZarelDoc *doc = frame->activeChildFrame()->document();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->filePath(), pic);
        EXPECT_EQ(frame->statusText(2), "w  10 x h   8");
        EXPECT_TRUE(frame->windowTitle().endsWith("pic.bmp"));

        // The same path again activates the open document.
        EXPECT_EQ(app.OpenDocumentFile(pic), doc);
        EXPECT_EQ(frame->mdiClient()->subWindowList().size(), 1);
        // A file that cannot be read says why and leaves no window behind.
        QString said;
        whenModalShows<QMessageBox>([&said](QMessageBox *box) {
            said = box->text();
            box->accept();
        });
        EXPECT_EQ(app.OpenDocumentFile(home.file("missing.bmp")), nullptr);
        EXPECT_TRUE(said.contains(QString::fromUtf8(fileCauseText(FileCause::FileNotFound))))
            << said.toStdString();
        EXPECT_EQ(frame->mdiClient()->subWindowList().size(), 1);

        // The idle passes finish the view's smooth drawing and then stop.
        for (int i = 0; i < 100 && app.OnIdle(i); ++i) {
        }
        EXPECT_FALSE(app.idleViews(2));

        frame->close();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    QSettings saved(home.file(".config/Vestrel/Morvane.ini").c_str(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("config/prfflags").toInt(), 0x703);
    EXPECT_EQ(saved.value("config/userpath").toString().toStdString(),
              home.file("Documents/Morvane"));
}

TEST_F(ZarelAppTest, AFileThatCannotBeOpenedEndsTheStartUnlessAPlayerIsToQuit) {
    {
        CZarelApp plain({"morvane", home.file("none.mvs")});
        // Someone is there to read why the file did not open.
        whenModalShows<QMessageBox>([](QMessageBox *box) { box->accept(); });
        EXPECT_FALSE(plain.InitInstance());
        plain.ExitInstance();
    }
    CZarelApp player({"morvane", "-player", "-quit", home.file("none.mvs")});
    ASSERT_TRUE(player.InitInstance());
    EXPECT_TRUE(player.mainFrame()->isVisible());
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(player.mainFrame()->isVisible());
    player.ExitInstance();
}

TEST_F(ZarelAppTest, PasteAsANewPictureOpensADocumentOfTheClipboardsPicture) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.mainFrame();
    QGuiApplication::clipboard()->clear();
    CommandState state;
    ASSERT_TRUE(app.commandState(CZarelApp::kPasteNewPicture, state));
    EXPECT_FALSE(state.enabled) << "nothing to paste";

    auto *data = new QMimeData;
    data->setData("image/bmp", QByteArray::fromStdString(readFileBytes(picture())));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(app.commandState(CZarelApp::kPasteNewPicture, state));
    EXPECT_TRUE(state.enabled);
    const auto before = frame->mdiClient()->subWindowList().size();
    ASSERT_TRUE(app.runCommand(CZarelApp::kPasteNewPicture));
    ASSERT_EQ(frame->mdiClient()->subWindowList().size(), before + 1);
    CZarelDoc *doc = frame->activeChildFrame()->document();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->paper()->size(), (Size{10, 8}));
    std::uint32_t pixel = 0;
    ASSERT_TRUE(doc->paper()->composite().isValid());
    ASSERT_TRUE(doc->paper()->layers().at(0)->getPixel({7, 2}, pixel));
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);

    QGuiApplication::clipboard()->clear();
    frame->close();
    app.ExitInstance();
}

} // namespace
} // namespace morvane
