#pragma once

#include "core/app/commandIds.h"
#include "core/brush/penIconRenderer.h"
#include "core/brush/previewPenShape.h"
#include "gui/base/commandTarget.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/brushWndLinks.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiCheckPart.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace morvane {

class PenTextureSampler;

// The pen-tip window (window 7, "ペン先"): the tip of the current brush (radius or, for an
// image tip, zoom; flattening; angle; density curve with add and flat; binarisation) with a
// live preview of one dab. It keeps its own copy of the tip, which the brush window copies into
// the brush whenever the brush is used. It also carries the matiere tone's scope commands.
class PenWnd : public DockUICtrlWnd, public PenTipLink, public FieldOwner, public CommandTarget {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 7;
    static constexpr Size kClientSize{230, 72};
    enum Part : std::int32_t {
        kPreview = 0,
        kRadius = 2,
        kFlattening = 5,
        kAngle = 8,
        kCurveButton = 10,
        kAdd = 12,
        kFlat = 15,
        kBinarise = 17,
        kThreshold = 18,
        kPartCount = 20,
    };
    static constexpr int kToneOutline = cmd::kPenToneOutline;
    static constexpr int kToneWhole = cmd::kPenToneWhole;
    static constexpr int kToneOnOff = cmd::kPenToneSwitch;

    PenWnd();
    ~PenWnd() override;

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    bool restorePlacement() override;
    int savePlacement() override;

    // The brush window and the frame's matiere tone; either may be null. The preview's pen
    // texture sampler is bound to the tone's source.
    void setLinks(BrushEditLink *brush, PenToneControl *tone);
    // The preview display mode's setting ("penGradePrev"), read and written with the placement.
    bool *previewSetting = nullptr;

    // PenTipLink
    const PenShapeObj &editedTip() const override { return tip_; }
    bool setShape(const PenShapeObj &tip) override;
    std::int32_t previewMode() const override { return previewMode_; }
    void redrawPreview() override;
    bool refreshPreview() override;
    bool setToneCombine(std::int32_t scope) override;

    // which: kRadius (radius in hundredths, or the zoom of an image tip), kFlattening,
    // kAngle, kThreshold; false for another part or a value out of range.
    bool setShapeParam(std::int32_t which, std::int32_t value);
    bool setCurveParam(std::int32_t part, std::int32_t value);
    bool setCurveType(std::int32_t type);
    // One radius step (speed 0..2); false when nothing changed.
    bool stepRadius(bool up, std::int32_t speed);
    // The binarisation check's toggle; the new state.
    std::int32_t toggleBinarise(std::int32_t state);
    void setPreviewMode(std::int32_t mode);

    // FieldOwner
    bool fieldNumber(std::int32_t part, FieldNumber &out) override;
    void fieldEntered(std::int32_t part, std::int32_t value) override;
    std::int32_t barLength(std::int32_t part) override;
    bool barScale(std::int32_t part, const FieldNumber &field, FieldNumber &bar) override;
    std::int32_t barValue(std::int32_t part, std::int32_t position) override;

    // CommandTarget: the matiere tone's scope and on/off.
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // The preview's image as last drawn (tests compare it with the engine's own dab).
    const DibDC32 &previewImage() const { return previewPixels_; }
    // The preview engine's stamp, which carries the tone's combine routine.
    const PenShapeStamp &previewStamp() { return renderer_.engine().ownStamp(); }
    // The view's zoom (16.16) that the preview applies, 0 for none.
    std::function<std::int32_t()> viewZoom;
    // Called after every tip edit (the tip-set and radius lists follow the tip).
    std::function<void()> onTipEdited;
    // Tells the active view's current tool that the tip's size changed (a radius step or a
    // new tip), so a brush ghost follows it.
    std::function<void()> notifyViewTool;
    // Chooses a curve type in the palette (tests replace it); -1 when nothing was chosen.
    std::function<std::int32_t(Point screen)> runCurvePalette;
    // The brush-size limit of the preview ("brushPrevSizeMax").
    std::int32_t previewSizeMax = 1000;

private:
    class Preview : public UICanvasHandler {
    public:
        explicit Preview(PenWnd &wnd) : wnd_(wnd) {}
        void leftDown(const Point &point, bool *capture) override;
        void paint(DibDC32 &image) override;

    private:
        PenWnd &wnd_;
    };
    class CurveButton : public UIImageHandler {
    public:
        explicit CurveButton(PenWnd &wnd) : wnd_(wnd) {}
        std::int32_t getOpacity(std::int32_t) override { return 255; }
        const Dib32 *getImageAt(std::int32_t, Point *offset) override;
        void mouseDown(const UIMouse &mouse) override;

    private:
        PenWnd &wnd_;
    };
    class Binarise : public UICheckHandler {
    public:
        explicit Binarise(PenWnd &wnd) : wnd_(wnd) {}
        std::int32_t currentValue(std::int32_t) override;
        std::int32_t toggled(std::int32_t value) override;

    private:
        PenWnd &wnd_;
    };

    bool imageTip() const { return tip_.hasImage(); }
    // Draws the dab into the preview image (the part's size, filled with its background).
    void renderPreview();
    void drawPreviewDabs();
    void afterTipChange(bool notify);
    void notifyTipEdited();
    void drawCurveIcon(Dib32 &image, const PenDensityCurve &curve);
    void updateRadiusLabel();
    void chooseCurve();

    PreviewPenShape tip_;
    // The tip as the preview draws it (its display size and mode), kept between redraws.
    PreviewPenShape shown_;
    // The preview as drawn; the part shows it, and a redraw during a drag copies it straight
    // into the back buffer.
    DibDC32 previewPixels_;
    PenIconRenderer renderer_{nullptr};
    // Draws the matiere tone over the preview's dab; bound to the frame's tone source.
    std::unique_ptr<PenTextureSampler> sampler_;
    std::int32_t previewMode_ = 1;
    BrushEditLink *brush_ = nullptr;
    PenToneControl *tone_ = nullptr;
    FieldNumbers numbers_{*this};
    FieldArrows arrows_{*this, *this};
    Preview preview_{*this};
    CurveButton curveButton_{*this};
    Binarise binarise_{*this};
    UICanvasParams previewParams_;
    UINumEditParams numberParams_;
    UIImageParams arrowParams_;
    UIImageParams curveParams_;
    UICheckParams checkParams_;
    std::vector<UIPartDesc> descs_;
    Dib32 curveIcon_;
    std::array<Dib32, 6> curveIcons_;
    PenTipEngine curveEngine_;
};

} // namespace morvane
