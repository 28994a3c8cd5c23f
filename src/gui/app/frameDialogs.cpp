#include "gui/app/frameDialogs_p.h"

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
    {32966, 32966, MenuDialog::NewLayer},           {32928, 32928, MenuDialog::LayerOffset},
    {32891, 32891, MenuDialog::LayerScale},         {32892, 32892, MenuDialog::LayerRotation},
    {32923, 32923, MenuDialog::SelectionToOpacity}, {32963, 32964, MenuDialog::GrowAmount},
    {32830, 32831, MenuDialog::SelectionIO},        {33112, 33112, MenuDialog::FilterColour},
    {33116, 33116, MenuDialog::FilterContrast},     {33117, 33117, MenuDialog::FilterGamma},
    {33124, 33124, MenuDialog::FilterLevels},       {33283, 33283, MenuDialog::FilterValue},
    {33286, 33288, MenuDialog::FilterValue},        {32836, 32836, MenuDialog::PaperSize},
    {32931, 32931, MenuDialog::PaperMargin},        {32858, 32858, MenuDialog::PaperResolution},
    {32859, 32859, MenuDialog::PaperDpi},           {33248, 33249, MenuDialog::LayerFiles},
    {33303, 33303, MenuDialog::LayerFiles},         {33228, 33228, MenuDialog::WebSize},
    {57607, 57607, MenuDialog::Printing},           {57609, 57609, MenuDialog::Printing},
    {32837, 32837, MenuDialog::LayerProperties},    {32838, 32838, MenuDialog::MaskProperties},
    {33104, 33104, MenuDialog::MaskProperties},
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
