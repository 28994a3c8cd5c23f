// What the documents read of the main frame: the brush of the pen's active end, the colour
// slots' two colours and the stroke setting for strokes; the current tool that gates commands;
// the notices to the tools after undo and redo; the preview window's picture that the paper's
// preview and the saved thumbnails take their size from; the status line's hint.
#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/brush/penKind.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/penRecords.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/psdFile.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/paper.h"
#include "gui/app/appDocFrame_p.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/recentFileList.h"
#include "gui/base/testHome.h"
#include "gui/base/toolModes.h"
#include "gui/dialogs/jpegOptDlg.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/tools/layerToolState.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/zarelView.h"
#include "platform/file.h"
#include "support/tempDir.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace morvane {
namespace {

bool samePen(const PenRecordSource &a, const PenRecordSource &b) {
    return a.brush.valid == b.brush.valid &&
           std::memcmp(a.brush.kindBlock, b.brush.kindBlock, 8) == 0 &&
           std::memcmp(a.brush.options, b.brush.options, 15) == 0 && a.tip.size == b.tip.size &&
           a.brush.density == b.brush.density && a.brush.spacing == b.brush.spacing;
}

TEST(AppDocFrame, OffersTheActiveEndsBrushAndTheSlotsColours) {
    guiTestApp();
    TempDir folder;
    AppProfile profile;
    profile.prfPath = folder.path();
    ExtProfile ext{profile};
    CMainFrame frame(profile, ext);
    ASSERT_TRUE(frame.initObjects());
    AppDocFrame docs(frame);

    frame.colorSlots().foreground = 0x123456;
    frame.colorSlots().background = 0xABCDEF;
    EXPECT_EQ(docs.foregroundColor(), 0x123456u);
    EXPECT_EQ(docs.backgroundColor(), 0xABCDEFu);

    BrushEnds &ends = frame.brushEnds();
    ASSERT_TRUE(ends.isPenEnd());
    const PenRecordSource pen = docs.currentPen(nullptr);
    EXPECT_TRUE(pen.brush.valid);
    EXPECT_TRUE(samePen(pen, penRecordSourceOf(ends.current())));

    // The eraser end has a brush of its own, and the documents follow the switch.
    ASSERT_TRUE(ends.selectEnd(false));
    const PenRecordSource eraser = docs.currentPen(nullptr);
    EXPECT_TRUE(samePen(eraser, penRecordSourceOf(ends.current())));
    EXPECT_FALSE(samePen(eraser, pen));

    // A stroke's pen takes the protections of the paper's current layer.
    CmdMngr paper;
    ASSERT_TRUE(paper.paper().setup({16, 12}, 72));
    ASSERT_TRUE(paper.setup(1, 65536, 500, 500));
    paper.paper().layers().at(0)->attrs().alphaProtect = 1;
    paper.paper().layers().at(0)->attrs().colorProtect = 255;
    const PenRecordSource guarded = docs.currentPen(&paper);
    // The kind block holds the alpha protection in bit 1 of its first byte and the colour
    // protection in its seventh byte.
    EXPECT_EQ(guarded.brush.kindBlock[0] & 2, 2);
    EXPECT_EQ(guarded.brush.kindBlock[6], 255);
    EXPECT_EQ(docs.currentPen(nullptr).brush.kindBlock[0] & 2, 0);
}

TEST(AppDocFrame, TheJpegOptionsDialogGivesTheWritersOptionsOrCancelsTheSave) {
    guiTestApp();
    TempDir folder;
    AppProfile profile;
    profile.prfPath = folder.path();
    ExtProfile ext{profile};
    CMainFrame frame(profile, ext);
    AppDocFrame docs(frame);
    jpegSaveOptions() = {};
    JpegOptions options;
    whenModalShows<JpegOptDlg>([](JpegOptDlg *dlg) {
        dlg->presetButton(3)->click();
        dlg->accept();
    });
    EXPECT_TRUE(docs.jpegOptionsDialog(options));
    EXPECT_EQ(options.quality, 50);
    whenModalShows<JpegOptDlg>([](JpegOptDlg *dlg) { dlg->reject(); });
    EXPECT_FALSE(docs.jpegOptionsDialog(options));
}

// The documents' save dialog is the file dialog with the preview pane and the favourite
// folders, proposing the file's title in its own folder.
TEST(AppDocFrame, TheSaveDialogPreviewsTheChosenFile) {
    guiTestApp();
    TempDir folder;
    AppProfile profile;
    profile.prfPath = folder.path();
    ExtProfile ext{profile};
    CMainFrame frame(profile, ext);
    AppDocFrame docs(frame);
    std::string path = folder.file("picture.png");
    int filterIndex = 1;
    bool previewed = false;
    QString proposed;
    whenModalShows<QFileDialog>([&](QFileDialog *dlg) {
        previewed = dynamic_cast<PrevFileMruDlg *>(dlg) != nullptr &&
                    dlg->findChild<QCheckBox *>(QStringLiteral("preview")) != nullptr;
        if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            proposed = name->text();
        dlg->reject();
    });
    EXPECT_FALSE(docs.saveFileDialog(path, "PNG files (*.png)|*.png||", filterIndex, {}));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(proposed, QStringLiteral("picture"));
}

// The program started in a home of its own, with a picture open: a 200 x 150 paper whose only
// layer holds a red 40 x 30 block at (20, 20).
class AppDocFrameInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        QImage picture(200, 150, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 20; y < 50; ++y)
            for (int x = 20; x < 60; ++x)
                picture.setPixel(x, y, 0xFFFF0000);
        const std::string path = home.file("block.png");
        ASSERT_TRUE(picture.save(QString::fromStdString(path)));
        doc = app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        view = frame->activeView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->document(), doc);
    }
    void TearDown() override {
        for (CZarelView *v : frame->canvasViews())
            v->document()->SetModifiedFlag(false);
        frame->close();
        app->ExitInstance();
        app.reset();
    }
    DocFrame &docs() { return CZarelDoc::frame(); }
    void selectTool(ToolPair tool) { frame->modeMngr().setModeValue(nullptr, tool, true, false); }
    Box content() { return doc->paperIF().layerContentRect(doc->paperIF().activeLayer()).value(); }

    TestHome home;
    std::unique_ptr<CZarelApp> app;
    CMainFrame *frame = nullptr;
    CZarelDoc *doc = nullptr;
    CZarelView *view = nullptr;
};

