// The document's side of the clipboard and the scanner: a layer copied from one document and
// pasted through another document's Edit menu or as a new picture, pictures of other programs
// as new pictures, and scanned pictures as new documents.
#include "docTestSupport.h"

#include "core/base/bmp.h"
#include "core/cmd/paperCommands.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/blockPastedPaperReader.h"
#include "core/fileio/clipSourceFixture.h"
#include "core/paper/layers/layerBase.h"
#include "gui/doc/docClipSender_p.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/editMenuCommands_p.h"
#include "gui/scan/scriptedScanner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::addCopySource;
using test::expectSameCopy;

// Sets up what a paste needs besides the document: the readers for copied layers and papers. Tests
// that make a new picture use a Window of their own, apart from the fixture's doc.
class DocClipTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        setPastedLayerReader(&BlockPastedLayerReader::instance());
        setPastedPaperReader(&BlockPastedPaperReader::instance());
    }
    void TearDown() override {
        // The readers and the clipboard are shared by the whole process, so they are put back
        // here; otherwise a later test would start with this one's picture and readers.
        setPastedLayerReader(nullptr);
        setPastedPaperReader(nullptr);
        QGuiApplication::clipboard()->clear();
        DocFixture::TearDown();
    }

    // A new document filled from the clipboard, as the shell makes it.
    static std::unique_ptr<Window> newPictureWindow(const std::function<bool(bool &)> &answer) {
        auto window = std::make_unique<Window>();
        // Both members have to be set before OnNewDocument(), which takes the picture from the
        // clipboard and asks pasteAlpha. The callback returns false to cancel, and through its
        // argument says whether the picture keeps its transparency.
        window->doc->newFromClipboard = true;
        window->doc->pasteAlpha = answer;
        return window;
    }

    // Counts the questions and answers each with a cancel. The counter is captured by reference,
    // so it must outlive the window that holds the callback.
    static std::function<bool(bool &)> unasked(int &asked) {
        return [&asked](bool &) {
            ++asked;
            return false;
        };
    }
};

TEST_F(DocClipTest, CopiedLayerPastesThroughTheEditMenuAndAsANewPicture) {
    Window source;
    ASSERT_TRUE(source.doc->newPaper({64, 48}, 150));
    Paper &paper = *source.doc->paper();
    const std::int32_t row = addCopySource(paper, "下塗り", 5);
    ASSERT_GE(row, 0);
    // The copy command works on the current layer, so the prepared one has to be made current
    // first.
    paper.setCurrentLayer(row, false);
    ASSERT_TRUE(source.doc->runCommand(EditMenuCommands::kCopyLayer));
    // The reference stays usable for both comparisons because source lives until the end of the
    // test.
    const LayerBase &original = *paper.layers().at(row);

    // A size other than the source's 64 x 48, so the layer is pasted into a paper it was not made
    // for.
    ASSERT_TRUE(doc->newPaper({40, 30}));
    CommandState state;
    ASSERT_TRUE(doc->commandState(EditMenuCommands::kPaste, state));
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(doc->runCommand(EditMenuCommands::kPaste));
    ASSERT_EQ(doc->paper()->layers().count(), 2);
    expectSameCopy(*doc->paper()->layers().at(1), original);
    // A command of the document like any other: unsaved, and undone as one step.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_EQ(doc->paper()->layers().count(), 1);

    int asked = 0;
    const auto picture = newPictureWindow(unasked(asked));
    ASSERT_TRUE(picture->doc->OnNewDocument());
    const Paper &made = *picture->doc->paper();
    // Size and resolution come from the copied layer's paper, 64 x 48 at 150, and not from the 40
    // x 30 document pasted into before.
    EXPECT_EQ(made.size(), (Size{64, 48}));
    EXPECT_EQ(made.resolution(), 150);
    ASSERT_EQ(made.layers().count(), 1);
    expectSameCopy(*made.layers().at(0), original);
    EXPECT_EQ(asked, 0) << "our own copy keeps its alpha without a question";
    // Unlike the paste into an open document above, filling a new one leaves it unmodified.
    EXPECT_FALSE(picture->doc->IsModified());
}

TEST_F(DocClipTest, ForeignPictureBecomesANewPictureAsTheUserAnswers) {
    QImage image(12, 9, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 255));
    // The one half-transparent pixel tells the answers apart: its alpha reads 255 when the picture
    // is taken as opaque and 128 when transparency is kept.
    image.setPixel(1, 0, qRgba(10, 20, 30, 128));
    struct Case {
        const char *name;
        bool answered;
        bool transparent;
        bool made;
        std::uint32_t alpha;
    } cases[] = {
        {"opaque", true, false, true, 255},
        {"transparent", true, true, true, 128},
        {"cancelled", false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard takes ownership in setMimeData(), so the data is never deleted here and
        // each case needs a new object.
        auto *data = new QMimeData;
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
        int asked = 0;
        const auto picture = newPictureWindow([&](bool &transparent) {
            ++asked;
            transparent = c.transparent;
            return c.answered;
        });
        EXPECT_EQ(picture->doc->OnNewDocument(), c.made);
        EXPECT_EQ(asked, 1);
        if (!c.made) {
            // A cancelled question leaves no command behind, so the document is as empty as
            // before.
            EXPECT_EQ(picture->doc->cmdMngr().commandCount(), 0u);
            continue;
        }
        const Paper &made = *picture->doc->paper();
        ASSERT_EQ(made.size(), (Size{12, 9}));
        std::uint32_t pixel = 0;
        ASSERT_TRUE(made.layers().at(0)->getPixel({1, 0}, pixel));
        // Pixels are 0xAARRGGBB, so the top byte is the alpha.
        EXPECT_EQ(pixel >> 24, c.alpha);
        ASSERT_TRUE(made.layers().at(0)->getPixel({0, 1}, pixel));
        // The fill colour 200, 100, 50 is C8, 64, 32 in hex; being opaque, it is the same under
        // either answer.
        EXPECT_EQ(pixel, 0xFFC86432u);
    }
}

