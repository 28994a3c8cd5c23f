#pragma once

#include "gui/doc/docFrame.h"

namespace morvane {

class CMainFrame;

// The documents' view of the main window: its active view, closing frames, the save dialogs,
// and the brush and colours that strokes paint with. The parts the frame does not have yet (tool
// windows, tool modes, grid and guide overlays) keep the base's answers.
class AppDocFrame final : public DocFrame {
public:
    explicit AppDocFrame(CMainFrame &frame) : frame_(frame) {}

    CZarelView *activeView() const override;
    void closeFrameOf(CZarelView *view) override;
    void closeMainWindow() override;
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
    std::uint32_t backgroundColor() const override;

private:
    CMainFrame &frame_;
};

} // namespace morvane
