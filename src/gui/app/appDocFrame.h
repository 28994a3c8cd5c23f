#pragma once

#include "gui/doc/docFrame.h"

namespace morvane {

class CMainFrame;

// The documents' view of the main window: its active view, closing frames, the save dialogs,
// and the brush and colours that strokes paint with, the tool windows that show the document.
// The parts the frame does not have yet (tool modes) keep the base's answers.
class AppDocFrame final : public DocFrame {
public:
    explicit AppDocFrame(CMainFrame &frame) : frame_(frame) {}

    CZarelView *activeView() const override;
    // The frame's paper tone and pattern while they are switched on.
    FrameSnapshot frameSnapshot() const override;
    // While the matiere tone is on, a stroke records the tone's random offsets so that its
    // replay lays the tone as the live stroke did.
    bool secondTextureOn() const override;
    // The text input window is open and not sending its text.
    bool fontInputOpen() const override;
    void closeFrameOf(CZarelView *view) override;
    void closeMainWindow() override;
    void setFailedExit() override;
    void focusMainFrame() override;
    bool saveFileDialog(std::string &path, const std::string &filter, int &filterIndex,
                        const std::string &title) override;
    // No options dialog yet: the document's last options are kept, and the status line says
    // so.
    bool jpegOptionsDialog(JpegOptions &options) override;
    PenShapeCacheHolder *penShapeCache() const override;
    // What strokes paint with: the brush of the tablet pen's active end and the two colours
    // of the colour slots.
    PenRecordSource currentPen() const override;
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
