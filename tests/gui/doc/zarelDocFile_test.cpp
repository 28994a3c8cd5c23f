// A document's life on disk: edit, undo and redo, save and reopen; saves that fail; scripts
// recorded from sent commands and played back; the external-change and write checks.
#include "docTestSupport.h"

#include "core/base/appException.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "platform/accessCheck.h"
#include "platform/file.h"
#include "platform/kanaWidth.h"
#include "support/dibRows.h"
#include "support/tempDir.h"
#include "support/unprivileged.h"

#include <QFileInfo>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The composite image's bytes, row by row.
std::vector<std::uint8_t> compositeBytes(CZarelDoc &doc) {
    std::vector<std::uint8_t> bytes;
    XDib32 &image = *doc.paper()->composite();
    const Size size = doc.paper()->size();
    for (std::int32_t y = 0; y < size.h; ++y) {
        const std::uint8_t *row = image.getPixelPtr(0, y);
        bytes.insert(bytes.end(), row, row + 4 * size.w);
    }
    return bytes;
}

// Access rights as a fixed answer.
class FixedRights : public AccessCheck {
public:
    std::uint32_t rights = 0;
    int isVirtualized() override { return 0; }
    int effectiveRights(std::string_view, int, std::uint32_t &mask) override {
        mask = rights;
        return 1;
    }
    bool load() override { return true; }
};

class FileTest : public DocFixture {
protected:
    void TearDown() override {
        CZarelDoc::setClock(nullptr);
        DocFixture::TearDown();
    }
    TempDir dir;
};

TEST_F(FileTest, EditUndoRedoSaveAndReopenGiveTheSamePaper) {
    const std::string path = dir.file("first.mvp");
    ASSERT_TRUE(doc->newPaper({40, 30}, 150));
    ASSERT_TRUE(doc->DoSave(path, true));
    EXPECT_EQ(doc->pathName(), path);

    Window second;
    ASSERT_TRUE(second.doc->OnOpenDocument(path));
    CZarelDoc &d = *second.doc;
    EXPECT_EQ(d.paper()->size(), (Size{40, 30}));
    EXPECT_FALSE(d.IsModified());
    ASSERT_TRUE(d.cmdPaperColor(0x336699));
    const std::vector<std::uint8_t> coloured = compositeBytes(d);
    ASSERT_TRUE(d.cmdPaperSize(0, {50, 30}));
    EXPECT_TRUE(d.IsModified());
    ASSERT_TRUE(d.doUndo(true));
    EXPECT_EQ(d.paper()->size(), (Size{40, 30}));
    EXPECT_EQ(compositeBytes(d), coloured);
    ASSERT_TRUE(d.doUndo(false));
    EXPECT_EQ(d.paper()->size(), (Size{50, 30}));
    const std::vector<std::uint8_t> edited = compositeBytes(d);
    ASSERT_TRUE(d.DoSave(path, true));
    EXPECT_FALSE(d.IsModified());

    Window third;
    ASSERT_TRUE(third.doc->OnOpenDocument(path));
    EXPECT_EQ(third.doc->paper()->size(), (Size{50, 30}));
    EXPECT_EQ(third.doc->paper()->paperColor() & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(compositeBytes(*third.doc), edited);
    // The overwritten file was kept as a backup generation beside it.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file("1.first.mvp.bkup"))));
}

// The thumbnails the layer window draws, row by row: the pixels of each row's thumbnail.
std::vector<std::string> layerThumbnails(CZarelDoc &doc) {
    std::vector<std::string> rows;
    for (std::int32_t i = 0; i < doc.paperIF().layerCount(); ++i) {
        LayerInfo info;
        resetLayerInfo(info, 0);
        EXPECT_TRUE(doc.paperIF().layerInfo(i, info));
        rows.push_back(info.thumbnail != nullptr && info.thumbnail->isValid()
                           ? test::dibRows(*info.thumbnail)
                           : std::string());
    }
    return rows;
}

// A folder of two layers drawn on with strokes shows, once saved and opened again, the
// thumbnails it showed before the save.
TEST_F(FileTest, ReopenedPaperShowsTheThumbnailsItWasSavedWith) {
    const Size size{1400, 1050};
    ASSERT_TRUE(doc->newPaper(size, 150));
    DocumentSender sender(*doc);
    LayerSenders layers(sender);
    LayerDesc folder;
    folder.rect = Box::fromSize(size);
    folder.flags = LayerDesc::kVisible | LayerDesc::kFolder;
    ASSERT_TRUE(layers.cmdNewLayer(folder));
    for (std::int32_t i = 0; i < 2; ++i) {
        LayerDesc inside;
        inside.index = static_cast<std::uint16_t>(1 + i);
        inside.rect = Box::fromSize(size);
        inside.flags = LayerDesc::kVisible;
        inside.depth = 1;
        ASSERT_TRUE(layers.cmdNewLayer(inside));
        const Point stroke[] = {{(10 + 300 * i) << 16, 20 << 16},
                                {700 << 16, (400 + 100 * i) << 16},
                                {1380 << 16, 1000 << 16}};
        ASSERT_TRUE(doc->cmdStrokePolyline(2 + i, stroke));
    }
    const std::vector<std::string> drawn = layerThumbnails(*doc);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_NE(drawn[2], drawn[0]) << "the strokes drew nothing";
    const std::string path = dir.file("folder.mvp");
    ASSERT_TRUE(doc->DoSave(path, true));

    Window reopened;
    ASSERT_TRUE(reopened.doc->OnOpenDocument(path));
    EXPECT_TRUE(layerThumbnails(*reopened.doc) == drawn);
}

TEST_F(FileTest, FailedSaveLeavesTheOldFileAndTheDocumentModified) {
    const std::string path = dir.file("picture.gif");
    ASSERT_TRUE(writeFileBytes(path, "old contents"));
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->cmdPaperColor(0x102030));
    const std::uint32_t bits = doc->getModifiedBits();
    EXPECT_FALSE(doc->DoSave(path, true));
    EXPECT_EQ(readFileBytes(path), "old contents");
    EXPECT_EQ(doc->getModifiedBits(), bits);
    EXPECT_TRUE(sink.showed("(17)"));
    // The undo history survives a failed save even when saves clear it.
    CZarelDoc::settings().saveUndoClean = true;
    EXPECT_FALSE(doc->DoSave(path, true));
    EXPECT_FALSE(doc->cmdMngr().undoStack().undoList().empty());
}

