#pragma once

#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/brushWndLinks.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCheckPart.h"

#include <vector>

namespace morvane {

// The pressure window (window 15, "筆圧"): whether the pen pressure controls the current
// brush's density and radius, the density and radius at the weakest pressure and the
// hardness of the pressure curve. It keeps nothing of its own: every part reads and writes
// the brush window's current brush.
class PrsWnd : public DockUICtrlWnd, public FieldOwner, public BrushViewer {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 15;
    static constexpr Size kClientSize{230, 52};
    enum Part : std::int32_t {
        kDensityCheck = 0,
        kRadiusCheck = 1,
        kMinDensity = 3,
        kMinRadius = 6,
        kHardness = 9,
        kPartCount = 11,
    };

    PrsWnd(BrushEditLink *brush, PenTipLink *tip);

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    // Stores a field of the brush (checks 0, 1; numbers 3, 6, 9); false for another part.
    bool setField(std::int32_t part, std::int32_t value);

    bool fieldNumber(std::int32_t part, FieldNumber &out) override;
    void fieldEntered(std::int32_t part, std::int32_t value) override { setField(part, value); }
    std::int32_t barLength(std::int32_t part) override { return part == kHardness ? 140 : 100; }
    void brushChanged(const PenMethodObj &, bool) override { refresh(false); }

private:
    class Checks : public UICheckHandler {
    public:
        explicit Checks(PrsWnd &wnd) : wnd_(wnd) {}
        std::int32_t currentValue(std::int32_t value) override;
        std::int32_t toggled(std::int32_t value) override;

    private:
        PrsWnd &wnd_;
    };

    BrushEditLink *brush_;
    PenTipLink *tip_;
    FieldNumbers numbers_{*this};
    FieldArrows arrows_{*this, *this};
    Checks checks_{*this};
    UINumEditParams numberParams_;
    UIImageParams arrowParams_;
    UICheckParams checkParams_;
    std::vector<UIPartDesc> descs_;
};

} // namespace morvane
