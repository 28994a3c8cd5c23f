#pragma once

#include "gui/doc/docSender.h"

#include <functional>
#include <string>

namespace morvane {

class CZarelDoc;
class PaperIF;
struct LayerInfo;

// The senders' view of a real document: its command manager and live context, its sending
// frame and refreshes, the main frame's colours and the keyboard's modifier keys.
class DocumentSender : public DocSender {
public:
    explicit DocumentSender(CZarelDoc &doc) : doc_(doc) {}

    // The mask properties dialog the desktop installs: true with the new name when the user
    // renamed the mask (mask 0, the selection, has no name to edit).
    using MaskPropertiesDialog =
        std::function<bool(QWidget *parent, PaperIF &paper, std::int32_t mask, std::string &name)>;
    static void setMaskPropertiesDialog(MaskPropertiesDialog dialog);
    // The layer properties dialog the desktop installs: true with the edited attributes and
    // name when the user pressed OK.
    using LayerPropertiesDialog =
        std::function<bool(QWidget *parent, PaperIF &paper, std::int32_t layer, LayerInfo &info)>;
    static void setLayerPropertiesDialog(LayerPropertiesDialog dialog);

    PaperIF &manager() override;
    CmdContext &liveContext() override;
    bool sendCommand(const CmdParam &command, Stamp stamp) override;
    std::int32_t checkEditable(std::uint32_t flags) override;
    bool baseTest() override;
    bool selectionEnabled() override;
    void setSelectionEnabled(bool enabled) override;
    void refreshToolWindow(std::int32_t which) override;
    bool retargetFilter(std::int32_t layer) override;
    bool cmdSingleColorToSelection(std::uint16_t combineMode) override;
    bool cmdSelectionToSingleColor(std::uint8_t blendMode, std::uint8_t opacity,
                                   std::uint32_t color) override;
    bool cmdPaperSize(std::int32_t anchor, Size size) override;
    bool cmdPaperTrim(const Box &rect) override;
    bool cmdPaperResample(Size size) override;
    bool cmdPaperDpi(std::int32_t dpi) override;
    bool cmdPaperColor(std::uint32_t color) override;
    bool cmdPaperColorToLayer() override;
    bool cmdClearOutsidePaper() override;
    bool playing() override;
    QWidget *dialogParent() override;
    std::uint32_t effectDensity() override;
    void editLayerProperties(std::int32_t layer) override;
    bool propertiesOpen() override;
    void editMaskProperties(std::int32_t mask) override;
    bool shiftDown() override;
    bool altDown() override;
    std::uint32_t currentColor() override;
    std::uint32_t secondColor() override;
    void showErrorCode(std::int32_t code) override;
    void warn(const std::string &text) override;
    void beep() override;

private:
    CZarelDoc &doc_;
};

} // namespace morvane