// The frame answers with the current tool. A key move stands in the tool's place as the key
// tool while it is pending, so the document refuses its commands until it is committed, and
// the tool it began in comes back after.
TEST_F(AppDocFrameInProgram, TheCurrentToolAndAPendingKeyMoveGateTheCommands) {
    constexpr int kSharpen = 33281;
    constexpr std::uint32_t kRight = 0x27, kReturn = 0x0D;
    struct Case {
        ToolPair tool;
        bool keyMove;
        std::int32_t subMode;
        bool editable;
    };
    const Case cases[] = {
        {{Mode::kBrush, 0}, false, 0, true},
        {{Mode::kLayerTools, LayerSub::kMoveSelectedLayer}, false, 4, true},
        {{Mode::kLayerTools, LayerSub::kMoveSelectedLayer}, true, 7, false},
        {{Mode::kLayerTools, LayerSub::kMoveLayer}, true, 5, false},
        {{Mode::kLayerTools, LayerSub::kRectTracker}, false, 10, false},
        {{Mode::kLayerTools, LayerSub::kTransform}, false, 11, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subMode);
        selectTool(c.tool);
        if (c.keyMove) {
            ASSERT_TRUE(LayerTools::moveKey(*view, c.tool.sub, kRight));
        }
        EXPECT_EQ(docs().toolMode(), c.tool.mode);
        EXPECT_EQ(docs().toolSubMode(), c.subMode);
        std::int32_t code = 0;
        EXPECT_EQ(doc->checkEditable(0, &code), c.editable);
        EXPECT_EQ(code, c.editable ? 0 : CZarelDoc::kRefusedMode);
        EXPECT_EQ(frame->commandState(kSharpen).enabled, c.editable);
        if (c.keyMove) {
            ASSERT_TRUE(LayerTools::moveKey(*view, c.subMode, kReturn));
            EXPECT_EQ(docs().toolSubMode(), c.tool.sub);
            EXPECT_EQ(content(), (Box{21, 20, 40, 30})) << "the key move was committed";
            frame->routeCommand(CZarelDoc::kIdUndo);
        }
    }
}

