/*
 * Opens the dialogs behind the paper, layer and web size commands and copies their results out.
 * The methods share one pattern: build the dialog, run it, return false unless it was accepted,
 * and only then write to the reference parameters, so that after Cancel the caller's variables are
 * as before. Three of them go through askSize, since paper resolution, layer scaling and web
 * output ask for a size in the same dialog.
 */
#include "gui/dialogs/desktopPaperDialogs.h"

#include "core/base/paperLimits.h"
#include "core/paper/layers/layerDesc.h"
#include "gui/dialogs/newLayerDlg_p.h"
#include "gui/dialogs/paperSizeDlgs_p.h"
#include "gui/dialogs/resolutionDlg_p.h"
#include "gui/dialogs/selectionLoadSaveDlg.h"
#include "gui/dialogs/valueDlg.h"

namespace morvane {

namespace {

// A null caption keeps the one the dialog has of its own.
bool askSize(QWidget *parent, const char *caption, Size current, std::int32_t dpi,
             const PaperSizeLimits &limits, Size &size) {
    ResolutionDlg dialog(parent, current, dpi, limits);
    if (caption != nullptr)
        dialog.caption = caption;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    size = dialog.newSize;
    return true;
}

} // namespace

bool DesktopPaperDialogs::paperSize(Size current, Size &size, std::int32_t &anchor) {
    SizeChangeDlg dialog(parent_, current);
    // anchor is both the starting choice and the answer, unlike size, which is only written.
    dialog.anchor = anchor;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    size = dialog.newSize;
    anchor = dialog.anchor;
    return true;
}

bool DesktopPaperDialogs::margin(Size current, std::int32_t &left, std::int32_t &top,
                                 std::int32_t &right, std::int32_t &bottom) {
    AddMarginDlg dialog(parent_, current);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    left = dialog.left;
    top = dialog.top;
    right = dialog.right;
    bottom = dialog.bottom;
    return true;
}

bool DesktopPaperDialogs::resolution(Size current, std::int32_t dpi, Size &size) {
    return askSize(parent_, nullptr, current, dpi, paperLimits(), size);
}

bool DesktopPaperDialogs::dpi(std::int32_t &value) {
    ChangeValueDlg dialog(parent_, value);
    // The dialog has to exist first, because its own min and max supply the range shown in the
    // caption.
    dialog.caption = QString::fromUtf8("用紙DPIの変更   (%1 ～ %2)")
                         .arg(dialog.min)
                         .arg(dialog.max)
                         .toStdString();
    dialog.currentText = std::to_string(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.newValue;
    return true;
}

bool DesktopLayerDialogs::newLayer(LayerDesc &desc) {
    NewLayerDlg dialog(parent_);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copied field by field, so that whatever else the caller has put in desc stays.
    desc.blendMode = dialog.layerDesc.blendMode;
    desc.opacity = dialog.layerDesc.opacity;
    desc.flags = dialog.layerDesc.flags;
    desc.color = dialog.layerDesc.color;
    desc.name = dialog.layerDesc.name;
    return true;
}

bool DesktopLayerDialogs::layerOffset(Size paper, Point &offset) {
    LayerOffsetDlg dialog(parent_, paper);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    offset = dialog.offset;
    return true;
}

bool DesktopLayerDialogs::layerScale(Size paper, std::int32_t dpi, Size &size) {
    // The dialog starts from the paper's size, not from a size of the layer's own.
    return askSize(parent_, "レイヤの拡大縮小", paper, dpi, paperLimits(), size);
}

bool DesktopLayerDialogs::layerRotation(std::int32_t &tenths) {
    // Tenths of a degree: 0.1 to 360.0 turn the layer.
    ValueDlg dialog(parent_, 0, 0, 3600, 1);
    dialog.caption = "レイヤの回転";
    dialog.label = "回転角(&D)";
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The result is a whole number of tenths: 900 means 90.0 degrees.
    tenths = dialog.result;
    return true;
}

bool DesktopLayerDialogs::selectionToOpacity(std::int32_t &method) {
    // Source and target are fixed: only the way they combine is asked.
    SelectionIODlg dialog(parent_, nullptr);
    if (!dialog.runFixed(QString::fromUtf8("選択範囲をレイヤ不透明度に変換"),
                         QString::fromUtf8("選択範囲"), QString::fromUtf8("レイヤ不透明度")))
        return false;
    method = dialog.method;
    return true;
}

bool DesktopWebSizeDialog::outputSize(Size paper, std::int32_t dpi, const PaperLimits &limits,
                                      Size &size) {
    // Begins as the general paper limits, so whatever the four assignments below do not replace
    // keeps its paper value.
    PaperSizeLimits sizes = paperLimits();
    sizes.minWidth = limits.minWidth;
    sizes.maxWidth = limits.maxWidth;
    sizes.minHeight = limits.minHeight;
    sizes.maxHeight = limits.maxHeight;
    return askSize(parent_, "出力サイズ変更", paper, dpi, sizes, size);
}

} // namespace morvane
