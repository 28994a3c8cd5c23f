/*
 * Edits the pen tip and shows it: number fields, a density-curve button and a check box change
 * tip_, and a preview square draws the result. Changes to a single value are range-checked, stored
 * in the tip's own units and end in afterTipChange(), which redraws the preview and reports the
 * edit to the brush link and the callback. The preview draws a scaled copy of the tip into
 * previewPixels_, from where it is copied to the window. Tone changes take another path: the
 * sampler is rebuilt or the stamps are combined again, and then the preview is redrawn. setLinks()
 * has to supply a tone source before the preview can show a tone.
 */
#include "gui/toolwnd/penWnd.h"

#include "core/base/appException.h"
#include "core/base/appLimits.h"
#include "core/base/messageSink.h"
#include "core/brush/densityGraph.h"
#include "core/brush/penMethodObj.h"
#include "core/cmd/docCmdMngr.h"
#include "core/materials/penTextureSampler.h"
#include "gui/toolwnd/penRadiusSteps_p.h"
#include "gui/uiframe/popupBtn.h"
#include "gui/uiframe/toolWndFrame.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kCurveIconSize = 23;
// Used while neither an active nor a stored level exists. Levels are kept shifted left by 16 bits,
// so this one is stored as 80 << 16 = 5242880.
constexpr std::int32_t kDefaultThreshold = 80;
constexpr std::uint32_t kBlack = 0x000000;
// Colour of the full-radius dab when the smaller minimum-radius dab is drawn in black over it.
constexpr std::uint32_t kGrey = 0x808080;

// The palette of the six density-curve types.
class CurvePalette : public PopupBtn {
public:
    explicit CurvePalette(const std::array<Dib32, 6> &icons) : icons_(icons) {}
    std::int32_t buttonBrightness(int button) override { return button == chosenId ? 255 : 150; }
    const Dib32 *buttonImage(int button, Size *size) override {
        *size = {kCurveIconSize, kCurveIconSize};
        return &icons_[static_cast<std::size_t>(button)];
    }
    // The highlight comes from chosenId through buttonBrightness(), so the back buffer is marked
    // invalid to have the old and the new button drawn again.
    bool buttonClicked(int button, const UIMouse &) override {
        chosenId = button;
        parts.setBufferValid(false);
        update();
        return true;
    }

private:
    // Borrowed from the window that opens the palette, so the palette must not outlive it.
    const std::array<Dib32, 6> &icons_;
};

} // namespace

// The window starts with a built-in tip, so tip_ can be drawn before setShape() is called. The
// palette is held in a function object, which lets the way of choosing be replaced without
// touching chooseCurve().
PenWnd::PenWnd() : DockUICtrlWnd("ペン先") {
    const PenShapeObj builtIn(getDefaultPenShape(1, nullptr));
    tip_.assign(builtIn);
    runCurvePalette = [this](Point screen) {
        CurvePalette palette(curveIcons_);
        palette.columns = 6;
        palette.rows = 1;
        palette.buttonWidth = palette.buttonHeight = kCurveIconSize;
        palette.buttonCount = 6;
        // Button ids equal curve types, so the chosen id can go straight to setCurveType(). A run
        // that ends without a change gives -1.
        palette.startId = palette.chosenId = tip_.params.curve.type;
        palette.placeAt(screen);
        palette.run();
        return palette.hasChanged() ? palette.chosenId : -1;
    };
}

PenWnd::~PenWnd() = default;

// May be called again: a sampler that already belongs to the same source is kept.
void PenWnd::setLinks(BrushEditLink *brush, PenToneControl *tone) {
    brush_ = brush;
    tone_ = tone;
    ToneMaterial *source = tone_ ? tone_->toneSource() : nullptr;
    if (!source || (sampler_ && sampler_->holder() == source))
        return;
    // The work image is as large as the stroke engine's, so the preview shows the tone at the
    // scale the stroke will.
    auto sampler = std::make_unique<PenTextureSampler>(source);
    const std::int32_t side = DocCmdMngr::penTextureSide(appLimits().maxBrushRadius);
    // The new sampler is prepared while the old one is still in place, so a failure leaves the
    // working one installed.
    if (!sampler->prepare(side, side))
        return;
    sampler_ = std::move(sampler);
    PenTipEngine &engine = renderer_.engine();
    // The engine gets a bare pointer while sampler_ keeps ownership, so replacing the sampler and
    // handing it over belong together. The own stamp's combine index is passed along, so the
    // present mode is kept.
    engine.setTexture(sampler_.get(), PenMethodObj::TextureOutline, engine.ownStamp().combineIndex);
}

