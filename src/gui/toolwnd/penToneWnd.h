#pragma once

#include "gui/toolwnd/brushWndLinks.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"

#include <QMenu>

#include "core/base/box.h"

#include <functional>
#include <vector>

namespace morvane {

class PatternParams;

// The pen-tone window (window 17, "マチエール"): the matiere tone the pen tip is combined
// with while painting. A button shows the selected tone with a check box that turns the tone
// on and off; a choice sets how the tone meets the pen tip ("外周" or "全体"); a check box
// makes the current brush keep its own tone.
class PenToneWnd : public DockUICtrlWnd, public BrushViewer {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 17;
    static constexpr Size kClientSize{130, 52};
    static constexpr std::int32_t kMenuBase = 1180;
    enum Part : std::int32_t { kToneButton = 0, kCombine = 1, kOwnTone = 2, kPartCount = 3 };

    PenToneWnd(PenTipLink *tip, BrushEditLink *brush, PenToneControl *tone);

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // The frame's scope or on/off changed; false when the shown state already held or the
    // brush keeps its own tone.
    bool setCombineMode(std::int32_t mode, bool redraw);
    bool setToneOn(bool on, bool redraw);
    // The combine choice: 1 or 2 only.
    bool chooseCombineMode(std::int32_t mode);
    // The brush keeps (on) or gives up its own tone.
    void storeBrushTone(bool on, std::int32_t mode);
    void setBrushTone(bool on);
    // The tone button's check box was pressed: the matiere tone on or off.
    void toggleTone();
    bool brushHasOwnTone();
    void brushChanged(const PenMethodObj &, bool) override { refresh(false); }

    // The tone button's press beside the check box: the tone list pops up beside the button
    // when it is a pop-up; a double click shows it when it is not.
    void showToneList(const Box &button);
    void pressTone(const Point &point, const Box &button);
    void doubleClickTone(const Point &point, const Box &button);

    // The brush-tone list window and the frame's matiere tones, as this window reaches them;
    // each may be unset.
    struct ToneList {
        std::function<bool()> exists;
        std::function<bool()> popup;
        std::function<bool()> visible;
        // Picks the current brush's tone; false without a brush set or brush.
        std::function<bool()> syncPenTone;
        // Shows the list beside the button over the matiere selector (own: true) or the
        // shared pen tones.
        std::function<void(const Box &button, bool own)> showBeside;
        // Shows the list window (not a pop-up).
        std::function<void()> showWindow;
        // Binds the list again to its material.
        std::function<void()> rebind;
        // The selected matiere tone (null when none is valid).
        std::function<const PatternParams *()> selectedTone;
        // The frame selects the shared tone again.
        std::function<void()> selectShared;
    };
    ToneList toneList;
    // Draws the selected tone into the button; false when there is none.
    std::function<bool(DibDC32 &)> drawTone;

private:
    class ToneButton : public UICanvasHandler {
    public:
        explicit ToneButton(PenToneWnd &wnd) : wnd_(wnd) {}
        void leftDown(const Point &point, bool *capture) override;
        void leftDoubleClick(const Point &point) override;
        void paint(DibDC32 &image) override;

    private:
        PenToneWnd &wnd_;
    };
    class Combine : public UIChoiceHandler {
    public:
        explicit Combine(PenToneWnd &wnd) : wnd_(wnd) {}
        QMenu *getMenu() override;
        bool select(std::int32_t index) override { return wnd_.chooseCombineMode(index); }
        QString itemText(std::int32_t index) override;
        bool getSelection(std::int32_t *index) override;

    private:
        PenToneWnd &wnd_;
    };
    class OwnTone : public UICheckHandler {
    public:
        explicit OwnTone(PenToneWnd &wnd) : wnd_(wnd) {}
        std::int32_t currentValue(std::int32_t) override { return wnd_.brushHasOwnTone(); }
        std::int32_t toggled(std::int32_t value) override;

    private:
        PenToneWnd &wnd_;
    };

    PenTipLink *tip_;
    BrushEditLink *brush_;
    PenToneControl *tone_;
    bool toneOnShown_ = false;
    std::int32_t combineShown_ = 1;
    QMenu combineMenu_;
    ToneButton button_{*this};
    Combine combine_{*this};
    OwnTone ownTone_{*this};
    UICanvasParams buttonParams_;
    UIChoiceParams combineParams_;
    UICheckParams checkParams_;
    std::vector<UIPartDesc> descs_;
};

} // namespace morvane
