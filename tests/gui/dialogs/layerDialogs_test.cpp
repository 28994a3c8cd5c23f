// The new layer dialog's choices and what they make, and the layer properties dialog over a
// real paper: its facts, the opacity in per cent, the preview and the edited record.
#include "gui/dialogs/layerPropDlg.h"
#include "gui/dialogs/newLayerDlg_p.h"
#include "gui/dialogs/propertyPreviewBox.h"

#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerDesc.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/layerFolderIcons.h"
#include "gui/base/opacityPercent.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/uiframe/numEdit.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <string>
#include <vector>

namespace morvane {
namespace {

class NewLayerDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
    }
    void SetUp() override { NewLayerDlg::lastChoices() = {}; }
    void TearDown() override { NewLayerDlg::lastChoices() = {}; }
};

TEST_F(NewLayerDlgTest, FirstOpeningAndTheNeutralColourItem) {
    NewLayerDlg dialog(nullptr);
    EXPECT_TRUE(dialog.transparentCheck->isChecked());
    EXPECT_FALSE(dialog.clipCheck->isChecked());
    EXPECT_EQ(dialog.blendMode(), 0);
    ASSERT_EQ(dialog.colorList->count(), 2);
    EXPECT_EQ(dialog.colorList->currentIndex(), 0);
    // Overlay has a neutral grey: a third item, chosen; back to normal falls back to white.
    dialog.colorList->setCurrentIndex(1);
    EXPECT_TRUE(dialog.onModeCommand(NewLayerDlg::kFirstModeId + 5));
    ASSERT_EQ(dialog.colorList->count(), 3);
    EXPECT_EQ(dialog.colorList->currentIndex(), 2);
    EXPECT_EQ(dialog.modeButton->text(), QString::fromUtf8("オーバーレイ"));
    EXPECT_TRUE(dialog.onModeCommand(NewLayerDlg::kFirstModeId));
    ASSERT_EQ(dialog.colorList->count(), 2);
    EXPECT_EQ(dialog.colorList->currentIndex(), 0);
    EXPECT_FALSE(dialog.onModeCommand(999));
    EXPECT_FALSE(dialog.onModeCommand(NewLayerDlg::kFirstModeId + 23));
}

TEST_F(NewLayerDlgTest, ResultsAndRememberedChoices) {
    const struct {
        int color;
        bool transparent;
        bool clip;
        const char *name;
        std::uint32_t expectedColor;
    } cases[] = {
        {1, true, false, "", 0x00000000u},
        {0, false, true, "線画", 0xFFFFFFFFu},
        {2, false, false, "x", 0xFF808080u}, // overlay's neutral grey, opaque
    };
    for (const auto &c : cases) {
        NewLayerDlg dialog(nullptr);
        if (c.color == 2)
            dialog.onModeCommand(NewLayerDlg::kFirstModeId + 5);
        dialog.colorList->setCurrentIndex(c.color);
        dialog.transparentCheck->setChecked(c.transparent);
        dialog.clipCheck->setChecked(c.clip);
        dialog.nameEdit->setText(QString::fromUtf8(c.name));
        dialog.accept();
        EXPECT_EQ(dialog.layerDesc.color, c.expectedColor) << c.name;
        EXPECT_EQ(dialog.layerDesc.opacity, 255);
        EXPECT_EQ((dialog.layerDesc.flags & LayerDesc::kClipping) != 0, c.clip);
        EXPECT_TRUE(dialog.layerDesc.flags & LayerDesc::kVisible);
        EXPECT_EQ(dialog.layerDesc.name, c.name);
    }
    // The next opening shows the last OK's choices; a cancelled one changes nothing.
    NewLayerDlg next(nullptr);
    EXPECT_EQ(next.blendMode(), 5);
    EXPECT_FALSE(next.transparentCheck->isChecked());
    EXPECT_EQ(next.colorList->currentIndex(), 2);
    next.transparentCheck->setChecked(true);
    next.reject();
    EXPECT_FALSE(NewLayerDlg::lastChoices().transparent);
}