TEST_F(FileTest, SavedTypeDecidesWhetherTheDocumentStaysModified) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    struct Case {
        const char *name;
        bool psdClean;
        bool modified;
    } cases[] = {
        {"a.mvp", false, false},
        {"a.png", false, false}, // one layer, no masks, no selection: nothing lost
        {"a.psd", false, true},
        {"b.psd", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CZarelDoc::settings().psdSaveClean = c.psdClean;
        ASSERT_TRUE(doc->cmdPaperColor(0x010203));
        ASSERT_TRUE(doc->DoSave(dir.file(c.name), false));
        EXPECT_EQ(doc->IsModified(), c.modified);
    }
}

// PSD has no paper colour: Save As PSD turns one other than white into a layer first, says
// so, and the file opens as the same picture. A white paper is saved as it is, silently.
TEST_F(FileTest, SaveAsPsdKeepsAPaperColourOtherThanWhite) {
    const auto colours = [](CZarelDoc &d) {
        std::vector<std::uint8_t> rgb = compositeBytes(d);
        for (std::size_t i = 3; i < rgb.size(); i += 4)
            rgb[i] = 0;
        return rgb;
    };
    const char *notice = "白以外の用紙色が使用されています。";
    ASSERT_TRUE(doc->newPaper({40, 30}));
    ASSERT_TRUE(doc->cmdPaperColor(0x3366CC));
    const std::vector<std::uint8_t> before = colours(*doc);
    frame.savePath = dir.file("coloured.psd");
    ASSERT_TRUE(doc->DoSave({}, true));
    EXPECT_TRUE(sink.showed(notice));
    Window second;
    ASSERT_TRUE(second.doc->OnOpenDocument(frame.savePath));
    EXPECT_EQ(colours(*second.doc), before);

    sink.shown.clear();
    ASSERT_TRUE(second.doc->DoSave(dir.file("white.psd"), true));
    EXPECT_FALSE(sink.showed(notice));
}

TEST_F(FileTest, SaveAsAppendsTheFilterExtensionAndAsksBeforeReplacing) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(writeFileBytes(dir.file("named.png"), "x"));
    CZarelDoc::settings().imageSavePath = dir.path();
    frame.savePath = dir.file("named");
    frame.saveFilter = 4;
    sink.answers = {BoxResult::Cancel};
    EXPECT_FALSE(doc->DoSave({}, true));
    EXPECT_TRUE(sink.showed("は既に存在しています。上書きしますか？"));
    EXPECT_EQ(readFileBytes(dir.file("named.png")), "x");
    // The folder and filter are remembered even though the replacement was refused.
    EXPECT_EQ(CZarelDoc::settings().imageSaveFilterIndex, 4);
    sink.answers = {BoxResult::Ok};
    ASSERT_TRUE(doc->DoSave({}, true));
    EXPECT_EQ(doc->pathName(), dir.file("named.png"));
    EXPECT_NE(readFileBytes(dir.file("named.png")), "x");
}