TEST_F(DocClipTest, NoPictureOnTheClipboardMakesNoDocument) {
    auto *data = new QMimeData;
    data->setText("no picture");
    // The clipboard holds data, but only text, so the new document must fail before it records a
    // command.
    QGuiApplication::clipboard()->setMimeData(data);
    int asked = 0;
    const auto picture = newPictureWindow(unasked(asked));
    EXPECT_FALSE(picture->doc->OnNewDocument());
    EXPECT_EQ(picture->doc->cmdMngr().commandCount(), 0u);
}

TEST_F(DocClipTest, AnOpenDocumentNeverMakesAPaperOfThePaste) {
    ASSERT_TRUE(doc->newPaper({20, 10}));
    DocumentSender sender(*doc);
    // The sender is called directly, past the menu and OnNewDocument(), to show that it refuses by
    // itself once the document has a paper. The 20 x 10 paper must not become 4 x 4.
    DocClipSender clip(sender);
    BMP image;
    ASSERT_TRUE(image.create(4, 4, 32));
    EXPECT_FALSE(clip.newPaperFromBmp(image));
    EXPECT_FALSE(clip.newPaperFromClip(image, {}));
    EXPECT_EQ(doc->paper()->size(), (Size{20, 10}));
}

TEST_F(DocClipTest, ScannedPictureBecomesANewDocument) {
    // Ten pixels of three bytes. The first six bytes are 10, 20, 30, 40, 50, 60, so pixel 1 is 40,
    // 50, 60, or 28, 32, 3C in hex, which is the value expected of the colour case.
    std::vector<std::uint8_t> colourRow(30, 0);
    for (std::uint8_t i = 0; i < 6; ++i)
        colourRow[i] = static_cast<std::uint8_t>(10 * (i + 1));
    struct Case {
        const char *name;
        ScanFrameFormat format;
        std::vector<std::uint8_t> bytes;
        // In the line art, x = 1 is a set bit of 0xF0 in row 0 and a clear bit of 0x0F in row 1,
        // so the two probes expect black and white. In the grey case, (1, 0) is the second byte,
        // 85, which is 0x55 in each channel.
        Point probe;
        std::uint32_t pixel;
        // A side below 8 is raised to 8 and a longer one kept: 8 x 2 and 2 x 2 both give 8 x 8,
        // while 10 x 1 gives 10 x 8.
        Size paper; // never below the smallest side a paper has
    } cases[] = {
        // Line art arrives as one bit a pixel: a set bit is black.
        {"line art", {0, true, 1, 8, 2, 1}, {0xF0, 0x0F}, {1, 0}, 0xFF000000u, {8, 8}},
        {"line art white", {0, true, 1, 8, 2, 1}, {0xF0, 0x0F}, {1, 1}, 0xFFFFFFFFu, {8, 8}},
        {"grey", {0, true, 2, 2, 2, 8}, {0, 85, 170, 255}, {1, 0}, 0xFF555555u, {8, 8}},
        {"colour", {1, true, 30, 10, 1, 8}, colourRow, {1, 0}, 0xFF28323Cu, {10, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedSource source;
        source.frames.push_back({c.format, c.bytes});
        BMP scanned;
        // The scan runs to its end first, 0 meaning success; the document then gets a finished
        // picture along with the 300 the scan was made at.
        ASSERT_EQ(runScan(source, 300, scanned), 0);
        Window window;
        // The document is handed a pointer, so scanned is declared before window and outlives it.
        window.doc->scannedImage = &scanned;
        ASSERT_TRUE(window.doc->OnNewDocument());
        const Paper &made = *window.doc->paper();
        EXPECT_EQ(made.size(), c.paper);
        EXPECT_EQ(made.resolution(), 300);
        std::uint32_t pixel = 0;
        ASSERT_TRUE(made.layers().at(0)->getPixel(c.probe, pixel));
        EXPECT_EQ(pixel, c.pixel);
        // Recorded from the start, so a script of it replays the scan.
        EXPECT_EQ(window.doc->cmdMngr().commandCount(), 2u);
    }
}

TEST_F(DocClipTest, EmptyScanMakesNoDocument) {
    BMP empty;
    Window window;
    // The pointer is set but the picture behind it was never created: the document is asked for a
    // scan and finds nothing in it, which must fail without recording a command.
    window.doc->scannedImage = &empty;
    EXPECT_FALSE(window.doc->OnNewDocument());
    EXPECT_EQ(window.doc->cmdMngr().commandCount(), 0u);
}

} // namespace
} // namespace morvane
