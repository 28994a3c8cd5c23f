#include "gui/dialogs/desktopPaperDialogs.h"

#include "core/base/paperLimits.h"
#include "core/paper/layers/layerDesc.h"
#include "gui/dialogs/newLayerDlg.h"
#include "gui/dialogs/paperSizeDlgs.h"
#include "gui/dialogs/resolutionDlg.h"

namespace morvane {

namespace {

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

bool DesktopLayerDialogs::newLayer(LayerDesc &desc) {
    NewLayerDlg dialog(parent_);
    if (dialog.exec() != QDialog::Accepted)
        return false;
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
    return askSize(parent_, "レイヤの拡大縮小", paper, dpi, paperLimits(), size);
}

bool DesktopWebSizeDialog::outputSize(Size paper, std::int32_t dpi, const PaperLimits &limits,
                                      Size &size) {
    PaperSizeLimits sizes = paperLimits();
    sizes.minWidth = limits.minWidth;
    sizes.maxWidth = limits.maxWidth;
    sizes.minHeight = limits.minHeight;
    sizes.maxHeight = limits.maxHeight;
    return askSize(parent_, "出力サイズ変更", paper, dpi, sizes, size);
}

} // namespace morvane
