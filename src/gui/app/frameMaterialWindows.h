#pragma once

#include "core/materials/materialList.h"
#include "core/materials/patternWork.h"
#include "gui/base/commandTarget.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace morvane {

class AppProfile;
class CMainFrame;
class ExtProfile;
class PatListWnd;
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
    static constexpr int kNextRadius = 33151;
    static constexpr int kPreviousRadius = 33152;
    static constexpr int kNextNib = 33158;
    static constexpr int kPreviousNib = 33159;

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
    // The frame's pattern holder (the tool box's pattern button and the pattern fills).
    PatternMaterial &patterns() { return patternHolder_; }
    // A list window changed its holder's list: the holder re-validates its selection and the
    // tool box redraws the button of that material.
    bool onMaterialListChanged(MaterialObject *holder, std::int32_t kind, std::int32_t index);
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

    CMainFrame &frame_;
    AppProfile &profile_;
    ExtProfile &ext_;
    MaterialItemList patternItems_;
    PatternMaterial patternHolder_{&patternItems_, "パターン"};
    QPointer<RadiusListWnd> radius_;
    QPointer<ShpListWnd> shp_;
    QPointer<PatListWnd> patterns_;
    QPointer<ToneListWnd> paperTones_;
    QPointer<ToneListWnd> brushTones_;
};

} // namespace morvane
