// The Edit menu's clipboard commands through the offscreen desktop clipboard: copies of a
// layer or the whole picture pasted into another document, pictures of other programs and
// damaged private blocks.

#include "gui/clipboard/clipboardCommands.h"

#include "core/base/gbmp.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/docCmdMngr.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/cmd/paperCommands.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/blockPastedPaperReader.h"
#include "core/fileio/clipSourceFixture.h"
#include "gui/base/guiTestApp.h"
#include "gui/clipboard/clipboardImage_p.h"
#include "gui/clipboard/cmdMngrPasteSender.h"
#include "gui/clipboard/pasteAlphaDialog_p.h"
#include "gui/fileio/clipFormats.h"
#include "support/liveContext.h"
#include "support/maskFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Answers the alpha question as told and counts the times it was asked.
struct Answer {
    enum Kind { Opaque, Transparent, Cancel } kind = Opaque;
    int asked = 0;
    AlphaQuestion question() {
        return [this](bool &transparent) {
            ++asked;
            transparent = kind == Transparent;
            return kind != Cancel;
        };
    }
};

// Two documents: the source paper with a textured layer that has extra planes, and a target
// paper to paste into.
class ClipboardCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        formats.registerAll();
        stampLiveContext(live);
        setPastedLayerReader(&layerReader);
        setPastedPaperReader(&paperReader);
        Paper &paper = source.paper();
        ASSERT_TRUE(paper.setup({64, 48}, 150));
        layer = addCopySource(paper, "下塗り", 5);
        ASSERT_GE(layer, 0);
        paper.setCurrentLayer(layer, false);
        ASSERT_TRUE(paper.recomposeAll());
        ASSERT_TRUE(target.paper().setup({40, 30}, 72));
    }
    void TearDown() override {
        setPastedLayerReader(nullptr);
        setPastedPaperReader(nullptr);
        QGuiApplication::clipboard()->clear();
    }
    // Puts a set of formats on the clipboard as another program would.
    static void putForeign(QMimeData *data) { QGuiApplication::clipboard()->setMimeData(data); }

    ClipFormats formats;
    CmdContext live;
    BlockPastedLayerReader layerReader;
    BlockPastedPaperReader paperReader;
    CmdMngr source;
    DocCmdMngr target;
    CmdMngrPasteSender sender{target, live};
    RecordingMessageSink sink;
    ThreadSinkScope sinkScope{sink};
    std::int32_t layer = -1;
};

// A 32-bit .bmp file of the image, alpha in the fourth byte (the desktop writes 24 bits).
QByteArray bmpFile32(const QImage &image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const std::int32_t rowBytes = argb.width() * 4;
    QByteArray bytes(14 + 40 + rowBytes * argb.height(), '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(bytes.data());
    p[0] = 'B';
    p[1] = 'M';
    putU32(p + 2, static_cast<std::uint32_t>(bytes.size()));
    putU32(p + 10, 54);
    putU32(p + 14, 40);
    putI32(p + 18, argb.width());
    putI32(p + 22, argb.height());
    putU16(p + 26, 1);
    putU16(p + 28, 32);
    for (std::int32_t y = 0; y < argb.height(); ++y) // rows bottom-up
        std::memcpy(p + 54 + (argb.height() - 1 - y) * rowBytes, argb.constScanLine(y),
                    std::size_t(rowBytes));
    return bytes;
}

TEST_F(ClipboardCommandsTest, CopiedLayerPastesAsLayerAndAsPictureUnchanged) {
    ASSERT_TRUE(copyClipboardLayer(source, layer, formats));
    const LayerBase &original = *source.paper().layers().at(layer);
    Answer answer;

    ASSERT_TRUE(pasteClipboard(sender, true, formats, answer.question()));
    ASSERT_EQ(target.paper().layers().count(), 2);
    expectSameCopy(*target.paper().layers().at(1), original);

    DocCmdMngr picture;
    CmdMngrPasteSender toPicture(picture, live);
    ASSERT_TRUE(pasteClipboard(toPicture, false, formats, answer.question()));
    EXPECT_EQ(picture.paper().size(), (Size{64, 48}));
    EXPECT_EQ(picture.paper().resolution(), 150);
    ASSERT_EQ(picture.paper().layers().count(), 1);
    expectSameCopy(*picture.paper().layers().at(0), original);
    EXPECT_EQ(answer.asked, 0) << "our own copy with both records keeps its alpha unasked";

    // Other programs get the same picture as the desktop's image.
    const QImage image =
        qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    ASSERT_EQ(image.size(), QSize(72, 52));
    std::uint32_t pixel = 0;
    ASSERT_TRUE(original.getPixel({10, 10}, pixel));
    EXPECT_EQ(image.pixel(14, 12), pixel);
}

TEST_F(ClipboardCommandsTest, LayerWithoutExtraPlanesCopiesWithoutChannels) {
    ASSERT_TRUE(copyClipboardLayer(source, 0, formats));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasFormat(QString::fromStdString(formats[1])));
    EXPECT_TRUE(data->hasFormat(QString::fromStdString(formats[2])));
    EXPECT_FALSE(data->hasFormat(QString::fromStdString(formats[5])));
    EXPECT_FALSE(data->hasFormat(QString::fromStdString(formats[6])));
}