bool PenWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    previewParams_.handler = &preview_;
    previewParams_.background = 0xF8F8F8;
    numberParams_.handler = &numbers_;
    numberParams_.baseId = 2010;
    arrowParams_.handler = &arrows_;
    arrowParams_.initialOpacity = 255;
    curveParams_.handler = &curveButton_;
    curveParams_.initialOpacity = 255;
    checkParams_.handler = &binarise_;
    descs_.clear();
    UIPartDesc preview = labelPartDesc(kPreview, {10, 12, 48, 48}, nullptr);
    preview.kind = kUICanvas;
    preview.params = &previewParams_;
    descs_.push_back(preview);
    // A row takes three consecutive part numbers starting at its first: label, number field and
    // arrow. The curve button is part 10, the check box 17 and the threshold 18 and 19; partHint()
    // tests these numbers literally, so moving a part means changing both places.
    const auto row = [this](std::int32_t first, const char *text, Box label, Box number,
                            Box arrow) {
        appendFieldRow(descs_, first, text, label, number, arrow, &numberParams_, &arrowParams_);
    };
    row(1, "半径", {67, 10, 30, 14}, {98, 10, 35, 16}, {133, 10, 12, 16});
    row(4, "扁平率", {152, 10, 32, 14}, {185, 10, 25, 16}, {210, 10, 12, 16});
    row(7, "角度", {152, 28, 32, 14}, {185, 28, 25, 16}, {210, 28, 12, 16});
    descs_.push_back(arrowPartDesc(kCurveButton, {65, 36, 23, 23}, &curveParams_));
    row(11, "add", {92, 30, 18, 14}, {108, 30, 25, 16}, {133, 30, 12, 16});
    row(14, "flat", {92, 48, 18, 14}, {108, 48, 25, 16}, {133, 48, 12, 16});
    descs_.push_back(checkPartDesc(kBinarise, {152, 48, 30, 14}, "2値", &checkParams_));
    descs_.push_back(numberPartDesc(kThreshold, {185, 48, 25, 16}, &numberParams_));
    descs_.push_back(arrowPartDesc(kThreshold + 1, {210, 48, 12, 16}, &arrowParams_));

    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    // curveIcon_ shows the tip's curve with its add and flat values, while the palette icons show
    // each bare type with both at 0.
    drawCurveIcon(curveIcon_, tip_.params.curve);
    for (std::int32_t t = 0; t < 6; ++t)
        drawCurveIcon(curveIcons_[static_cast<std::size_t>(t)], PenDensityCurve{t, 0, 0});
    if (!fieldArrowImage().isValid() || !curveIcon_.isValid()) {
        threadSink().warning("PenWnd::create: failed to create buttons!");
        return false;
    }
    updateRadiusLabel();
    return true;
}

// --- the tip ----------------------------------------------------------------------------------

bool PenWnd::setShape(const PenShapeObj &tip) {
    if (!tip_.assign(tip))
        return false;
    // The new tip may be an image where the old one was a shape, or the reverse, so the label is
    // chosen again.
    updateRadiusLabel();
    drawCurveIcon(curveIcon_, tip_.params.curve);
    refresh(false);
    if (notifyViewTool)
        notifyViewTool();
    return true;
}

void PenWnd::updateRadiusLabel() {
    setLabelText(*this, 1, imageTip() ? "ズーム" : "半径");
}

