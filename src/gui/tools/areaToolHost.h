#pragma once

#include "gui/settings/toolOptionValues.h"

#include <cstdint>
#include <functional>

namespace morvane {

class CZarelView;
class DocSender;

// The tool settings the area, zoom, eyedropper, bucket, text and layer tools read: the tool
// options of the profile and the shell's other tool switches. The shell fills the switches at
// start-up and after the options dialog, and the tool options follow the host's live record
// (AreaToolHost::liveOptions); the defaults are those of a new profile.
struct AreaToolConfig : ToolOptionValues {
    // A plain click outside the selection deselects.
    bool toolSelectClkDel = true;
    // The bucket's right button picks a colour.
    bool toolRBtnSpuit = false;
    // Zoom tool: the left button drags the free zoom (else the area box); the free zoom's
    // anchor (0 client centre, 1 vertical drag, 2 horizontal drag); the pixels a press may
    // move before it counts as a drag (0..32); the smallest area box that zooms (pixels).
    bool toolLBtnDragZoom = true;
    std::int32_t toolDragZoom = 0;
    std::int32_t toolIgnoreDrag = 3;
    std::int32_t areaZoomDragMin = 20;
    // The smooth display is switched off while a drag changes the view.
    bool lowDragQuality = true;
    // The transform tool's picture while a handle is dragged: 0 none (the frame only), 1
    // nearest neighbour, 2 bilinear.
    std::int32_t transformDragPrev = 1;
};

// What the tools need of the main frame: the colour slots, the current brush and the user's
// warning sound. The frame installs it; without one the defaults below stand.
class AreaToolHost {
public:
    virtual ~AreaToolHost() = default;
    // 0x00RRGGBB.
    virtual std::uint32_t foreground() { return 0; }
    // Each answers whether the slot changed; the colour windows follow.
    virtual bool setForeground(std::uint32_t) { return false; }
    virtual bool setBackground(std::uint32_t) { return false; }
    // The current brush's opacity in percent (a tool hooked from the brush paints with it).
    virtual std::int32_t brushOpacity() { return 100; }
    virtual void beep() {}
    // The tool options as the tool options window edits them, read afresh at every use; null
    // keeps the values last set in config().
    virtual const ToolOptionValues *liveOptions() { return nullptr; }
};

namespace AreaTools {

AreaToolConfig &config();
AreaToolHost &host();
// Null puts the silent default back.
void setHost(AreaToolHost *host);
// The document senders the tools send through; tests put a recording one in between. Without
// a provider the view's document is used.
using SenderProvider = std::function<DocSender *(CZarelView &)>;
void setSenderProvider(SenderProvider provider);
DocSender *senderOf(CZarelView &view);

// Installs the handler tables of the zoom (2), eyedropper (3), bucket (5), layer tools (6),
// shape (7), fill and erase (8), selection (9) and text (10) modes.
void installHandlers();

} // namespace AreaTools

} // namespace morvane