TEST_F(FileTest, WriteCheckRefusesAFileTheUserMayNotWrite) {
    const std::string path = dir.file("locked.mvp");
    ASSERT_TRUE(writeFileBytes(path, "locked"));
    FixedRights rights;
    rights.rights = kGenericReadRights;
    CZarelDoc::settings().accessCheck = &rights;
    ASSERT_TRUE(doc->newPaper({16, 16}));
    EXPECT_FALSE(doc->DoSave(path, true));
    EXPECT_TRUE(sink.showed("ファイルへの書き込み権がありません！ (29)"));
    EXPECT_EQ(readFileBytes(path), "locked");
    rights.rights = kGenericReadRights | kGenericWriteRights;
    EXPECT_TRUE(doc->DoSave(path, true));
    CZarelDoc::settings().accessCheck = nullptr;
}

TEST_F(FileTest, ExternalChangeIsAskedAboutOncePerChange) {
    const std::string path = dir.file("watched.mvp");
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->DoSave(path, true));
    Window other;
    ASSERT_TRUE(other.doc->OnOpenDocument(path));
    EXPECT_FALSE(other.doc->files().checkExternalChange());
    EXPECT_TRUE(sink.shown.empty());
    ASSERT_TRUE(doc->cmdPaperSize(0, {20, 20}));
    ASSERT_TRUE(doc->DoSave(path, true));
    sink.shown.clear();
    sink.answers = {BoxResult::Ok};
    EXPECT_TRUE(other.doc->files().checkExternalChange());
    EXPECT_TRUE(sink.showed("外部プログラムによるファイルの変更が検出されました。"));
    sink.shown.clear();
    EXPECT_FALSE(other.doc->files().checkExternalChange());
    EXPECT_TRUE(sink.shown.empty());
    // A cancelled question is not asked again either.
    ASSERT_TRUE(writeFileBytes(path, "replaced by another program"));
    sink.answers = {BoxResult::Cancel};
    EXPECT_FALSE(other.doc->files().checkExternalChange());
    EXPECT_FALSE(other.doc->files().checkExternalChange());
}

TEST_F(FileTest, ScriptPlaysBackOneCommandPerPassIntoTheSamePaper) {
    ASSERT_TRUE(doc->newPaper({24, 18}));
    ASSERT_TRUE(doc->cmdPaperColor(0x204060));
    ASSERT_TRUE(doc->cmdPaperSize(4, {30, 20}));
    ASSERT_TRUE(doc->cmdPaperColor(0x806040));
    const std::vector<std::uint8_t> live = compositeBytes(*doc);
    const std::uint32_t bits = doc->getModifiedBits();
    frame.savePath = dir.file("steps.mvs");
    ASSERT_TRUE(doc->saveScriptCommand());
    // Saving the script leaves the modified state as it was.
    EXPECT_EQ(doc->getModifiedBits(), bits);

    std::uint32_t now = 1000;
    CZarelDoc::setClock([&now] { return now; });
    Window played;
    ASSERT_TRUE(played.doc->OnOpenDocument(dir.file("steps.mvs")));
    EXPECT_TRUE(played.doc->isPlaying());
    EXPECT_TRUE(played.doc->pathName().empty());
    std::int32_t passes = 0;
    bool sawProgress = false;
    while (played.doc->isPlaying() && passes < 100) {
        now += 300;
        const std::uint32_t before = played.doc->player().playedCount;
        ASSERT_TRUE(played.doc->playScript());
        EXPECT_LE(played.doc->player().playedCount, before + 1);
        sawProgress = sawProgress || played.doc->title().contains("スクリプト再生中");
        ++passes;
    }
    EXPECT_FALSE(played.doc->isPlaying());
    EXPECT_TRUE(sawProgress);
    EXPECT_GE(passes, 3);
    EXPECT_EQ(played.doc->title(), "steps");
    EXPECT_EQ(compositeBytes(*played.doc), live);
    // Recording goes on from the played paper.
    EXPECT_TRUE(played.doc->cmdMngr().isRecording());
    EXPECT_TRUE(played.doc->cmdPaperColor(0x000000));
}