// Takes values in the units of the fields, except the radius, which comes in hundredths of a
// pixel. A value out of range is refused, not clamped, and leaves the tip unchanged.
bool PenWnd::setShapeParam(std::int32_t which, std::int32_t v) {
    PenShapeValues &shape = tip_.params.shape;
    PenTipOptions &options = tip_.params.options;
    switch (which) {
    case kRadius:
        if (imageTip()) {
            if (v < tip_.zoomMin || v > tip_.zoomMax)
                return false;
            tip_.zoom = v;
        } else {
            // The lower limit of 10 is 0.1 pixel, the smallest value the radius field can show.
            if (v < 10 || v > appLimits().maxBrushRadiusHundredths)
                return false;
            shape.radius = v;
        }
        break;
    case kFlattening:
        if (v < 0 || v > 99)
            return false;
        // Stored as the remaining height in thousandths: a field value of 30 gives 700, and the
        // limit of 99 gives 10, so it never reaches 0. fieldNumber() turns 700 back into 30.
        shape.flattening = 1000 - 10 * v;
        break;
    case kAngle:
        if (v < 0 || v > 360)
            return false;
        // Stored in tenths of a degree, so 90 becomes 900. 360 is accepted and stays 3600 instead
        // of wrapping to 0.
        shape.angle = 10 * v;
        break;
    case kThreshold:
        if (v < 1 || v > 255)
            return false;
        // A binLevel of 0 means binarising is off. Setting a threshold in that state must not
        // switch it on, so the value then goes only into storedBinLevel, for toggleBinarise() to
        // pick up.
        if (options.binLevel != 0)
            options.binLevel = v << 16;
        options.storedBinLevel = v << 16;
        break;
    default:
        return false;
    }
    // Sizes also come from the radius list, the steps and the canvas: the field shows them (a
    // field being typed into keeps its text as typed).
    if (UINumEditPart *field = numberPart(*this, which))
        field->update();
    afterTipChange(true);
    return true;
}

// Percent becomes tenths of a percent: 35 is stored as 350. The icon is redrawn before its button
// is invalidated, so the next paint finds the new curve.
bool PenWnd::setCurveParam(std::int32_t part, std::int32_t v) {
    if (v < 0 || v > 100)
        return false;
    if (part == kAdd)
        tip_.params.curve.add = 10 * v;
    else if (part == kFlat)
        tip_.params.curve.flat = 10 * v;
    else
        return false;
    drawCurveIcon(curveIcon_, tip_.params.curve);
    parts.invalidatePart(kCurveButton);
    afterTipChange(true);
    return true;
}

bool PenWnd::setCurveType(std::int32_t type) {
    // Choosing the present type again returns here, so it does not count as an edit.
    if (type < 0 || type > PenDensityCurve::kLastType || type == tip_.params.curve.type)
        return false;
    tip_.params.curve.type = type;
    drawCurveIcon(curveIcon_, tip_.params.curve);
    parts.invalidatePart(kCurveButton);
    afterTipChange(true);
    return true;
}

// Common last step of the edits to single values. The cached icon shows the old tip and has to go
// whenever a value changes.
void PenWnd::afterTipChange(bool notify) {
    tip_.clearIconCache();
    redrawPreview();
    if (notify)
        notifyTipEdited();
}

void PenWnd::notifyTipEdited() {
    if (brush_)
        brush_->reportEdit();
    if (onTipEdited)
        onTipEdited();
}

// One step up or down. At a limit the clamped value equals the present one and false is returned,
// with nothing redrawn or reported.
bool PenWnd::stepRadius(bool up, std::int32_t speed) {
    std::int32_t next = 0;
    if (imageTip()) {
        // Zoom steps are 1, 5 and 10 for speeds 0, 1 and 2. With a maximum of 100, a fast step up
        // from 95 is clamped to 100.
        const std::int32_t step = speed == 1 ? 5 : speed == 2 ? 10 : 1;
        next = std::clamp(tip_.zoom + (up ? step : -step), tip_.zoomMin, tip_.zoomMax);
        if (next == tip_.zoom)
            return false;
    } else {
        // The namespace must be written out: inside the class the plain name finds this method,
        // which hides the free function.
        next = morvane::stepRadius(tip_.params.shape.radius, up, speed,
                                   appLimits().maxBrushRadiusHundredths);
        if (next == tip_.params.shape.radius)
            return false;
    }
    if (!setShapeParam(kRadius, next))
        return false;
    // setShapeParam() tells the brush and the edit callback but not the view tool, so that is done
    // here.
    if (notifyViewTool)
        notifyViewTool();
    return true;
}

