#pragma once

#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/brushWndLinks.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCheckPart.h"

#include <vector>

namespace morvane {

// The jitter window (window 14, "ジッター"): how much the stroke engine varies, dab by dab,
// the position, radius and angle of the dabs, the hue, saturation and brightness of the brush
// colour, and the density of the parts the roughness thins out. Every value is a field of the
// brush window's current brush.
class JitterWnd : public DockUICtrlWnd, public FieldOwner, public BrushViewer {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 14;
    static constexpr Size kClientSize{230, 71};
    enum Part : std::int32_t {
        kPenCheck = 0,
        kPosition = 2,
        kRadius = 5,
        kAngle = 8,
        kColorCheck = 10,
        kHue = 12,
        kSaturation = 15,
        kValue = 18,
        kRoughnessCheck = 20,
        kPartCount = 21,
    };

    explicit JitterWnd(BrushEditLink *brush);

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    // Shows or hides the colour row by the brush mode; whether it is offered.
    bool updateColorRow();
    // Moves the roughness check under the rows shown and enables it while the brush is rough.
    void placeRoughnessCheck();
    bool colorRowShown() const { return colorRowShown_; }
    // Writes one field of the brush; false without a brush or for a part without a field.
    bool setField(std::int32_t part, std::int32_t value);

    bool fieldNumber(std::int32_t part, FieldNumber &out) override;
    void fieldEntered(std::int32_t part, std::int32_t value) override { setField(part, value); }
    std::int32_t barLength(std::int32_t part) override { return part == kPosition ? 125 : 100; }
    void brushChanged(const PenMethodObj &brush, bool modeRows) override;

private:
    class Checks : public UICheckHandler {
    public:
        explicit Checks(JitterWnd &wnd) : wnd_(wnd) {}
        std::int32_t currentValue(std::int32_t value) override;
        std::int32_t toggled(std::int32_t value) override;

    private:
        JitterWnd &wnd_;
    };

    BrushEditLink *brush_;
    bool colorRowShown_ = true;
    FieldNumbers numbers_{*this};
    FieldArrows arrows_{*this, *this};
    Checks checks_{*this};
    UINumEditParams numberParams_;
    UIImageParams arrowParams_;
    UICheckParams checkParams_;
    std::vector<UIPartDesc> descs_;
};

} // namespace morvane