// A script may hold another new paper after its first: played, the views show the new paper,
// not the one it replaced, which is gone.
TEST_F(FileTest, AScriptsSecondNewPaperIsShownInPlaceOfTheFirst) {
    ASSERT_TRUE(doc->newPaper({24, 18}));
    ASSERT_TRUE(doc->cmdPaperColor(0x204060));
    ASSERT_TRUE(doc->newPaper({40, 30}));
    ASSERT_TRUE(doc->cmdPaperColor(0x806040));
    frame.savePath = dir.file("two papers.mvs");
    ASSERT_TRUE(doc->saveScriptCommand());

    Window played;
    played.view->resize(200, 200);
    ASSERT_TRUE(played.doc->OnOpenDocument(frame.savePath));
    for (int i = 0; i < 100 && played.doc->isPlaying(); ++i) {
        ASSERT_TRUE(played.doc->playScript());
        played.view->redrawNow(true, false, false);
    }
    EXPECT_FALSE(played.doc->isPlaying());
    ASSERT_EQ(played.doc->paper()->size(), (Size{40, 30}));
    EXPECT_EQ(played.view->renderer.paperImage, &played.doc->paper()->lazyComposite());
    const QImage shown = played.view->grabDisplay();
    const Rect paper = played.view->renderer.visibleWindowRect();
    ASSERT_FALSE(paper.isEmpty());
    EXPECT_EQ(QColor(shown.pixel((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2)),
              QColor(0x80, 0x60, 0x40));
}

// A player run whose script has a command that fails says which command failed, ends with a
// failed status and, told to quit, closes the program; a script that plays through fails
// nothing.
TEST_F(FileTest, APlayerRunWhoseScriptFailsEndsFailed) {
    ASSERT_TRUE(doc->newPaper({8, 8}));
    ASSERT_TRUE(doc->cmdPaperColor(0x204060));
    frame.savePath = dir.file("colour.mvs");
    ASSERT_TRUE(doc->saveScriptCommand());
    DocSettings &s = CZarelDoc::settings();
    const DocSettings saved = s;
    s.playerSwitch = true;
    s.quitSwitch = true;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "plays");
        frame.failedExit = false;
        frame.mainWindowCloses = 0;
        sink.shown.clear();
        Window played;
        ASSERT_TRUE(played.doc->OnOpenDocument(frame.savePath));
        // The paper colour command (group 4, code 6) cannot be carried out.
        if (fails)
            played.doc->cmdMngr().setHandler(
                4, 6, [](CmdMngr &, CmdParam &, const CmdContext &) { return CmdMngr::kFailed; });
        for (int i = 0; i < 100 && played.doc->isPlaying(); ++i)
            played.doc->playScript();
        EXPECT_FALSE(played.doc->isPlaying());
        EXPECT_EQ(frame.failedExit, fails);
        EXPECT_EQ(sink.showed("コマンドの再生に失敗しました！ (04:06)"), fails);
        EXPECT_EQ(frame.mainWindowCloses, 1);
    }
    s = saved;
}

// Closing a changed paper asks whether to save it, except in a program started as a script
// player: "quit" alone makes no player and asks as usual.
TEST_F(FileTest, APlayerNeverAsksToSave) {
    ASSERT_TRUE(doc->newPaper({8, 8}));
    ASSERT_TRUE(doc->cmdPaperColor(0x204060));
    ASSERT_TRUE(doc->IsModified());
    DocSettings &s = CZarelDoc::settings();
    const DocSettings saved = s;
    const struct {
        bool player, quit, asks;
    } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, true}, {true, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << ", quit " << c.quit);
        s.playerSwitch = c.player;
        s.quitSwitch = c.quit;
        sink.shown.clear();
        sink.answers = {BoxResult::No};
        EXPECT_TRUE(doc->SaveModified());
        EXPECT_EQ(sink.showed(" への変更を保存しますか？"), c.asks);
    }
    s = saved;
}

TEST_F(FileTest, PausedScriptOnlyRefreshesItsTitle) {
    ASSERT_TRUE(doc->newPaper({8, 8}));
    ASSERT_TRUE(doc->cmdPaperColor(0x204060));
    ASSERT_TRUE(doc->cmdPaperColor(0x406080));
    frame.savePath = dir.file("pause.mvs");
    ASSERT_TRUE(doc->saveScriptCommand());
    Window played;
    ASSERT_TRUE(played.doc->OnOpenDocument(dir.file("pause.mvs")));
    ASSERT_TRUE(played.doc->runCommand(CZarelDoc::kIdPauseScript));
    EXPECT_TRUE(played.doc->title().contains("一時停止"));
    CommandState state;
    ASSERT_TRUE(played.doc->commandState(CZarelDoc::kIdPauseScript, state));
    EXPECT_TRUE(state.checked);
    const std::uint32_t count = played.doc->player().playedCount;
    EXPECT_TRUE(played.doc->playScript());
    EXPECT_EQ(played.doc->player().playedCount, count);
    // Edits are refused while the script plays.
    EXPECT_FALSE(played.doc->checkEditable(0));
}