class LayerPropDlgTest : public NewLayerDlgTest {
protected:
    void SetUp() override { ASSERT_TRUE(doc.newPaper({64, 48})); }
    CZarelDoc doc;
    DocumentSender sender{doc};
};

TEST_F(LayerPropDlgTest, ShowsTheLayerAndEditsACopy) {
    const std::int32_t layer = doc.cmdMngr().activeLayer();
    LayerPropDlg dialog(nullptr, layer, &doc.paperIF());
    ASSERT_TRUE(dialog.loaded);
    EXPECT_EQ(dialog.displaySize, QStringLiteral("64 x 48"));
    EXPECT_EQ(dialog.displayPosition, QStringLiteral("( 0, 0 )"));
    EXPECT_EQ(dialog.opacityField->text(), QStringLiteral("100"));
    EXPECT_FALSE(dialog.preview().isNull());
    // The field and the slider follow each other; 0 % stores the byte 2.
    dialog.opacityField->setText(QStringLiteral("0"));
    EXPECT_EQ(dialog.opacitySlider->value(), 0);
    EXPECT_EQ(dialog.info.attrs.opacity, 2);
    dialog.opacitySlider->setValue(50);
    EXPECT_EQ(dialog.opacityField->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog.info.attrs.opacity, 130);
    EXPECT_TRUE(dialog.onModeCommand(LayerPropDlg::kFirstModeId + 1));
    EXPECT_FALSE(dialog.onModeCommand(LayerPropDlg::kFirstModeId + 23));
    dialog.nameEdit->setText(QString::fromUtf8("背景"));
    dialog.accept();
    const LayerInfo edited = dialog.editedInfo();
    EXPECT_EQ(edited.name, "背景");
    EXPECT_EQ(edited.attrs.blendMode, 1);
    // The paper is untouched until the caller sends the record.
    LayerInfo now;
    resetLayerInfo(now, 0);
    ASSERT_TRUE(doc.paperIF().layerInfo(layer, now));
    EXPECT_EQ(now.attrs.opacity, 255);
    EXPECT_EQ(now.attrs.blendMode, 0);
}

// OK refuses an opacity outside 0..100 with the range message and stays open; the border
// field is taken as it stands.
TEST_F(LayerPropDlgTest, OkRefusesAnOpacityOutsideItsRange) {
    RecordingMessageSink::Installed sink;
    LayerPropDlg dialog(nullptr, doc.cmdMngr().activeLayer(), &doc.paperIF());
    dialog.show();
    dialog.opacityField->setText(QStringLiteral("150"));
    EXPECT_EQ(dialog.opacitySlider->value(), 100);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              std::vector<std::string>{"不透明度は 0 ～ 100 の間にしてください！\n"});
    EXPECT_EQ(dialog.opacityField->text(), QStringLiteral("100"));
    dialog.opacityField->setText(QString());
    dialog.accept();
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).size(), 2u);
    dialog.opacityField->setText(QStringLiteral("40"));
    dialog.borderField->setText(QStringLiteral("7"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.info.attrs.opacity, percentToByte(40));
}

// A name the layer already has beyond the limit is shown whole and refused at OK with the
// length message; typing stops at the limit, counted in the name's bytes in the file.
TEST_F(LayerPropDlgTest, ANameBeyondTheLimitIsShownWholeAndRefusedAtOk) {
    RecordingMessageSink::Installed sink;
    const std::int32_t index = doc.cmdMngr().activeLayer();
    doc.paper()->layers().at(index)->setName(std::string(600, 'a'));
    LayerPropDlg dialog(nullptr, index, &doc.paperIF());
    dialog.show();
    EXPECT_EQ(dialog.nameEdit->text().size(), 600);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              std::vector<std::string>{"512 文字以内で入力してください。"});
    // Two bytes a character: typing past 256 of them is cut at the limit.
    dialog.nameEdit->clear();
    for (int i = 0; i < 300; ++i) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x3042)));
        QApplication::sendEvent(dialog.nameEdit, &key);
    }
    EXPECT_EQ(dialog.nameEdit->text(), QString(256, QChar(0x3042)));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.nameText, QString(256, QChar(0x3042)));
}