// The argument is the state before the press: a positive one switches binarising off. The return
// value is the new state for the check box.
std::int32_t PenWnd::toggleBinarise(std::int32_t state) {
    PenTipOptions &options = tip_.params.options;
    if (state > 0) {
        // The active level is put aside before it is cleared, so the next press brings back the
        // same threshold; a level of 0 never overwrites the stored one.
        options.storedBinLevel = options.binLevel != 0 ? options.binLevel : options.storedBinLevel;
        options.binLevel = 0;
    } else {
        options.binLevel =
            options.storedBinLevel != 0 ? options.storedBinLevel : kDefaultThreshold << 16;
    }
    afterTipChange(true);
    return options.binLevel != 0 ? 1 : 0;
}

// --- number fields ----------------------------------------------------------------------------

bool PenWnd::fieldNumber(std::int32_t part, FieldNumber &out) {
    const PenShapeDesc &p = tip_.params;
    switch (part) {
    case kRadius:
        if (imageTip())
            out = {tip_.zoom, tip_.zoomMin, tip_.zoomMax, 0};
        else
            out = {p.shape.radius / 10, 1, appLimits().maxBrushRadiusHundredths / 10, 1};
        return true;
    case kFlattening:
        out = {100 - p.shape.flattening / 10, 0, 99, 0};
        return true;
    case kAngle:
        out = {p.shape.angle / 10, 0, 360, 0};
        return true;
    case kAdd:
        out = {p.curve.add / 10, 0, 100, 0};
        return true;
    case kFlat:
        out = {p.curve.flat / 10, 0, 100, 0};
        return true;
    case kThreshold: {
        // Shows the stored level while binarising is off, so the field keeps its threshold. The
        // shift by 16 undoes the one in setShapeParam(), and a level of 0 is shown as the default
        // 80.
        const std::int32_t level =
            (p.options.binLevel != 0 ? p.options.binLevel : p.options.storedBinLevel) >> 16;
        out = {level != 0 ? level : kDefaultThreshold, 1, 255, 0};
        return true;
    }
    default:
        return false;
    }
}

// Reverse of fieldNumber(). Only the radius is converted here, from tenths to hundredths, so 123
// becomes 1230; the setters convert the others. Their results are ignored, so a refused value
// leaves the tip as it was.
void PenWnd::fieldEntered(std::int32_t part, std::int32_t value) {
    switch (part) {
    case kRadius:
        setShapeParam(kRadius, imageTip() ? value : value * 10);
        break;
    case kFlattening:
    case kAngle:
    case kThreshold:
        setShapeParam(part, value);
        break;
    case kAdd:
    case kFlat:
        setCurveParam(part, value);
        break;
    default:
        break;
    }
}

std::int32_t PenWnd::barLength(std::int32_t part) {
    return part == kRadius && !imageTip() ? appLimits().maxBrushRadiusSliderPos : 100;
}

// Only a true radius has an uneven scale of its own; for the other fields, and for an image's
// zoom, false is returned and bar is not filled in. field.value is in tenths, as sizeToBarPos()
// expects.
bool PenWnd::barScale(std::int32_t part, const FieldNumber &field, FieldNumber &bar) {
    if (part != kRadius || imageTip())
        return false;
    const std::int32_t length = barLength(part);
    bar = {std::min(sizeToBarPos(field.value, appLimits().maxBrushRadius), length), 0, length, 0};
    return true;
}

std::int32_t PenWnd::barValue(std::int32_t part, std::int32_t position) {
    return part == kRadius ? sliderPosToSize(position, appLimits().maxBrushRadius) : position;
}

// --- preview ----------------------------------------------------------------------------------

void PenWnd::setPreviewMode(std::int32_t mode) {
    // Any value other than 0 becomes 1, so the toggle in leftDown() and the saved flag deal with
    // two states only.
    previewMode_ = mode == 0 ? 0 : 1;
    redrawPreview();
}

