#include "gui/app/frameDialogs_p.h"

#include "core/app/commandIds.h"
#include "core/paper/layers/layerDesc.h"
#include "gui/dialogs/desktopLayerFileDialogs.h"
#include "gui/dialogs/desktopPaperDialogs.h"
#include "gui/dialogs/layerPropDlg.h"
#include "gui/dialogs/maskPropertiesDlg.h"
#include "gui/dialogs/selectionLoadSaveDlg.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docMenuCommands.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/layerFileCommands.h"
#include "gui/doc/saveForWeb.h"
#include "gui/doc/zarelDoc.h"
#include "gui/filters/desktopFilterDialogs.h"
#include "gui/view/zarelView.h"

namespace morvane {

namespace {

struct CommandDialog {
    int first;
    int last;
    MenuDialog dialog;
};

constexpr CommandDialog kCommandDialogs[] = {
    {cmd::kNewLayerDialog, cmd::kNewLayerDialog, MenuDialog::NewLayer},
    {cmd::kOffsetLayer, cmd::kOffsetLayer, MenuDialog::LayerOffset},
    {cmd::kScaleLayer, cmd::kScaleLayer, MenuDialog::LayerScale},
    {cmd::kRotateLayer, cmd::kRotateLayer, MenuDialog::LayerRotation},
    {cmd::kSelectionToOpacity, cmd::kSelectionToOpacity, MenuDialog::SelectionToOpacity},
    {cmd::kGrowSelection, cmd::kShrinkSelection, MenuDialog::GrowAmount},
    {cmd::kSaveSelection, cmd::kLoadSelection, MenuDialog::SelectionIO},
    {cmd::kFilterColor, cmd::kFilterColor, MenuDialog::FilterColour},
    {cmd::kFilterContrast, cmd::kFilterContrast, MenuDialog::FilterContrast},
    {cmd::kFilterGamma, cmd::kFilterGamma, MenuDialog::FilterGamma},
    {cmd::kFilterLevels, cmd::kFilterLevels, MenuDialog::FilterLevels},
    {cmd::kFilterSharpenBy, cmd::kFilterSharpenBy, MenuDialog::FilterValue},
    {cmd::kFilterBlurBy, cmd::kFilterMosaic, MenuDialog::FilterValue},
    {cmd::kPaperSize, cmd::kPaperSize, MenuDialog::PaperSize},
    {cmd::kAddMargin, cmd::kAddMargin, MenuDialog::PaperMargin},
    {cmd::kPaperResolution, cmd::kPaperResolution, MenuDialog::PaperResolution},
    {cmd::kPaperDpi, cmd::kPaperDpi, MenuDialog::PaperDpi},
    {cmd::kSaveLayer, cmd::kLoadLayer, MenuDialog::LayerFiles},
    {cmd::kSaveGreyLayer, cmd::kSaveGreyLayer, MenuDialog::LayerFiles},
    {cmd::kSaveForWeb, cmd::kSaveForWeb, MenuDialog::WebSize},
    {cmd::kPrint, cmd::kPrint, MenuDialog::Printing},
    {cmd::kPrintPreview, cmd::kPrintPreview, MenuDialog::Printing},
    {cmd::kLayerProperties, cmd::kLayerProperties, MenuDialog::LayerProperties},
    {cmd::kMaskProperties, cmd::kMaskProperties, MenuDialog::MaskProperties},
    {cmd::kSelectionProperties, cmd::kSelectionProperties, MenuDialog::MaskProperties},
};

} // namespace

std::optional<MenuDialog> dialogOfCommand(int id) {
    for (const CommandDialog &c : kCommandDialogs)
        if (id >= c.first && id <= c.last)
            return c.dialog;
    return std::nullopt;
}

FrameDialogs::FrameDialogs() = default;

FrameDialogs::~FrameDialogs() {
    if (!installed_)
        return;
    // The document's commands fall back to their cancelling stand-ins.
    setLayerDialogs(nullptr);
    setSelectionDialogs(nullptr);
    setFilterDialogs(nullptr);
    setPaperDialogs(nullptr);
    setLayerFileDialogs(nullptr);
    setWebSizeDialog(nullptr);
    DocumentSender::setMaskPropertiesDialog({});
    DocumentSender::setLayerPropertiesDialog({});
}

void FrameDialogs::install(QWidget &parent) {
    // Each real dialog joins here as it exists: made with the frame as its parent, installed
    // with its set...Dialogs call and marked ready.
    installed_ = true;

    // The selection save and load, over the paper of the active view's document.
    selection_ = std::make_unique<DesktopSelectionDialogs>(
        []() -> PaperIF * {
            CZarelView *view = CZarelDoc::frame().activeView();
            CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
            return doc != nullptr && doc->paper() != nullptr ? &doc->paperIF() : nullptr;
        },
        &parent);
    setSelectionDialogs(selection_.get());
    setReady(MenuDialog::SelectionIO);
    setReady(MenuDialog::GrowAmount);
    // The mask and selection properties; only a stored mask's name can be edited.
    DocumentSender::setMaskPropertiesDialog(
        [](QWidget *owner, PaperIF &paper, std::int32_t mask, std::string &name) {
            MaskPropDlg dialog(owner, mask, &paper, mask > 0);
            if (mask == 0)
                dialog.setTitle(QString::fromUtf8("選択範囲のプロパティ"));
            return dialog.exec() == QDialog::Accepted && mask > 0 && dialog.nameChanged(name);
        });
    setReady(MenuDialog::MaskProperties);
    // The filter dialogs with their live preview.
    filters_ = std::make_unique<DesktopFilterDialogs>(&parent);
    setFilterDialogs(filters_.get());
    for (MenuDialog d :
         {MenuDialog::FilterColour, MenuDialog::FilterContrast, MenuDialog::FilterGamma,
          MenuDialog::FilterLevels, MenuDialog::FilterValue})
        setReady(d);
    // The paper's size, margins, resolution and dpi; the new layer; the layer's offset,
    // scaling, rotation and opacity from the selection; the web image's output size.
    paper_ = std::make_unique<DesktopPaperDialogs>(&parent);
    setPaperDialogs(paper_.get());
    layers_ = std::make_unique<DesktopLayerDialogs>(&parent);
    setLayerDialogs(layers_.get());
    webSize_ = std::make_unique<DesktopWebSizeDialog>(&parent);
    setWebSizeDialog(webSize_.get());
    for (MenuDialog d : {MenuDialog::PaperSize, MenuDialog::PaperMargin,
                         MenuDialog::PaperResolution, MenuDialog::PaperDpi, MenuDialog::NewLayer,
                         MenuDialog::LayerOffset, MenuDialog::LayerScale, MenuDialog::LayerRotation,
                         MenuDialog::SelectionToOpacity, MenuDialog::WebSize})
        setReady(d);
    // The layer save and load file dialogs and the grey image's question.
    layerFiles_ = std::make_unique<DesktopLayerFileDialogs>(&parent);
    setLayerFileDialogs(layerFiles_.get());
    setReady(MenuDialog::LayerFiles);
    // The layer properties, from the Layer menu and the layer window.
    DocumentSender::setLayerPropertiesDialog(
        [](QWidget *owner, PaperIF &paper, std::int32_t layer, LayerInfo &info) {
            LayerPropDlg dialog(owner, layer, &paper);
            if (!dialog.loaded || dialog.exec() != QDialog::Accepted)
                return false;
            info = dialog.editedInfo();
            return true;
        });
    setReady(MenuDialog::LayerProperties);
    // Printing and its preview are the canvas view's own.
    setReady(MenuDialog::Printing);
}

bool FrameDialogs::commandReady(int id) const {
    const std::optional<MenuDialog> dialog = dialogOfCommand(id);
    return !dialog || ready(*dialog);
}

} // namespace morvane