// A copy of the whole picture removes the layer records of an earlier layer copy: pasted as a
// layer it is asked about; as a picture the private way gives up and the plain way keeps the
// alpha unasked, as the paper attributes say it is ours.
TEST_F(ClipboardCommandsTest, WholePictureCopyReplacesAnEarlierLayerCopy) {
    ASSERT_TRUE(copyClipboardLayer(source, layer, formats));
    ASSERT_TRUE(copyClipboardDIB(source, formats));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(data->hasFormat(QString::fromStdString(formats[2])));
    EXPECT_FALSE(data->hasFormat(QString::fromStdString(formats[5])));

    Answer answer{Answer::Transparent};
    ASSERT_TRUE(pasteClipboard(sender, true, formats, answer.question()));
    EXPECT_EQ(answer.asked, 1);

    DocCmdMngr picture;
    CmdMngrPasteSender toPicture(picture, live);
    EXPECT_FALSE(pasteClipboard(toPicture, false, formats, answer.question()));
    EXPECT_EQ(newPaperFromClipDib(toPicture, formats, answer.question()), 1);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(picture.paper().size(), (Size{64, 48}));
    GBMP copied;
    const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(kPackedDibType);
    ASSERT_TRUE(copied.attachGlobal(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    std::uint32_t pasted = 0;
    ASSERT_TRUE(picture.paper().layers().at(0)->getPixel({20, 20}, pasted));
    std::uint32_t expected = 0;
    std::memcpy(&expected, copied.rowAddress(20, 20), 4);
    EXPECT_EQ(pasted, expected);
}

// A 32-bit picture of another program, as the desktop's image, a PNG file or a .bmp file:
// the first answer makes it opaque, the second keeps its alpha, cancel pastes nothing.
TEST_F(ClipboardCommandsTest, ForeignPictureWithAlphaFollowsTheAnswer) {
    QImage foreign(8, 6, QImage::Format_ARGB32);
    foreign.fill(qRgba(200, 100, 50, 60));
    const auto encoded = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(foreign.save(&buffer, format));
        return bytes;
    };
    const struct {
        const char *type; // none for the desktop's image
        QByteArray bytes;
    } sources[] = {{nullptr, {}}, {"image/png", encoded("PNG")}, {"image/bmp", bmpFile32(foreign)}};
    const struct {
        Answer::Kind kind;
        bool pasted;
        std::uint32_t alpha;
    } answers[] = {
        {Answer::Opaque, true, 255}, {Answer::Transparent, true, 60}, {Answer::Cancel, false, 0}};
    for (const auto &source : sources) {
        for (const auto &c : answers) {
            SCOPED_TRACE(std::string(source.type ? source.type : "image data") + " answer " +
                         std::to_string(c.kind));
            auto *data = new QMimeData;
            if (source.type)
                data->setData(source.type, source.bytes);
            else
                data->setImageData(foreign);
            putForeign(data);
            ASSERT_TRUE(clipboardHasImage());
            const std::int32_t before = target.paper().layers().count();
            Answer answer{c.kind};
            EXPECT_EQ(pasteClipboard(sender, true, formats, answer.question()), c.pasted);
            EXPECT_EQ(answer.asked, 1);
            ASSERT_EQ(target.paper().layers().count(), before + (c.pasted ? 1 : 0));
            if (!c.pasted)
                continue;
            std::uint32_t pixel = 0;
            ASSERT_TRUE(
                target.paper().layers().at(target.paper().currentLayer())->getPixel({3, 3}, pixel));
            EXPECT_EQ(pixel >> 24, c.alpha);
            EXPECT_EQ(pixel & 0xFFFFFF, 0xC86432u);
        }
    }
}

// Garbage under the private types counts as absent: as a picture nothing is made, as a layer
// the picture alone arrives and the question is asked. A damaged packed DIB with no image
// beside it pastes nothing.
TEST_F(ClipboardCommandsTest, DamagedPrivateBlocksAreRefused) {
    ASSERT_TRUE(copyClipboardLayer(source, layer, formats));
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    auto *data = new QMimeData;
    const QString paperType = QString::fromStdString(formats[1]);
    const QString layerType = QString::fromStdString(formats[2]);
    data->setData(kPackedDibType, copied->data(kPackedDibType));
    data->setData(paperType, copied->data(paperType).left(71));
    data->setData(layerType, QByteArray("LYR \xff\xff\xff\x7f garbage", 16));
    data->setData(QString::fromStdString(formats[5]), QByteArray(300, '\x5a'));
    data->setData(QString::fromStdString(formats[6]), QByteArray(300, '\x5a'));
    putForeign(data);

    const PaperSnapshot before = PaperSnapshot::of(target.paper());
    Answer answer;
    EXPECT_FALSE(pasteClipboard(sender, false, formats, answer.question()));
    EXPECT_EQ(PaperSnapshot::of(target.paper()), before);
    ASSERT_TRUE(pasteClipboard(sender, true, formats, answer.question()));
    EXPECT_EQ(answer.asked, 1);
    const LayerBase &pasted = *target.paper().layers().at(1);
    EXPECT_FALSE(pasted.hasTexture());
    EXPECT_NE(pasted.name(), "下塗り (コピー)") << "the damaged record gives no name";

    auto *broken = new QMimeData;
    QByteArray dib(64, '\0');
    dib[0] = 40;
    broken->setData(kPackedDibType, dib);
    putForeign(broken);
    const PaperSnapshot now = PaperSnapshot::of(target.paper());
    EXPECT_FALSE(clipboardHasImage() && pasteClipboard(sender, true, formats, answer.question()));
    EXPECT_EQ(PaperSnapshot::of(target.paper()), now);
}

// Records the cut it is asked to send.
struct CutRecorder final : ClipPasteSender {
    std::vector<std::pair<std::int32_t, std::int32_t>> cuts;
    bool cutSelection(std::int32_t layer, std::int32_t mask) override {
        cuts.emplace_back(layer, mask);
        return true;
    }
    std::int32_t activeLayer() override { return 0; }
    bool newLayerFromClip(std::int32_t, BMP &, const ClipBlocks &) override { return false; }
    bool newPaperFromClip(BMP &, const ClipBlocks &) override { return false; }
    bool newPaperFromBmp(BMP &) override { return false; }
};

TEST_F(ClipboardCommandsTest, CutCopiesTheActiveLayerThenSendsTheCut) {
    Paper &paper = source.paper();
    CutRecorder recorder;
    // Without selected pixels nothing happens, not even a copy.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(cutLayer(source, recorder, formats));
    ASSERT_EQ(paper.masks().insertAt(
                  0, makeMask(paper.masks(), Box{0, 0, 64, 48},
                              [](std::int32_t, std::int32_t) { return std::uint8_t{0}; })),
              0);
    EXPECT_FALSE(cutLayer(source, recorder, formats));
    EXPECT_FALSE(clipboardHasImage());
    EXPECT_TRUE(recorder.cuts.empty());

    paintMask(*paper.masks().at(0),
              [](std::int32_t x, std::int32_t) { return std::uint8_t(x < 16 ? 255 : 0); });
    ASSERT_TRUE(cutLayer(source, recorder, formats));
    EXPECT_TRUE(clipboardHasImage());
    ASSERT_EQ(recorder.cuts.size(), 1u);
    EXPECT_EQ(recorder.cuts[0], std::make_pair(layer, 0));
}

TEST_F(ClipboardCommandsTest, AlphaDialogGivesTheChosenAnswer) {
    const struct {
        bool second;
        bool accept;
    } cases[] = {{false, true}, {true, true}, {true, false}};
    for (const auto &c : cases) {
        whenModalShows<PasteAlphaDialog>([c](PasteAlphaDialog *dialog) {
            const auto radios = dialog->findChildren<QRadioButton *>();
            ASSERT_EQ(radios.size(), 2);
            EXPECT_TRUE(radios[0]->isChecked());
            if (c.second)
                radios[1]->setChecked(true);
            c.accept ? dialog->accept() : dialog->reject();
        });
        bool transparent = !c.second;
        EXPECT_EQ(askPasteAlpha(nullptr, transparent), c.accept);
        if (c.accept) {
            EXPECT_EQ(transparent, c.second);
        }
    }
}

} // namespace
} // namespace morvane::test
