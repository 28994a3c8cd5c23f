#pragma once

#include "gui/doc/layerDialogs.h"
#include "gui/doc/paperDialogs.h"
#include "gui/doc/saveForWeb.h"

class QWidget;

namespace morvane {

// The Edit menu's paper size, margin, resolution and dpi dialogs over the frame.
class DesktopPaperDialogs : public PaperDialogs {
public:
    explicit DesktopPaperDialogs(QWidget *parent) : parent_(parent) {}
    bool paperSize(Size current, Size &size, std::int32_t &anchor) override;
    bool margin(Size current, std::int32_t &left, std::int32_t &top, std::int32_t &right,
                std::int32_t &bottom) override;
    bool resolution(Size current, std::int32_t dpi, Size &size) override;
    bool dpi(std::int32_t &value) override;

private:
    QWidget *parent_;
};

// The Layer menu's new layer, offset, scaling, rotation and selection-to-opacity dialogs.
class DesktopLayerDialogs : public LayerDialogs {
public:
    explicit DesktopLayerDialogs(QWidget *parent) : parent_(parent) {}
    bool newLayer(LayerDesc &desc) override;
    bool layerOffset(Size paper, Point &offset) override;
    bool layerScale(Size paper, std::int32_t dpi, Size &size) override;
    bool layerRotation(std::int32_t &tenths) override;
    bool selectionToOpacity(std::int32_t &method) override;

private:
    QWidget *parent_;
};

// The output size of a web image, in the resolution dialog.
class DesktopWebSizeDialog : public WebSizeDialog {
public:
    explicit DesktopWebSizeDialog(QWidget *parent) : parent_(parent) {}
    bool outputSize(Size paper, std::int32_t dpi, const PaperLimits &limits, Size &size) override;

private:
    QWidget *parent_;
};

} // namespace morvane