// Inside the transform tool, undo and redo reach the tool, which shows its frame on the layer as
// the step left it, and undo goes back only to where the tool began.
TEST_F(AppDocFrameInProgram, UndoInsideTheTransformStopsWhereItBeganAndTheToolFollows) {
    // A step before the tool: a layer added, then the block's layer made active again.
    frame->routeCommand(32783);
    frame->routeCommand(33135);
    ASSERT_EQ(content(), (Box{20, 20, 40, 30}));
    selectTool({Mode::kLayerTools, LayerSub::kTransform});
    LayerToolState &s = LayerToolState::of(*view);
    ASSERT_TRUE(s.frameShown);
    ASSERT_EQ(s.source, (Box{20, 20, 40, 30}));
    const auto enabled = [this](int id) { return frame->commandState(id).enabled; };
    EXPECT_FALSE(enabled(CZarelDoc::kIdUndo)) << "the step before the tool is out of reach";
    ASSERT_TRUE(LayerTools::nudgeTransform(*view, 10, 0));
    ASSERT_TRUE(LayerTools::commitTransform(*view, -1));
    ASSERT_TRUE(LayerTools::nudgeTransform(*view, 0, 10));
    ASSERT_TRUE(LayerTools::commitTransform(*view, -1));
    ASSERT_EQ(content(), (Box{30, 30, 40, 30}));

    struct Step {
        int command;
        Box block;
        bool undo;
        bool redo;
    };
    const Step steps[] = {
        {CZarelDoc::kIdUndo, {30, 20, 40, 30}, true, true},
        {CZarelDoc::kIdUndo, {20, 20, 40, 30}, false, true},
        {CZarelDoc::kIdRedo, {30, 20, 40, 30}, true, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command);
        ASSERT_TRUE(enabled(step.command));
        s.frameShown = false;
        frame->routeCommand(step.command);
        EXPECT_EQ(content(), step.block);
        // The tool began anew on the layer as the step left it.
        EXPECT_TRUE(s.frameShown);
        EXPECT_EQ(s.source, step.block);
        EXPECT_EQ(enabled(CZarelDoc::kIdUndo), step.undo);
        EXPECT_EQ(enabled(CZarelDoc::kIdRedo), step.redo);
    }
    // Outside the tool the older step can be undone again.
    selectTool({Mode::kBrush, 0});
    EXPECT_TRUE(enabled(CZarelDoc::kIdUndo));
}

// The paper's preview has the size of the preview window's picture part, and so have the
// thumbnails of a saved paper file and PSD file (the paper fitted into it): both show the paper.
TEST_F(AppDocFrameInProgram, ThePreviewAndTheThumbnailsTakeThePreviewWindowsPicture) {
    ToolWndMngr *mngr = frame->objects().toolWndMngr();
    ASSERT_NE(mngr, nullptr);
    const UIPart *part = mngr->window(PrevWnd::kIndex)->parts.part(PrevWnd::kPreviewPart);
    ASSERT_NE(part, nullptr);
    Box answer;
    ASSERT_TRUE(docs().previewPartRect(answer));
    EXPECT_EQ(answer, part->rect());
    ASSERT_GT(part->rect().w, 10);
    const Dib32 &preview = doc->paper()->previewImage();
    EXPECT_EQ(preview.size(), part->rect().size());
    // 200 x 150 fits the part at its full width or height, centred.
    const Box place = doc->paper()->previewPlacement();
    EXPECT_TRUE(place.w == preview.width || place.h == std::abs(preview.height));
    EXPECT_NEAR(double(place.w) / place.h, 200.0 / 150.0, 0.05);

    // The red block at (20..59, 20..49) of the paper, where the thumbnail shows it.
    const auto redAt = [](const Dib32 &image, double fx, double fy) {
        const auto x = static_cast<std::int32_t>(fx * image.width);
        const auto y = static_cast<std::int32_t>(fy * std::abs(image.height));
        const std::uint32_t p = *reinterpret_cast<const std::uint32_t *>(image.getPixelPtr(x, y));
        return (p & 0xFFFFFF) == 0xFF0000;
    };
    const std::string mvp = home.file("saved.mvp");
    ASSERT_TRUE(doc->files().saveRoutine(mvp, false, false));
    File file;
    ASSERT_TRUE(file.open(mvp, File::ModeRead));
    Dib32 thumbnail;
    DibBMPIF thumbnailImage(&thumbnail, true);
    PaperHeader header;
    ASSERT_EQ(BlockFileReader::readPaperPreview(file, thumbnailImage, header), 0);
    EXPECT_EQ(thumbnail.size(), place.size());
    EXPECT_TRUE(redAt(thumbnail, 40.0 / 200, 35.0 / 150));
    EXPECT_FALSE(redAt(thumbnail, 150.0 / 200, 100.0 / 150));

    const std::string psd = home.file("saved.psd");
    ASSERT_TRUE(doc->files().saveRoutine(psd, false, false));
    PsdFile reader;
    ASSERT_EQ(reader.open(psd), 0);
    BMP jpeg;
    ASSERT_EQ(reader.readThumbnail(jpeg), 0);
    EXPECT_EQ(jpeg.headerWidth(), place.w);
    EXPECT_EQ(std::abs(jpeg.headerHeight()), place.h);
}