// The preview draws the layer at the box's own size: a line one pixel wide stays one pixel
// wide, framed by the paper's edge, instead of a small thumbnail enlarged into blocks.
TEST_F(LayerPropDlgTest, ThePreviewDrawsTheLayerAtTheBoxSize) {
    const QSize box = propertyPreviewBox(QApplication::font(), 53, 73);
    CZarelDoc sized;
    ASSERT_TRUE(sized.newPaper({box.width(), box.height()}));
    const std::int32_t index = sized.cmdMngr().activeLayer();
    LayerBase *layer = sized.paper()->layers().at(index);
    const int x = box.width() / 2 + 1, y = box.height() / 2;
    const Box line{x, 0, 1, box.height()};
    ASSERT_TRUE(layer->fillChannels(line, 0xFF000000u, 15));
    ASSERT_TRUE(layer->updateThumbnail(line));
    LayerPropDlg dialog(nullptr, index, &sized.paperIF());
    EXPECT_EQ(dialog.previewBox, box);
    const QImage shown = dialog.preview();
    ASSERT_EQ(shown.size(), box);
    EXPECT_EQ(shown.pixel(x, y), qRgb(0, 0, 0));
    for (const int beside : {x - 1, x + 1})
        EXPECT_GT(qGray(shown.pixel(beside, y)), 190) << beside;
    EXPECT_EQ(shown.pixel(0, y), qRgb(255, 0, 0)) << "the paper's left edge";
    EXPECT_EQ(shown.pixel(box.width() - 1, y), qRgb(255, 0, 0)) << "its right edge";
}

// A folder's preview is the layer window's icon for it, closed while the folder is collapsed
// and open otherwise, centred in the box.
TEST_F(LayerPropDlgTest, AFolderShowsItsClosedOrOpenIcon) {
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(doc.cmdMngr().activeLayer());
    desc.rect = {0, 0, 64, 48};
    desc.flags = LayerDesc::kVisible | LayerDesc::kFolder;
    ASSERT_TRUE(LayerSenders(sender).cmdNewLayer(desc));
    std::int32_t folder = -1;
    for (std::int32_t i = 0; i < doc.paperIF().layerCount() && folder < 0; ++i) {
        LayerInfo row;
        resetLayerInfo(row, 0);
        if (doc.paperIF().layerInfo(i, row) && row.isFolder)
            folder = i;
    }
    ASSERT_GE(folder, 0);
    // Each icon as the layer window's rows draw it, at the size both windows use.
    const LayerFolderIcons icons;
    constexpr int size = LayerFolderIcons::kSize;
    const auto drawn = [&](bool collapsed) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icons.icon(collapsed).paint(&painter, 0, 0, size, size);
        return image;
    };
    ASSERT_NE(drawn(true), drawn(false));
    for (const bool collapsed : {true, false}) {
        SCOPED_TRACE(collapsed);
        ASSERT_TRUE(doc.paperIF().setFolderCollapsed(folder, collapsed));
        LayerPropDlg dialog(nullptr, folder, &doc.paperIF());
        ASSERT_TRUE(dialog.loaded);
        const QImage shown = dialog.preview();
        ASSERT_EQ(shown.size(), dialog.previewBox);
        const QRect place((dialog.previewBox.width() - size) / 2,
                          (dialog.previewBox.height() - size) / 2, size, size);
        EXPECT_EQ(shown.copy(place).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawn(collapsed));
    }
}

TEST_F(LayerPropDlgTest, AMissingLayerLoadsNothing) {
    LayerPropDlg dialog(nullptr, 40, &doc.paperIF());
    EXPECT_FALSE(dialog.loaded);
    EXPECT_TRUE(dialog.preview().isNull());
    LayerPropDlg none(nullptr, 0, nullptr);
    EXPECT_FALSE(none.loaded);
}

} // namespace
} // namespace morvane
