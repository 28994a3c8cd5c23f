#pragma once

#include "core/base/box.h"
#include "core/base/strokeFilterParams.h"
#include "core/cmd/cmdContext.h"
#include "core/fileio/jpeg6bFileSaver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class PaperIF;
class PenShapeCacheHolder;
class CZarelView;
// The grid and guides as a paper file stores them (core/fileio/docViewCallback.h).
struct GridSettings;
struct GuideHeader;
struct GuideLine;

// What a document asks of the world around it: the main frame with its tool windows, tool
// modes and colours, the parts of a view that the canvas itself does not publish (grid,
// guides, the visible paper), and the modal dialogs of saving. The shell installs the real
// one; the base answers as a frame without tool windows, in the plain tool, whose dialogs are
// cancelled, so a document works (and is tested) without any of them.
class DocFrame {
public:
    // Tool windows by their index in the frame's table.
    static constexpr int kPrevWnd = 1;
    static constexpr int kLayerWnd = 2;
    static constexpr int kMaskWnd = 3;
    static constexpr int kOptWnd = 4;
    static constexpr int kPenWnd = 7;
    // The windows that show the active document: they refresh when another one becomes
    // active, and when none is left.
    static constexpr int kDocumentWindows[] = {kPrevWnd, kLayerWnd, kMaskWnd, kPenWnd, kOptWnd};

    virtual ~DocFrame() = default;

    // --- tool windows -----------------------------------------------------------------------
    // The idle refresh of a tool window: 0 after ordinary commands, 1 after a stroke or bleed.
    virtual void refreshToolWindow(int index, int argument) {
        (void)index;
        (void)argument;
    }
    // The mask window re-binds to the paper and repaints at once.
    virtual void refreshMaskWindowNow() {}
    // The rectangle of the preview window's first display part; false when it has none.
    virtual bool previewPartRect(Box &out) const {
        (void)out;
        return false;
    }
    // Empties the status-bar hint (pane 4) when one is shown.
    virtual void clearStatusHint() {}

    // --- tools --------------------------------------------------------------------------------
    virtual int toolMode() const { return 0; }
    virtual int toolSubMode() const { return 0; }
    // The current tool's opacity in percent, as its option page sets it.
    virtual std::int32_t toolOpacity() const { return 100; }
    // The text input window is open and is not sending its own text.
    virtual bool fontInputOpen() const { return false; }
    // The tools' notify handler of the active view (code 4 after undo 1 / redo 0).
    virtual void notifyTool(int code, int value) {
        (void)code;
        (void)value;
    }

    // --- frames and views ---------------------------------------------------------------------
    // The view of the main frame's active child frame, or none.
    virtual CZarelView *activeView() const { return nullptr; }
    // The view has no frame, or its frame shows the print preview.
    virtual bool inPrintPreview(const CZarelView *view) const {
        (void)view;
        return false;
    }
    // The active paper window fills the client area (then painting updates it alone).
    virtual bool activeFrameMaximised() const { return false; }
    // Closes the child frame of the view (the frame asks its questions).
    virtual void closeFrameOf(CZarelView *view) { (void)view; }
    // Closes the main window (the program ends).
    virtual void closeMainWindow() {}
    // The program will end with a failed status (a played script failed).
    virtual void setFailedExit() {}
    // The part of inOut (a paper rectangle) that the view shows; inOut unchanged without a
    // view. False when nothing of it shows.
    virtual bool visiblePaperRect(CZarelView *view, Box &inOut) {
        (void)view;
        (void)inOut;
        return true;
    }
    virtual void applyGrid(CZarelView *view, const GridSettings &grid, bool shown) {
        (void)view;
        (void)grid;
        (void)shown;
    }
    // The view's current guide state, count 0 when it has no guides.
    virtual GuideHeader guideHeader(const CZarelView *view) const;
    // False when the view refuses the guides.
    virtual bool applyGuides(CZarelView *view, const GuideHeader &header,
                             const std::vector<GuideLine> &lines);
    virtual void setSelectionShown(CZarelView *view, bool shown) {
        (void)view;
        (void)shown;
    }
    // Re-projects the guide overlay of a view after the document's guides changed.
    virtual void reprojectGuides(CZarelView *view, const std::vector<GuideLine> &lines) {
        (void)view;
        (void)lines;
    }

    // --- what commands carry ------------------------------------------------------------------
    virtual FrameSnapshot frameSnapshot() const { return {}; }
    // The second texture selector is on (stroke-begin sends the texture form).
    virtual bool secondTextureOn() const { return false; }
    virtual std::uint32_t foregroundColor() const { return 0; }
    virtual std::uint32_t backgroundColor() const { return 0xFFFFFF; }
    // The pen of the brush window with the pen window's tip, marked with the protections of
    // the paper's current layer (none without a paper); invalid when there is no pen.
    virtual PenRecordSource currentPen(PaperIF *) { return {}; }
    // The current gradient of the frame's list (the default gradient when none is chosen).
    virtual CmdGradient gradient() const { return {}; }
    // The main frame's cache of standard pen shapes that the stroke engines share; none
    // while it is not filled. It outlives every document.
    virtual PenShapeCacheHolder *penShapeCache() const { return nullptr; }
    // The current entry of the stroke settings as stored.
    virtual StrokeFilterParams strokeSetting() const { return {}; }

    // --- dialogs ------------------------------------------------------------------------------
    // The save dialog with recent folders: path in (proposal) and out, filter index in and
    // out (1-based). False when cancelled.
    virtual bool saveFileDialog(std::string &path, const std::string &filter, int &filterIndex,
                                const std::string &title) {
        (void)path;
        (void)filter;
        (void)filterIndex;
        (void)title;
        return false;
    }
    // The JPEG options dialog seeded with options; false when cancelled.
    virtual bool jpegOptionsDialog(JpegOptions &options) {
        (void)options;
        return false;
    }
    // Gives the main frame the keyboard focus back.
    virtual void focusMainFrame() {}
};

} // namespace morvane