// Only the preview's square changes: it is drawn, copied into the back buffer and shown with
// the window's next paint, so a radius drag costs the dab and a copy of the square, and the
// moves of one drag that arrive before a paint share it.
void PenWnd::redrawPreview() {
    UIPart *part = parts.part(kPreview);
    DibDC32 &buffer = parts.buffer();
    // Without a shown part and a valid back buffer there is nothing to copy into. The part is
    // invalidated instead, and Preview::paint() draws the square when it is painted.
    if (!part || !part->isCreated() || !part->isShown() || !parts.bufferValid() ||
        !buffer.isValid()) {
        parts.invalidatePart(kPreview);
        return;
    }
    const Box r = part->rect();
    if (!ensureImageSize(previewPixels_, {r.w, r.h}, true))
        return;
    renderPreview();
    Box shown = r;
    // Clipping may cut the left or top edge, so the source starts at the difference: if r.x is -4
    // and the clipped x is 0, copying starts at column 4 of the preview.
    if (clipBoxToSize(shown, {buffer.width, buffer.height}))
        buffer.copyRect({shown.x, shown.y}, previewPixels_,
                        {shown.x - r.x, shown.y - r.y, shown.w, shown.h});
    clientArea()->update(r.x, r.y, r.w, r.h);
}

void PenWnd::Preview::leftDown(const Point &, bool *) {
    wnd_.setPreviewMode(wnd_.previewMode_ == 0 ? 1 : 0);
}

// Used when the window paints the part itself. It renders into the same image as redrawPreview(),
// so both ways show the same picture.
void PenWnd::Preview::paint(DibDC32 &image) {
    if (!ensureImageSize(wnd_.previewPixels_, image.size(), true))
        return;
    wnd_.renderPreview();
    image.copyRect({0, 0}, wnd_.previewPixels_, {0, 0, image.width, image.height});
}

// This runs while painting, and an exception must not escape into Qt's event handling. The
// background is filled first, so a failure before a dab is drawn leaves an empty square.
void PenWnd::renderPreview() {
    previewPixels_.fillAll(pixelOfColor(previewParams_.background, 0xFF));
    try {
        drawPreviewDabs();
    } catch (...) {
        reportUnexpectedException("PenWnd::renderPreview", saveCaughtException());
        // An image tip's zoom may be what failed: it starts again from its natural size.
        if (imageTip())
            tip_.setZoom(100);
    }
}

void PenWnd::drawPreviewDabs() {
    if (!renderer_.setTarget(&previewPixels_))
        return;
    PreviewPenShape &shown = shown_;
    // Scaling and limiting are done on this copy, so tip_ keeps the values the user set.
    if (!shown.assign(tip_))
        return;
    const bool image_ = imageTip();
    // An image tip has no minimum-radius view, so the mode chosen by clicking does not matter for
    // it.
    const std::int32_t mode = image_ ? 1 : previewMode_;
    shown.params.options.curve = static_cast<std::uint8_t>(mode);
    // 100 means no minimum to show. It is lowered only when the brush varies its radius with
    // pressure and has a minimum set.
    std::int32_t minPercent = 100;
    if (brush_) {
        if (const PenMethodObj *brush = brush_->editedBrush();
            brush && brush->params.pressureRadius && brush->params.minRadiusSet)
            minPercent = brush->params.minRadius;
    }
    // A factor with 16 fraction bits, so 65536 is full size; 0 leaves the tip unscaled. The
    // products below are formed in 64 bits because a large radius times the factor can exceed 32.
    const std::int32_t zoom = viewZoom ? viewZoom() : 0;
    const std::int32_t sizeMax = std::max(previewSizeMax, 2);
    // The renderer is kept between calls, so values left by an image tip have to be cleared before
    // a shape is drawn.
    renderer_.fit = 0;
    renderer_.firstLimit = 0;
    renderer_.secondLimit = 0;
    if (image_) {
        std::int64_t z = tip_.zoom;
        if (zoom > 0)
            z = z * zoom >> 16;
        shown.zoomLimits = {tip_.zoomMin, tip_.zoomMax};
        shown.zoom = static_cast<std::int32_t>(std::clamp<std::int64_t>(z, 1, 100000));
        renderer_.fit = 1;
        renderer_.firstLimit = (sizeMax / 2) << 16;
        renderer_.setShape(shown, kBlack);
        return;
    }
    std::int64_t radius = tip_.params.shape.radius;
    if (zoom > 0)
        radius = radius * zoom >> 16;
    // Half the largest size, turned into hundredths: a sizeMax of 48 allows a radius of 2400. As
    // sizeMax is at least 2, this limit never falls to 0.
    radius = std::min<std::int64_t>(
        radius, std::min<std::int64_t>(sizeMax / 2 * 100, appLimits().maxBrushRadiusHundredths));
    shown.params.shape.radius = static_cast<std::int32_t>(std::max<std::int64_t>(radius, 1));
    // The grey dab at full radius comes first so that the black one lies on top. A radius of 2000
    // with a minimum of 25 percent gives a black dab of 500; if the result is 0, only the grey one
    // is shown.
    if (mode == 0 && minPercent < 100) {
        renderer_.setShape(shown, kGrey);
        shown.params.shape.radius = static_cast<std::int32_t>(radius * minPercent / 100);
        if (shown.params.shape.radius <= 0)
            return;
    }
    renderer_.setShape(shown, kBlack);
}

