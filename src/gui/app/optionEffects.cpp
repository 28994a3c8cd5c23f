/*
 * Copies option values one way out of the two profiles: into the settings object the views share,
 * into the one the documents share, and into a snapshot for a later comparison. Both publish
 * functions write through a reference to the shared object, so a later change in a profile reaches
 * it here only through another call. Nothing in these functions repaints or notifies.
 */
#include "gui/app/optionEffects_p.h"

#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/view/zarelView.h"

namespace morvane {

void publishViewSettings(const AppProfile &profile, const ExtProfile &ext) {
    // The colour conversion swaps the outer bytes and leaves green in place: 0x00112233 gives
    // 0x330000, 0x2200 and 0x11, together 0x00332211. Bits above the low 24 are dropped.
    ViewSettings &view = CZarelView::settings();
    // The profile keeps 0x00BBGGRR, the views 0x00RRGGBB.
    view.docBgCol = ((profile.docBgCol & 0xFF) << 16) | (profile.docBgCol & 0xFF00) |
                    ((profile.docBgCol >> 16) & 0xFF);
    view.useAntiAlias = profile.useAntiAlias;
    view.useAntiAliasHQ = profile.useAntiAliasHQ;
    view.typeAntiAliasHQ = profile.typeAntiAliasHQ;
    view.antSpeed = profile.antSpeed;
    view.barInfoType = profile.barInfoType;
    view.prevRotFlipLR = ext.prevRotFlipLR;
    view.grid = profile.grid;
    view.guidelineOpaque = profile.guidelineOpaque;
    view.guidelineColor = profile.guidelineColor;
    // A field tested against 0 becomes a plain switch, on for any non-zero value.
    view.toolMoveRot = profile.toolMoveRot != 0;
    view.toolIgnoreDrag = profile.toolIgnoreDrag;
    view.lowDragQuality = profile.lowDragQuality;
    view.toolAltSpuit = profile.toolAltSpuit != 0;
    view.toolIDLBtnShiftPaint = profile.toolIDLBtnShiftPaint;
    view.toolPaintCtrlMove = profile.toolPaintCtrlMove != 0;
    view.toolCtrlAltPenSize = profile.toolCtrlAltPenSize != 0;
    view.toolRBtnSpuit = profile.toolRBtnSpuit != 0;
    view.toolMBtnFunc = profile.toolMBtnFunc;
    view.toolWheelFunc = profile.toolWheelFunc;
    view.useAutoScroll = profile.useAutoScroll;
    view.infoUpdtPainting = profile.infoUpdtPainting;
}

void publishDocSettings(const AppProfile &profile) {
    DocSettings &docs = CZarelDoc::settings();
    docs.undoCount = profile.undoCount;
    docs.historyCount = profile.historyCount;
    docs.backupPath = profile.backupPath;
    docs.psdSaveClean = profile.psdSaveClean;
    docs.psdSaveNoSelect = profile.psdSaveNoSelect;
    docs.saveUndoClean = profile.saveUndoClean;
    docs.paintUpdateAllViews = profile.paintUpdtAllView;
    docs.saveBmp32 = profile.saveBmp32;
}

// Holds copies, the path string included, so it keeps the old values when the profiles change.
// docBgCol stays in the profile's byte order: compare it with a profile value, not with the
// converted colour of the view settings.
OptionSnapshot OptionSnapshot::of(const AppProfile &p, const ExtProfile &ext) {
    OptionSnapshot s;
    s.undoCount = p.undoCount;
    s.useAntiAlias = p.useAntiAlias;
    s.useAntiAliasHQ = p.useAntiAliasHQ;
    s.antSpeed = p.antSpeed;
    s.docBgCol = p.docBgCol;
    s.prfPath = p.prfPath;
    s.toolListAutoAppend = p.toolListAutoAppend;
    s.penImgPrevClip = p.penImgPrevClip;
    s.brushGhostCenter = p.brushGhostCenter;
    s.brushGhostType = p.brushGhostType;
    s.brushGhostCrossMax = p.brushGhostCrossMax;
    s.regShellFileType = ext.regShellFileType;
    return s;
}

} // namespace morvane
