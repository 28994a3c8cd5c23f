#pragma once

#include "gui/doc/docFrame.h"

namespace morvane {

class CMainFrame;

// The documents' view of the main window: its active view, closing frames, and the save
// dialogs. The parts the frame does not have yet (tool windows, tool modes, grid and guide
// overlays) keep the base's answers.
class AppDocFrame final : public DocFrame {
public:
    explicit AppDocFrame(CMainFrame &frame) : frame_(frame) {}

    CZarelView *activeView() const override;
    void closeFrameOf(CZarelView *view) override;
    void closeMainWindow() override;
    void focusMainFrame() override;
    bool saveFileDialog(std::string &path, const std::string &filter, int &filterIndex,
                        const std::string &title) override;
    // No options dialog yet: the document's last options are kept.
    bool jpegOptionsDialog(JpegOptions &) override { return true; }

private:
    CMainFrame &frame_;
};

} // namespace morvane
