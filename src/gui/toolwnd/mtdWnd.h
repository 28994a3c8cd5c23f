#pragma once

#include "core/app/brushEnds.h"
#include "core/app/commandIds.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/brushWndLinks.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"

#include <QMenu>

#include <algorithm>
#include <functional>
#include <vector>

namespace morvane {

// The brush window (window 5, "ブラシ"): the brush of the active pen end (density, spacing,
// brush mode, blend and extended mode, the mode's own options, roughness, tapers, rotation
// with the stroke, line precision). It shows and edits the frame's brush ends, hands every
// change to the windows that show the brush and reports each edit to the brush set.
class MtdWnd : public DockUICtrlWnd,
               public BrushEndsListener,
               public BrushEditLink,
               public FieldOwner {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 5;
    static constexpr Size kClientSize{230, 110};
    static constexpr std::int32_t kMenuBase = 1100;
    static constexpr std::int32_t kPrecisionBase = cmd::kLinePrecision;
    enum Part : std::int32_t {
        kDensity = 1,
        kSpacing = 4,
        kModeChoice = 6,
        kBlendChoice = 7,
        kExtChoice = 8,
        kOption0 = 10,
        kOption1 = 13,
        kOption2 = 16,
        kRoughness = 19,
        kRoughnessPercent = 22,
        kTaperIn = 25,
        kTaperOut = 28,
        kRotate = 30,
        kPrecision = 31,
        kPartCount = 32,
    };

    explicit MtdWnd(BrushEnds &ends);
    ~MtdWnd() override;

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // The pen-tip window and the windows that show the brush (the brush set is the brush
    // ends').
    void setPenTip(PenTipLink *tip) { tip_ = tip; }
    void addViewer(BrushViewer *viewer) { viewers_.push_back(viewer); }
    bool hasViewer(const BrushViewer *viewer) const {
        return std::find(viewers_.begin(), viewers_.end(), viewer) != viewers_.end();
    }
    // Called after every density change (the options window's density row follows).
    std::function<void()> onDensityChanged;
    BrushEnds &ends() { return ends_; }
    // Density in percent 1..100 from outside; false outside that range.
    bool setDensity(std::int32_t percent);
    bool setNumericField(std::int32_t part, std::int32_t value);
    bool setModeOption(std::int32_t part, std::int32_t value);
    bool setRotate(bool on);
    bool setPrecision(std::int32_t precision);
    // The mode-option rows and the blend part for the current brush.
    void refreshModeRows();
    void refreshBlendPart();
    // Whether the current brush's kind offers extended modes (part 8 shown).
    bool hasExtModes() const { return hasExtModes_; }

    // BrushEndsListener
    void showBrush(const PenMethodObj &brush, bool modeRows) override;
    void applyBrushPenTone(const PenMethodObj &brush, bool isPenEnd) override {
        if (onPenTone)
            onPenTone(brush, isPenEnd);
    }
    // A brush was applied: the frame's matiere tone follows its own tone.
    std::function<void(const PenMethodObj &, bool)> onPenTone;
    const PenShapeObj *editedTip() override;
    // BrushEditLink
    PenMethodObj *editedBrush() override;
    void reportEdit() override;
    // FieldOwner
    bool fieldNumber(std::int32_t part, FieldNumber &out) override;
    void fieldEntered(std::int32_t part, std::int32_t value) override;
    std::int32_t barLength(std::int32_t part) override { return part == kDensity ? 99 : 100; }

    // The choice parts' handlers (tests choose through them without the menus).
    UIChoiceHandler &choiceHandler(std::int32_t part);

private:
    class Choices : public UIChoiceHandler {
    public:
        Choices(MtdWnd &wnd, std::int32_t part) : wnd_(wnd), part_(part) {}
        QMenu *getMenu() override;
        bool select(std::int32_t index) override;
        QString itemText(std::int32_t index) override;
        bool getSelection(std::int32_t *index) override;
        // The mode part adds the mode's icon, the mode and blend parts the toggle's frame.
        bool drawPart(DibDC32 &buffer, const Box &box) override;

    private:
        MtdWnd &wnd_;
        std::int32_t part_;
    };
    class Rotate : public UICheckHandler {
    public:
        explicit Rotate(MtdWnd &wnd) : wnd_(wnd) {}
        std::int32_t currentValue(std::int32_t) override;
        std::int32_t toggled(std::int32_t value) override;

    private:
        MtdWnd &wnd_;
    };

    PenMethodObj &brush() { return ends_.current(); }
    void syncTip();
    void clearOptionRow(std::int32_t row);
    void showOptionRow(std::int32_t row, const char *name);
    void setPartShown(std::int32_t part, bool shown, bool enabled);

    BrushEnds &ends_;
    PenTipLink *tip_ = nullptr;
    std::vector<BrushViewer *> viewers_;
    bool hasExtModes_ = false;
    std::int32_t extMenuKind_ = -2;
    FieldNumbers numbers_{*this};
    FieldArrows arrows_{*this, *this};
    Choices modeChoice_{*this, kModeChoice};
    Choices blendChoice_{*this, kBlendChoice};
    Choices extChoice_{*this, kExtChoice};
    Choices precisionChoice_{*this, kPrecision};
    Rotate rotate_{*this};
    UINumEditParams numberParams_;
    UIImageParams arrowParams_;
    std::array<UIChoiceParams, 4> choiceParams_;
    UICheckParams checkParams_;
    std::vector<UIPartDesc> descs_;
    // The sixteen 16 x 16 brush-mode icons side by side.
    Dib32 modeIcons_;
    QMenu modeMenu_;
    QMenu blendMenu_;
    QMenu extMenu_;
    QMenu precisionMenu_;
};

} // namespace morvane
