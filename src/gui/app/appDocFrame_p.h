#pragma once

#include "gui/doc/docFrame.h"

namespace morvane {

class CMainFrame;

// The documents' view of the main window: its active view, closing frames, the save dialogs,
// the brush, colours and stroke setting that strokes paint with, the current tool and the tool
// windows that show the document.
class AppDocFrame final : public DocFrame {
public:
    explicit AppDocFrame(CMainFrame &frame) : frame_(frame) {}

    CZarelView *activeView() const override;
    bool activeFrameMaximised() const override;
    bool visiblePaperRect(CZarelView *view, Box &inOut) override;
    // The frame's paper tone and pattern while they are switched on.
    FrameSnapshot frameSnapshot() const override;
    // While the matiere tone is on, a stroke records the tone's random offsets so that its
    // replay lays the tone as the live stroke did.
    bool secondTextureOn() const override;
    // The text input window is open and not sending its text.
    bool fontInputOpen() const override;
    // The mode manager's tool (a pending key move or split stands there as its key or split
    // tool, so that commands wait until it is committed).
    int toolMode() const override;
    int toolSubMode() const override;
    std::int32_t toolOpacity() const override;
    // The current tool of the active view hears the notice (code 4 after undo and redo).
    void notifyTool(int code, int value) override;
    // The preview window's picture part, which the paper's reduced preview fills.
    bool previewPartRect(Box &out) const override;
    // The status line's tool hint goes; a menu prompt shown there stays.
    void clearStatusHint() override;
    // The current entry of the stroke interpolation settings as the profile keeps it.
    StrokeFilterParams strokeSetting() const override;
    void closeFrameOf(CZarelView *view) override;
    void closeMainWindow() override;
    void setFailedExit() override;
    void focusMainFrame() override;
    bool saveFileDialog(std::string &path, const std::string &filter, int &filterIndex,
                        const std::string &title) override;
    // The JPEG options dialog; false when cancelled, and the options stay as they were.
    bool jpegOptionsDialog(JpegOptions &options) override;
    PenShapeCacheHolder *penShapeCache() const override;
    // What strokes paint with: the brush of the tablet pen's active end, made ready for a
    // stroke on the paper's current layer, and the two colours of the colour slots.
    PenRecordSource currentPen(PaperIF *paper) override;
    std::uint32_t foregroundColor() const override;
    CmdGradient gradient() const override;
    std::uint32_t backgroundColor() const override;
    // The grid, guides and selection outline of a view.
    void applyGrid(CZarelView *view, const GridSettings &grid, bool shown) override;
    GuideHeader guideHeader(const CZarelView *view) const override;
    bool applyGuides(CZarelView *view, const GuideHeader &header,
                     const std::vector<GuideLine> &lines) override;
    void setSelectionShown(CZarelView *view, bool shown) override;
    void reprojectGuides(CZarelView *view, const std::vector<GuideLine> &lines) override;
    // The tool window of that index shows the active document again (the document calls this
    // from its idle refresh).
    void refreshToolWindow(int index, int argument) override;
    void refreshMaskWindowNow() override;

private:
    CMainFrame &frame_;
};

} // namespace morvane
