#pragma once

#include "gui/app/frameBrushCommands_p.h"
#include "gui/tools/layerToolState.h"
#include "gui/toolwnd/brushWndLinks.h"
#include "gui/toolwnd/mtdWnd.h"
#include "gui/toolwnd/optWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/penWndSizeTarget.h"
#include "gui/toolwnd/toolBoxWnd.h"

#include <QPointer>

#include <memory>

namespace morvane {

class AppProfile;
class CMainFrame;
class ExtProfile;
class JitterWnd;
class PenToneWnd;
class PrsWnd;
class ToolWndFrame;
struct DockWndDefault;

// The frame's side of the tool box, the options, brush, pen-tip, pressure, jitter and pen-tone
// windows: it makes them (the tool-window manager owns them), links them to each other and to
// the frame's tools, brushes, colours and materials, keeps the matiere tone's on/off and scope,
// and runs the frame's brush and tool commands that act on them.
class FrameBrushWindows : public ToolBoxHost,
                          public OptWndHost,
                          public PenToneControl,
                          public ToolOptionRows,
                          private BrushViewer {
public:
    FrameBrushWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext);
    ~FrameBrushWindows() override;

    std::unique_ptr<UICtrlWnd> makeToolBox(ToolWndFrame *tf, QWidget *parent,
                                           const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makeOptWnd(ToolWndFrame *tf, QWidget *parent,
                                          const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makeMtdWnd(ToolWndFrame *tf, QWidget *parent,
                                          const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makePenWnd(ToolWndFrame *tf, QWidget *parent,
                                          const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makePrsWnd(ToolWndFrame *tf, QWidget *parent,
                                          const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makeJitterWnd(ToolWndFrame *tf, QWidget *parent,
                                             const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makePenToneWnd(ToolWndFrame *tf, QWidget *parent,
                                              const DockWndDefault &record);

    ToolWnd *toolBox() const { return toolBox_; }
    OptWnd *options() const { return options_; }
    MtdWnd *brushWindow() const { return brush_; }
    PenWnd *penTip() const { return penTip_; }
    PenToneWnd *penTone() const;
    FrameBrushCommands &commands() { return commands_; }
    // The opacity in percent that the current tool's option page sets (the brush's density
    // for the brush pages).
    std::int32_t toolOpacity() const;
    // The tool change reached the frame: the tool box marks the tool, the options window
    // shows its page.
    void toolChanged(ToolPair tool);
    void rebuildOptions();

    // ToolBoxHost
    ToolHintSettings hintSettings() override;
    ToolHintState hintState() override;
    std::int32_t brushSlot() override;
    bool selectBrushSlot(std::int32_t slot) override;
    bool sendViewCommand(std::int32_t id) override;
    void refreshViews(std::uint32_t flags) override;
    QString shortcutKey(std::int32_t index) override;
    std::array<std::int32_t, 18> *storedRowChoices() override;
    MaterialObject *material(MaterialButton which) override;
    ListWindow listWindow(MaterialButton which) override;
    void openListBeside(MaterialButton which, QWidget *anchor, const Box &box) override;
    void showListWindow(MaterialButton which) override;
    bool drawListItem(MaterialButton which, DibDC32 &image) override;
    QString listItemTip(MaterialButton which) override;
    // OptWndHost
    bool hasCurrentGradient() override;
    bool paperLayers(std::vector<std::string> &names, std::int32_t &active) override;
    void routeCommand(std::int32_t id) override;
    void textDensityChanged(std::uint8_t density) override;
    // The active document's target of the bucket (page 9) or the automatic selection (10).
    std::array<std::int32_t, 2> *documentTarget(std::int32_t page) override;
    // The fields typed into the options window reach the active view's tracker or key move.
    void applyTrackerRect(const Box &rect) override;
    void applyMovePosition(Point at) override;
    // ToolOptionRows: the move, trimming and tracker tools fill the options window's rows.
    void showMove(Point offset, Range x, Range y) override;
    void showBox(const Box &box) override;
    void showPageRows() override;
    // The two-colour gradient's opacities and direction from the settings reach the colour
    // slots, which rebuild the fixed gradient; also once at start-up.
    void updateGradient() override;
    // PenToneControl
    std::int32_t combineMode() const override { return combineMode_; }
    void setCombineMode(std::int32_t mode) override;
    bool toneOn() const override { return toneOn_; }
    void setToneOn(bool on) override;
    ToneMaterial *toneSource() override;
    void keepBrushTone() override;
    // At start-up: the scope the matiere tone had when the program last closed (1 or 2)
    // reaches the pen-tip window's stamp, the frame and the pen-tone window.
    void applyPenToneMode(std::int32_t mode);
    // At start-up, once the brush set has given its brush: the pen-tip window's preview reads
    // the matiere tone it is combined with.
    void installMatiereCombine();

private:
    void linkBrushWindows();
    // The active view's current tool hears that the brush's density (bits 1) or the tip's size
    // (bits 2) changed.
    void notifyViewTool(std::uint32_t bits);
    // Every brush the brush window shows (picked in the set, reverted, loaded, a slot) brings
    // its tip: the tip's lists follow it as they follow an edit in the pen-tip window.
    void brushChanged(const PenMethodObj &brush, bool modeRows) override;

    CMainFrame &frame_;
    AppProfile &profile_;
    ExtProfile &ext_;
    FrameBrushCommands commands_;
    QPointer<ToolWnd> toolBox_;
    QPointer<OptWnd> options_;
    QPointer<MtdWnd> brush_;
    QPointer<PenWnd> penTip_;
    QPointer<PrsWnd> pressure_;
    QPointer<JitterWnd> jitter_;
    QPointer<PenToneWnd> penTone_;
    // The pen-size tool sets the pen-tip window's radius through it.
    PenWndSizeTarget penSize_;
    std::int32_t combineMode_ = 1;
    bool toneOn_ = false;
};

} // namespace morvane