// Brings the preview up to the current tone. Returns true only when the sampler was rebuilt;
// otherwise the picture is left as it is.
bool PenWnd::refreshPreview() {
    // Qt keeps override cursors on a stack, so this call needs its matching restore; an early
    // return in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (tone_) {
        tone_->keepBrushTone();
        // Asking for the source makes it take the frame's current tone; the stamp is then
        // combined with it anew.
        tone_->toneSource();
    }
    const bool rebuilt = sampler_ && sampler_->rebuild();
    if (rebuilt) {
        PenTipEngine &engine = renderer_.engine();
        // Only a finished stamp is combined again. If that fails, ready becomes 0, so the stamp no
        // longer counts as finished.
        if (PenShapeStamp *stamp = engine.currentStamp(); stamp && stamp->ready)
            stamp->ready = stamp->rebuildAlpha(&engine) ? 1 : 0;
        redrawPreview();
    }
    QApplication::restoreOverrideCursor();
    return rebuilt;
}

bool PenWnd::setToneCombine(std::int32_t scope) {
    // The control's mode stands for what the stamps already show, so callers must call this before
    // they change the control. With no control the stamps are always combined again.
    if (tone_ && scope == tone_->combineMode())
        return false;
    PenTipEngine &engine = renderer_.engine();
    engine.ownStamp().setCombine(scope, true);
    // The engine's current stamp may be another one than its own. Both need the new scope, and the
    // comparison avoids combining the same stamp twice.
    if (PenShapeStamp *stamp = engine.currentStamp(); stamp && stamp != &engine.ownStamp())
        stamp->setCombine(scope, true);
    redrawPreview();
    return true;
}

// --- curve ------------------------------------------------------------------------------------

void PenWnd::drawCurveIcon(Dib32 &image, const PenDensityCurve &curve) {
    // The image is created only when its size is wrong, so later redraws reuse the memory.
    if ((image.width != kCurveIconSize || image.height != kCurveIconSize) &&
        !image.create(kCurveIconSize, kCurveIconSize, true))
        return;
    // One engine serves all the icons, so its curve is replaced only when it differs from the one
    // wanted.
    if (!(curveEngine_.densityCurve() == curve))
        curveEngine_.setDensityCurve(curve);
    densityGraphImage();
    if (!renderDensityGraph(curveEngine_, image))
        image.fillAll(0xFFF8F8F8);
    for (int x = 0; x < image.width; ++x) {
        *image.pixel32(x, 0) = 0xFF000000;
        *image.pixel32(x, image.height - 1) = 0xFF000000;
    }
    for (int y = 0; y < image.height; ++y) {
        *image.pixel32(0, y) = 0xFF000000;
        *image.pixel32(image.width - 1, y) = 0xFF000000;
    }
    // Sets alpha to opaque for every pixel, whatever the graph drawing left there; the colours
    // stay unchanged.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            *image.pixel32(x, y) |= 0xFF000000;
}

const Dib32 *PenWnd::CurveButton::getImageAt(std::int32_t, Point *offset) {
    *offset = {0, 0};
    return wnd_.curveIcon_.isValid() ? &wnd_.curveIcon_ : nullptr;
}

void PenWnd::CurveButton::mouseDown(const UIMouse &mouse) {
    if (mouse.held(Qt::LeftButton))
        wnd_.chooseCurve();
}