TEST_F(FileTest, StoppedRecordingStillUndoesAndRedoes) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {20, 20}));
    sink.answers = {BoxResult::Ok, BoxResult::No};
    doc->stopRecordingCommand();
    EXPECT_FALSE(doc->cmdMngr().isRecording());
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(doc->paper()->size(), (Size{16, 16}));
    ASSERT_TRUE(doc->doUndo(false));
    EXPECT_EQ(doc->paper()->size(), (Size{20, 20}));
    EXPECT_FALSE(sink.showed("アンドゥの実行に失敗しました"));
    // The script commands are off without a recording.
    CommandState state;
    ASSERT_TRUE(doc->commandState(CZarelDoc::kIdSaveScript, state));
    EXPECT_FALSE(state.enabled);
}

TEST_F(FileTest, SaveThenStopKeepsRecordingWhenTheSaveIsCancelled) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    frame.savePath.clear(); // the script dialog is cancelled
    sink.answers = {BoxResult::Ok, BoxResult::Yes};
    doc->stopRecordingCommand();
    EXPECT_TRUE(doc->cmdMngr().isRecording());
    // Cancelling the first question stops nothing either.
    sink.answers = {BoxResult::Cancel};
    doc->stopRecordingCommand();
    EXPECT_TRUE(doc->cmdMngr().isRecording());
}

// A file that cannot be read says why, whatever its type: not there, not the user's to read,
// or not a file; nothing is loaded.
TEST_F(FileTest, OpenSaysWhyAFileCannotBeRead) {
    for (const char *ext : {".mvp", ".mvs", ".bmp", ".jpg", ".png", ".gif", ".psd"}) {
        const std::string folder = dir.file(std::string("folder") + ext);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string locked = dir.file(std::string("locked") + ext);
        ASSERT_TRUE(writeFileBytes(locked, "content"));
        ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);
        const struct {
            std::string path;
            FileCause cause;
            bool asUserOnly;
        } cases[] = {
            {dir.file(std::string("missing") + ext), FileCause::FileNotFound, false},
            {folder, FileCause::AccessDenied, false},
            {locked, FileCause::AccessDenied, true},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            const auto check = [&]() -> std::string {
                sink.shown.clear();
                if (doc->OnOpenDocument(c.path))
                    return "opened";
                if (!sink.showed(fullWidthKana(fileCauseText(c.cause))) || !sink.showed(c.path))
                    return "the cause or the path was not shown";
                return doc->filePath().empty() ? "" : "the document took the path";
            };
            // Only a user whom the rights bind is refused the locked file.
            EXPECT_EQ(c.asUserOnly ? checkAsUnprivileged({dir.path()}, check) : check(), "");
        }
    }
}

// A file that fails while it is read is the file's failure, reported with its cause as the
// file exception code, not as a damaged image.
TEST_F(FileTest, ReadFailuresOfImagesGiveTheFileExceptionCode) {
    const std::string data = std::string(std::getenv("MORVANE_TEST_DATA")) + "/";
    for (const char *name : {"bmp/rgb32-alpha.bmp", "fileio/jpg_ycbcr.jpg", "fileio/png_rgb8.png",
                             "fileio/gif_plain.gif"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(std::filesystem::path(name).filename().string());
        ASSERT_TRUE(writeFileBytes(path, readFileBytes(data + name)));
        File file;
        ASSERT_TRUE(file.open(path, File::ModeWrite));
        sink.shown.clear();
        std::int32_t type = -1;
        EXPECT_EQ(doc->files().loadFile(file, type), 6);
        EXPECT_TRUE(sink.showed(fileCauseText(FileCause::AccessDenied)));
        EXPECT_TRUE(doc->filePath().empty());
    }
}

TEST_F(FileTest, EmptyAndUnknownFilesOpenNothing) {
    // An empty file says why it did not open, as a file that breaks off does.
    ASSERT_TRUE(writeFileBytes(dir.file("empty.png"), ""));
    EXPECT_FALSE(doc->OnOpenDocument(dir.file("empty.png")));
    EXPECT_TRUE(sink.showed("(16)"));
    EXPECT_TRUE(sink.showed(dir.file("empty.png")));
    ASSERT_TRUE(writeFileBytes(dir.file("notes.txt"), "text"));
    EXPECT_FALSE(doc->OnOpenDocument(dir.file("notes.txt")));
    EXPECT_TRUE(sink.showed("(18)"));
    EXPECT_TRUE(doc->filePath().empty());
}

} // namespace
} // namespace morvane
