#pragma once

#include "core/app/commandIds.h"
#include "core/base/box.h"
#include "gui/app/frameMaterialHolders_p.h"
#include "gui/base/commandTarget.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace morvane {

class AppProfile;
class CMainFrame;
class ExtProfile;
class PatListWnd;
class PenToneWnd;
class PatObjListWnd;
class RadiusListWnd;
class ShpListWnd;
class ToneListWnd;
class ToolWndFrame;
class UICtrlWnd;
struct DockWndDefault;

// The frame's side of the material list windows: it makes the pattern, tone, pen radius and
// pen-tip set windows (the tool-window manager owns them), links them to the pen-tip window,
// the brush and the tools, keeps the pattern holder, and runs the frame's keys that step the
// radius list and the pen-tip set.
class FrameMaterialWindows : public CommandTarget {
public:
    static constexpr int kNextRadius = cmd::kNextRadius;
    static constexpr int kPreviousRadius = cmd::kPreviousRadius;
    static constexpr int kNextNib = cmd::kNextNib;
    static constexpr int kPreviousNib = cmd::kPreviousNib;

    FrameMaterialWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext);
    ~FrameMaterialWindows() override;

    std::unique_ptr<UICtrlWnd> makeRadiusList(ToolWndFrame *tf, QWidget *parent,
                                              const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makeShpList(ToolWndFrame *tf, QWidget *parent,
                                           const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makePatList(ToolWndFrame *tf, QWidget *parent,
                                           const DockWndDefault &record);
    std::unique_ptr<UICtrlWnd> makeToneList(ToolWndFrame *tf, QWidget *parent,
                                            const DockWndDefault &record, bool brushTone);

    RadiusListWnd *radiusList() const;
    ShpListWnd *shpList() const;
    PatListWnd *patternList() const;
    ToneListWnd *toneList(bool brushTone) const;
    // The frame's material holders, made when first asked for (the paper tones come with the
    // frame's objects).
    FrameMaterialHolders &holders();
    // The frame's pattern holder (the tool box's pattern button and the pattern fills).
    PatternMaterial &patterns() { return holders().patterns(); }
    // A list window changed its holder's list: the holders re-validate their selections and
    // the windows showing them follow.
    bool onMaterialListChanged(MaterialObject *holder, std::int32_t kind, std::int32_t index);
    // Shows the tone list beside caller's rectangle over holder: the brush-tone list for the
    // pen-tone window, the paper-tone list for any other caller. False without that window.
    bool showToneListFor(UICtrlWnd *caller, const Box &rect, MaterialObject *holder);
    // The options changed how image pen tips are drawn in icons: the brush set, pen-tip set
    // and zoom list draw their icons again.
    void dropImageIcons();
    // The item lists take the options sheet's "add on a click on the empty cell".
    void setAutoAppend(bool on);
    // The pen-tone window reaches the brush-tone list and the matiere tones through these.
    void linkPenTone(PenToneWnd &w);
    // The pen tones follow the brush set; the current brush's tone is selected.
    bool syncPenTone();
    // The tool box's buttons of the materials follow the holders.
    void refreshMaterialButtons();
    // The pen-tip window's tip changed: the radius list and the pen-tip set follow it.
    void penTipChanged();

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    void useBrushTool();
    // A list window tells the frame of its changes.
    void linkList(PatObjListWnd &w);
    void linkHolders(FrameMaterialHolders &h);

    CMainFrame &frame_;
    AppProfile &profile_;
    ExtProfile &ext_;
    std::unique_ptr<FrameMaterialHolders> holders_;
    QPointer<RadiusListWnd> radius_;
    QPointer<ShpListWnd> shp_;
    QPointer<PatListWnd> patterns_;
    QPointer<ToneListWnd> paperTones_;
    QPointer<ToneListWnd> brushTones_;
};

} // namespace morvane