void PenWnd::chooseCurve() {
    const UIPart *button = parts.part(kCurveButton);
    if (!button)
        return;
    const Box r = button->rect();
    // The palette opens at the button's right edge, 3 pixels above its top: for the button at 65,
    // 36 with width 23 that is 88, 33 in the client area, then turned into screen coordinates.
    const QPoint at = clientArea()->mapToGlobal(QPoint(r.x + r.w, r.y - 3));
    const std::int32_t chosen = runCurvePalette({at.x(), at.y()});
    if (chosen >= 0)
        setCurveType(chosen);
}

std::int32_t PenWnd::Binarise::currentValue(std::int32_t) {
    return wnd_.tip_.params.options.binLevel != 0 ? 1 : 0;
}

std::int32_t PenWnd::Binarise::toggled(std::int32_t value) {
    return wnd_.toggleBinarise(value);
}

// --- placement, hints, commands ---------------------------------------------------------------

bool PenWnd::restorePlacement() {
    const bool placed = DockUICtrlWnd::restorePlacement();
    if (previewSetting)
        setPreviewMode(*previewSetting ? 1 : 0);
    return placed;
}

int PenWnd::savePlacement() {
    const int saved = DockUICtrlWnd::savePlacement();
    if (previewSetting)
        *previewSetting = previewMode_ != 0;
    return saved;
}

// The part ranges follow the numbering set up in create(). The radius text depends on the kind of
// tip, as the label does. A part outside the ranges gets an empty text.
bool PenWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                      std::uint32_t *hintId) {
    if (!hintChanged(*this, *hintId))
        return false;
    const char *s = "";
    if (partIndex == 0)
        s = "ペン先 プレビュー ： ペン先形状のプレビュー表示 ： "
            "[左クリック]通常表示・筆圧最小半径表示の切り替え";
    else if (partIndex >= 1 && partIndex <= 3)
        s = imageTip() ? "ペン先 ズーム ： 画像ペンのズーム(拡大率)を設定します"
                       : "ペン先 半径 ： ペンの半径を設定します";
    else if (partIndex >= 4 && partIndex <= 6)
        s = "ペン先 扁平率 ： ペン形状を扁平にします";
    else if (partIndex >= 7 && partIndex <= 9)
        s = "ペン先 回転角度 ： ペン形状を時計回りに回転させます (形状が真円のときは無意味)";
    else if (partIndex == 10)
        s = "ペン先 濃度分布 ： ペン先形状の濃度分布を変更します";
    else if (partIndex >= 11 && partIndex <= 13)
        s = "ペン先 濃度分布 add ： ペン先濃度分布全体に加算して ペン全体を濃くします";
    else if (partIndex >= 14 && partIndex <= 16)
        s = "ペン先 濃度分布 flat ： ペン先濃度分布の中心を平坦にして ペンの中央部を濃くします";
    else if (partIndex == 17)
        s = "ペン先 2値化 ： ペン先形状の濃度を2値化します";
    else if (partIndex == 18 || partIndex == 19)
        s = "ペン先 2値化閾値 ： ペン先形状の濃度を2値化するときの閾値を設定します";
    *text = QString::fromUtf8(s);
    return true;
}

bool PenWnd::runCommand(int id) {
    if (id != kToneOutline && id != kToneWhole && id != kToneOnOff)
        return false;
    // Still answers true, because the id belongs to this window even when there is no tone control
    // to act on.
    if (!tone_)
        return true;
    if (id == kToneOnOff) {
        tone_->setToneOn(!tone_->toneOn());
        refreshPreview();
    } else {
        const std::int32_t scope = id == kToneOutline ? 1 : 2;
        // The stamps come before the control, since setToneCombine() returns early once the
        // control already holds the new scope.
        setToneCombine(scope);
        tone_->setCombineMode(scope);
    }
    return true;
}

bool PenWnd::commandState(int id, CommandState &state) {
    if (id != kToneOutline && id != kToneWhole && id != kToneOnOff)
        return false;
    // The state is reset first, so without a tone control the command is reported with default
    // values. With one, a combine mode of 0 leaves both scope commands unchecked.
    state = CommandState{};
    if (!tone_)
        return true;
    if (id == kToneOnOff)
        state.checked = tone_->toneOn();
    else
        state.checked = tone_->combineMode() == (id == kToneOutline ? 1 : 2);
    return true;
}

} // namespace morvane
