#pragma once

#include "gui/doc/layerDialogs.h"
#include "gui/doc/selectionDialogs.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace morvane {

class FilterDialogs;
class LayerDialogs;
class LayerFileDialogs;
class PaperDialogs;
class WebSizeDialog;

// The dialogs the document's menu commands open. A command whose dialog the desktop does not
// have yet is disabled in the menus and dropped from keys, rather than run against a dialog
// that would answer "cancelled" without showing anything.
enum class MenuDialog : std::uint8_t {
    NewLayer,
    LayerOffset,
    LayerScale,
    LayerRotation,
    SelectionToOpacity,
    GrowAmount,
    SelectionIO,
    FilterColour,
    FilterContrast,
    FilterGamma,
    FilterLevels,
    FilterValue, // sharpen, blur, median and mosaic by a value
    PaperSize,
    PaperMargin,
    PaperResolution,
    PaperDpi,
    LayerFiles, // the layer save and load file dialogs
    WebSize,
    Printing,
    LayerProperties, // opened by the layer window
    MaskProperties,  // opened by the mask window
    Count
};

// The dialog a command opens; none for a command that opens none.
std::optional<MenuDialog> dialogOfCommand(int id);

// The frame's dialogs as installed into the document's commands: the desktop's real dialogs
// are installed at start-up as they exist and removed again when the frame goes.
class FrameDialogs {
public:
    FrameDialogs();
    ~FrameDialogs();
    FrameDialogs(const FrameDialogs &) = delete;
    FrameDialogs &operator=(const FrameDialogs &) = delete;

    // Installs the dialogs that exist, owned by parent.
    void install(QWidget &parent);
    bool ready(MenuDialog dialog) const { return ready_.test(index(dialog)); }
    // False for a command whose dialog is not there.
    bool commandReady(int id) const;
    void setReady(MenuDialog dialog, bool ready = true) { ready_.set(index(dialog), ready); }

private:
    static std::size_t index(MenuDialog d) { return static_cast<std::size_t>(d); }

    std::bitset<static_cast<std::size_t>(MenuDialog::Count)> ready_;
    std::unique_ptr<SelectionDialogs> selection_;
    std::unique_ptr<FilterDialogs> filters_;
    std::unique_ptr<PaperDialogs> paper_;
    std::unique_ptr<WebSizeDialog> webSize_;
    std::unique_ptr<LayerDialogs> layers_;
    std::unique_ptr<LayerFileDialogs> layerFiles_;
    bool installed_ = false;
};

} // namespace morvane
