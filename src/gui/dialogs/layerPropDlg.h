#pragma once

#include "core/base/dib32.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/layerFolderIcons.h"

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;
class QSlider;

namespace morvane {

class NumEdit;
class PaperIF;

// The layer properties dialog: the display size (the paper's), the held size, the display
// position and the memory of one layer, a preview at the chosen opacity, and its name, blend
// mode, opacity and watercolour border, which the user edits. It edits a copy of the layer's
// attributes; the caller sends the change after OK.
class LayerPropDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr std::int32_t kFirstModeId = 1000;

    LayerPropDlg(QWidget *parent, std::int32_t layerIndex, PaperIF *paper);

    // The attributes as loaded and as edited; the name edited is nameText.
    LayerInfo info;
    bool loaded = false;
    QString nameText;
    QString displaySize;
    QString heldSize;
    QString displayPosition;
    QString memoryText;
    // The preview's box, from the dialog's font as the name field below it.
    QSize previewBox;

    // The edited attributes with the name, for the attribute command.
    LayerInfo editedInfo() const;
    // A command id of the blend-mode menu; false for an id outside it.
    bool onModeCommand(std::int32_t id);
    // Opacity and border in per cent, as the sliders and fields set them.
    void setOpacityPercent(std::int32_t percent);
    void setBorderPercent(std::int32_t percent);
    // The preview: for a folder its icon, closed or open as the folder is, centred in the
    // box; else a checkerboard, the layer drawn at the box's size over it at the edited
    // opacity and the paper's place framed in red; null without a thumbnail.
    QImage preview() const;

    QLineEdit *nameEdit = nullptr;
    QPushButton *modeButton = nullptr;
    QSlider *opacitySlider = nullptr;
    NumEdit *opacityField = nullptr;
    QSlider *borderSlider = nullptr;
    NumEdit *borderField = nullptr;

public slots:
    void accept() override;

private:
    void loadLayer();
    void openModeMenu();
    void redrawPreview();

    std::int32_t layerIndex_;
    PaperIF *paper_;
    QMenu *modeMenu_ = nullptr;
    QLabel *previewLabel_ = nullptr;
    Dib32 thumbnail_;
    LayerFolderIcons folderIcons_;
};

} // namespace morvane