// Clearing the status hint empties the line only when a tool's hint is shown there; a menu
// prompt stays, and the next tool hint is shown again.
TEST_F(AppDocFrameInProgram, ClearingTheHintLeavesAMenuPrompt) {
    constexpr int kStatusLine = CMainFrame::kStatusPaneCount - 1;
    frame->setHintPaneText(0x7001, QStringLiteral("ヒント"));
    docs().clearStatusHint();
    EXPECT_EQ(frame->statusText(kStatusLine), QString());
    EXPECT_EQ(frame->hintPaneId(), -1);
    frame->showMenuPrompt(32783, false);
    const QString prompt = frame->statusText(kStatusLine);
    EXPECT_EQ(prompt, QStringLiteral("標準レイヤを追加します"));
    docs().clearStatusHint();
    EXPECT_EQ(frame->statusText(kStatusLine), prompt);
    EXPECT_TRUE(frame->setHintPaneText(0x7001, QStringLiteral("ヒント")));
}

// A stroke and its bleed carry the current entry of the interpolation settings as stored, and a
// recorded watercolour stroke with its bleed replays into the same pixels.
TEST_F(AppDocFrameInProgram, AWatercolourStrokeRecordsTheStrokeSettingAndReplaysTheSame) {
    ToolOptions &tools = app->profile.toolOptions;
    tools.strokeType = 4;
    tools.filters[4] = {4, 9, 0, 0, 0};
    EXPECT_EQ(docs().strokeSetting(), (StrokeFilterParams{4, 9, 0, 0, 0}));

    app->profile.recordScript = true;
    app->newPaper.width = 120;
    app->newPaper.height = 90;
    CZarelDoc *painted = app->newDocumentAndFit();
    ASSERT_NE(painted, nullptr);
    ASSERT_TRUE(painted->cmdMngr().isRecording());
    PenMethodObj bleeding;
    ASSERT_TRUE(bleeding.loadBuiltin(3));
    ASSERT_EQ(bleeding.params.kind, kPenKindBleed);
    ASSERT_TRUE(frame->brushEnds().setCurrentBrush(bleeding));
    frame->colorSlots().foreground = 0x3050C0;
    const std::int32_t layer = painted->paperIF().activeLayer();
    const StrokeFilterParams setting = docs().strokeSetting();
    ASSERT_TRUE(painted->cmdStrokeBegin(layer, {20 << 16, 20 << 16, 0x10000}, setting));
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(
            painted->cmdStrokeMove(layer, {(20 + 4 * i) << 16, (20 + 2 * i) << 16, 0x10000}));
    ASSERT_TRUE(painted->cmdStrokeEnd(layer, {100 << 16, 60 << 16, 0x10000}));
    ASSERT_TRUE(frame->commandState(CZarelDoc::kIdWatercolorBleed).enabled);
    frame->routeCommand(CZarelDoc::kIdWatercolorBleed);
    const std::string script = home.file("bleed.mvs");
    ASSERT_TRUE(painted->files().saveRoutine(script, false, true));

    // The script plays into a paper of its own, though the paper that recorded it is open and
    // was saved to it; it is no recent file.
    CZarelDoc *replayed = app->OpenDocumentFile(script);
    ASSERT_NE(replayed, nullptr);
    ASSERT_NE(replayed, painted);
    for (int i = 0; i < 10000 && replayed->isPlaying(); ++i)
        replayed->playScript();
    ASSERT_FALSE(replayed->isPlaying());
    EXPECT_EQ(replayed->title(), QStringLiteral("bleed"));
    for (const std::string &recent : recentFiles().entries())
        EXPECT_NE(recent, script);
    const Dib32 &a = *painted->paper()->composite();
    const Dib32 &b = *replayed->paper()->composite();
    ASSERT_EQ(a.size(), b.size());
    std::int32_t coloured = 0;
    for (std::int32_t y = 0; y < a.height; ++y) {
        ASSERT_EQ(0, std::memcmp(a.getPixelPtr(0, y), b.getPixelPtr(0, y),
                                 static_cast<std::size_t>(a.width) * 4))
            << "row " << y;
        for (std::int32_t x = 0; x < a.width; ++x)
            coloured += (*reinterpret_cast<const std::uint32_t *>(a.getPixelPtr(x, y)) &
                         0xFFFFFF) != 0xFFFFFF;
    }
    EXPECT_GT(coloured, 200) << "the stroke painted";
}

} // namespace
} // namespace morvane
