/*
 * Connects the area tools to the frame's colour slots, brush and warning sound, and carries
 * settings between the profiles and the tools. The colour and brush calls work on the objects
 * given at construction, while the settings functions are static and copy to and from the
 * configuration that the tools and the text window share.
 */
#include "gui/app/frameToolHost_p.h"

#include "core/app/brushEnds.h"
#include "core/app/colorSlots.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/tools/textInputWnd.h"

#include <QApplication>

#include <algorithm>

namespace morvane {

FrameToolHost::~FrameToolHost() {
    // Only this object's own registration is withdrawn; a host set in its place since then stays.
    if (&AreaTools::host() == this)
        AreaTools::setHost(nullptr);
}

std::uint32_t FrameToolHost::foreground() {
    return colours_.foreground;
}

bool FrameToolHost::setForeground(std::uint32_t colour) {
    // The top byte is left out of the comparison, so a colour that differs only there counts as
    // unchanged and gives false.
    if ((colours_.foreground & 0xFFFFFF) == (colour & 0xFFFFFF))
        return false;
    // setColorPair takes both colours with red and blue swapped against the slots' order, so
    // 0x0000FF goes in as 0xFF0000. The background must be swapped too, or setting the foreground
    // would alter it.
    return colours_.setColorPair(swapRedBlue(colour & 0xFFFFFF), swapRedBlue(colours_.background));
}

bool FrameToolHost::setBackground(std::uint32_t colour) {
    if ((colours_.background & 0xFFFFFF) == (colour & 0xFFFFFF))
        return false;
    return colours_.setColorPair(swapRedBlue(colours_.foreground), swapRedBlue(colour & 0xFFFFFF));
}

std::int32_t FrameToolHost::brushOpacity() {
    // The brush keeps its density in thousandths.
    return brushes_.current().params.density / 10;
}

void FrameToolHost::beep() {
    QApplication::beep();
}

// Out-of-range numbers from the profiles are pulled to the nearest limit, so a toolIgnoreDrag of
// 50 becomes 32.
void FrameToolHost::applySettings(const AppProfile &profile, const ExtProfile &ext) {
    AreaToolConfig &c = AreaTools::config();
    c.toolSelectClkDel = profile.toolSelectClkDel != 0;
    c.toolRBtnSpuit = profile.toolRBtnSpuit != 0;
    c.toolLBtnDragZoom = profile.toolLBtnDragZoom != 0;
    c.toolDragZoom = std::clamp(profile.toolDragZoom, 0, 2);
    c.toolIgnoreDrag = std::clamp(profile.toolIgnoreDrag, 0, 32);
    c.lowDragQuality = profile.lowDragQuality;
    c.areaZoomDragMin = std::clamp(ext.areaZoomDragMin, 0, 100);
    c.transformDragPrev = std::clamp(ext.transformDragPrev, 0, 2);
}

void FrameToolHost::loadFontSettings(const AppProfile &profile) {
    FontSettings &f = FontWnd::settings();
    f.faceName = profile.fontFaceName;
    f.charSet = profile.fontCharSet;
    f.size = profile.fontSize;
    f.spacing = profile.fontSpacing;
    f.leading = profile.fontLeading;
    f.bold = profile.fontBold != 0;
    f.italic = profile.fontItalic != 0;
    f.vertical = profile.fontVert != 0;
    f.useFont = profile.fontUseFont != 0;
    f.preview = profile.fontPreview != 0;
    const Rect32 &at = profile.fontWndPlacement;
    f.placement = {at.x, at.y, at.width, at.height};
}

// Mirrors loadFontSettings field by field; a setting added to one must be added to the other, or
// it is lost between runs.
void FrameToolHost::storeFontSettings(AppProfile &profile) {
    const FontSettings &f = FontWnd::settings();
    profile.fontFaceName = f.faceName;
    profile.fontCharSet = f.charSet;
    profile.fontSize = f.size;
    profile.fontSpacing = f.spacing;
    profile.fontLeading = f.leading;
    profile.fontBold = f.bold ? 1 : 0;
    profile.fontItalic = f.italic ? 1 : 0;
    profile.fontVert = f.vertical ? 1 : 0;
    profile.fontUseFont = f.useFont ? 1 : 0;
    profile.fontPreview = f.preview ? 1 : 0;
    profile.fontWndPlacement = {f.placement.x, f.placement.y, f.placement.w, f.placement.h};
}

} // namespace morvane
