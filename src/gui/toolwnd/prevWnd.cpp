/*
 * Steers the active view from a reduced picture of the paper and from pop-ups, sliders and buttons
 * beside it. The handlers fetch the view afresh through PrevWnd::view() when they act, and change
 * nothing when it is null. A drag on the picture stores the view's state at the press and works
 * out later positions from that snapshot. Turning and zooming by dragging lower the drawing
 * quality, so the end of a drag has to restore it. Most actions finish with refresh(false), which
 * also brings the flip and antialias letters up to date.
 */
#include "gui/toolwnd/prevWnd.h"

#include "core/base/dib32.h"
#include "core/cmd/paperIF.h"
#include "core/view/viewLayout.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/toolwnd/navigatorMath_p.h"
#include "gui/toolwnd/zarelDocOf.h"
#include "gui/view/zarelView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane {

namespace {

using namespace uiflag;

constexpr std::uint32_t kBelow = kMoveY;
constexpr std::uint32_t kTextButton = 0x25;

// The ids equal the array positions 0 to 12. The constructor fills in params by position, partHint
// reads kHints by part index and pressButton switches on the same numbers, so a part that is added
// or moved must be changed in all of these places.
const UIPartDesc kParts[] = {
    {0, kUICanvas, 5, 5, 180, 144, 0, 0, 0, 0, 0x6, kGrowWidth | kGrowHeight, nullptr, nullptr},
    {1, kUIChoice, 32, 156, 38, 14, 0, 0, 0, 0, kTextButton, kBelow, nullptr, nullptr},
    {2, kUIChoice, 32, 172, 38, 14, 0, 0, 0, 0, kTextButton, kBelow, nullptr, nullptr},
    {3, kUISlider, 105, 157, 80, 16, 0, 0, 0, 0, 0, kGrowWidth | kBelow | kKeepWidth, nullptr,
     nullptr},
    {4, kUISlider, 105, 172, 80, 16, 0, 0, 0, 0, 0, kGrowWidth | kBelow | kKeepWidth, nullptr,
     nullptr},
    {5, kUIButton, 71, 157, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "+", nullptr},
    {6, kUIButton, 19, 157, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "-", nullptr},
    {7, kUIButton, 86, 157, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "0", nullptr},
    {8, kUIButton, 71, 173, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "+", nullptr},
    {9, kUIButton, 19, 173, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "-", nullptr},
    {10, kUIButton, 86, 173, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "0", nullptr},
    {11, kUIButton, 4, 173, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "f", nullptr},
    {12, kUIButton, 4, 157, 12, 12, 0, 0, 0, 0, kTextButton, kBelow, "a", nullptr},
};

// Indexed by part. Entry 0 is null because partHint builds the preview's text itself and does not
// read it here.
const char *const kHints[] = {
    nullptr,
    "表示倍率 選択ポップアップ",
    "表示角(90度単位) 選択ポップアップ",
    "表示ズームスライダ",
    "表示回転スライダ",
    "1段階拡大",
    "1段階縮小",
    "等倍(100%)表示",
    "+15度表示回転",
    "-15度表示回転",
    "表示回転 解除",
    "左右反転表示切り替え ： f=通常表示、F=左右反転表示",
    "アンチエイリアス表示切り替え ： a=通常表示、A=アンチエイリアス表示",
};

constexpr double kDegree = std::numbers::pi / 180.0;

// Rounds to whole degrees before the remainder, so 359.7 becomes 360 and then 0. The remainder
// keeps the sign of a negative angle.
std::int32_t rendererDegrees(const CZarelView &v) {
    return static_cast<std::int32_t>(std::lround(v.renderer.rotationRad / kDegree)) % 360;
}

} // namespace

// --- the preview ------------------------------------------------------------------------------

Dib32 *NavigatorHandler::fittedPreview(Box &place) const {
    const UIPart *part = wnd_.parts.part(PrevWnd::kPreviewPart);
    CZarelDoc *doc = zarelDocOf(wnd_);
    if (part == nullptr || doc == nullptr || doc->paper() == nullptr)
        return nullptr;
    const Size size = part->rect().size();
    PaperIF &paper = doc->paperIF();
    Dib32 *preview = paper.previewImage(place);
    // The image's height can be negative, so only its magnitude is compared with the part's
    // height.
    if (preview == nullptr || !preview->isValid() || preview->width != size.w ||
        std::abs(preview->height) != size.h) {
        // The part was resized: the document draws the paper's preview anew at its size.
        if (!doc->fitPreviewImage(size))
            return nullptr;
        // The rebuild can change both the image and the paper's rectangle in it, so the pointer
        // and place are fetched again.
        preview = paper.previewImage(place);
    }
    // An empty place counts as failure as well: callers divide by its width and height.
    return preview != nullptr && preview->isValid() && !place.isEmpty() ? preview : nullptr;
}

Box NavigatorHandler::paperPlace() const {
    // fittedPreview may have filled place before failing, so on failure a fresh empty box is
    // returned instead.
    Box place;
    return fittedPreview(place) != nullptr ? place : Box{};
}

void NavigatorHandler::paint(DibDC32 &image) {
    CZarelDoc *doc = zarelDocOf(wnd_);
    if (doc == nullptr || doc->paper() == nullptr)
        return;
    const Size size = doc->paperIF().paperSize();
    Box place;
    const Dib32 *preview = fittedPreview(place);
    if (preview == nullptr)
        return;
    // The preview holds the paper at the place it has in the part: it is copied pixel for
    // pixel.
    Box shown = place;
    // During a resize the two images can differ in size; the copy is limited to the area both of
    // them have.
    const Size bounds{std::min(preview->width, image.width),
                      std::min(std::abs(preview->height), std::abs(image.height))};
    if (!clipBoxToSize(shown, bounds))
        return;
    // The QImage wraps the preview's pixels without copying them, so it must not outlive the
    // preview. Rows are read from pixel32(0, 0) at four bytes a pixel.
    const QImage picture(reinterpret_cast<const uchar *>(preview->pixel32(0, 0)), preview->width,
                         std::abs(preview->height), preview->width * 4, QImage::Format_RGB32);
    QPainter p(&image.surface());
    p.drawImage(QPoint(shown.x, shown.y), picture, QRect(shown.x, shown.y, shown.w, shown.h));
    // Without a view that is ready, the paper's picture still stays visible; only the red frame is
    // left out.
    CZarelView *view = wnd_.view();
    if (view == nullptr || !view->renderer.ready)
        return;
    // The view's corners: top-left, top-right, bottom-left, bottom-right.
    Point c[4];
    view->renderer.visibleCorners(c, false);
    QPointF q[4];
    for (int i = 0; i < 4; ++i) {
        const Point m = nav::toPreview(place, size, c[i]);
        q[i] = QPointF(m.x, m.y);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 0, 0), 1.6));
    // The corners arrive row by row, so the last two are swapped to walk round the outline. In
    // their stored order the polygon would cross itself.
    p.drawPolygon(QPolygonF({q[0], q[1], q[3], q[2]}));
    // The middle of the top edge shows where the top of a turned view is.
    p.setBrush(QColor(255, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse((q[0] + q[1]) / 2 + QPointF(0.5, 0.5), 2.5, 2.5);
}

// Starts a drag and takes the snapshot that drag() measures from. Capture is granted only at the
// end, so a refused press leaves the caller's flag as it was.
void NavigatorHandler::press(std::int32_t mode, const Point &point, bool *capture) {
    CZarelView *view = wnd_.view();
    const Box place = paperPlace();
    // A second button pressed during a drag must not overwrite the running drag's snapshot; it
    // only beeps.
    if (mode_ >= 0) {
        QApplication::beep();
        return;
    }
    if (view == nullptr || place.isEmpty())
        return;
    const ViewRenderer &r = view->renderer;
    mode_ = mode;
    pressAt_ = last_ = point;
    rotated_ = r.isRotated();
    sin_ = r.sin16;
    cos_ = r.cos16;
    // The renderer's scale is 16.16 fixed point: 32768 becomes 0.5 here.
    scale_ = r.scale / 65536.0;
    angle_ = r.rotationRad;
    scrollAt_ = r.scrollPos;
    // Paper pixels for one preview pixel: a paper 3600 wide shown 180 wide gives 20. The check for
    // an empty place above keeps the divisor from being zero.
    pixelsPerPreview_ = double(wnd_.activeDoc()->paperIF().paperSize().w) / place.w;
    if (mode == 2) {
        const UIPart *part = wnd_.parts.part(PrevWnd::kPreviewPart);
        const Size s{part->rect().w, part->rect().h};
        const std::int32_t kind = PrevWnd::dragZoomKind();
        // Kind 1 measures from the bottom edge and kind 2 from the left edge, each level with the
        // pointer on the other axis, so the distance below runs along one axis. In a part 144
        // high, a kind 1 press at y = 100 starts with a distance of 44. Otherwise the part's
        // centre is the anchor.
        anchor_ = kind == 1   ? Point{point.x, s.h}
                  : kind == 2 ? Point{0, point.y}
                              : Point{s.w / 2, s.h / 2};
        pressDistance_ = std::hypot(double(point.x - anchor_.x), double(point.y - anchor_.y));
        centre_ = wnd_.viewCentre();
    }
    *capture = true;
}

void NavigatorHandler::drag(const Point &point) {
    CZarelView *view = wnd_.view();
    if (mode_ < 0 || view == nullptr || (point.x == last_.x && point.y == last_.y))
        return;
    last_ = point;
    if (mode_ == 0) {
        // Uses the whole offset since the press instead of the step since the last event, so
        // rounding errors do not add up over a long drag.
        const Point d = nav::moveDelta(point.x - pressAt_.x, point.y - pressAt_.y,
                                       scale_ * pixelsPerPreview_, sin_, cos_, rotated_);
        const Point now = view->renderer.scrollPos;
        // Turns the wanted absolute position into a step from the present one: a start of 100, an
        // offset of 40 and a current position of 130 give 10. The sum is made in 64 bits so that
        // it cannot overflow before the clamp.
        const std::int64_t tx = std::int64_t(scrollAt_.x) + d.x - now.x;
        const std::int64_t ty = std::int64_t(scrollAt_.y) + d.y - now.y;
        view->scrollByDelta(
            {static_cast<std::int32_t>(std::clamp<std::int64_t>(tx, INT32_MIN / 2, INT32_MAX / 2)),
             static_cast<std::int32_t>(std::clamp<std::int64_t>(ty, INT32_MIN / 2, INT32_MAX / 2))},
            true);
    } else if (mode_ == 1) {
        view->dropQualityForDrag();
        const UIPart *part = wnd_.parts.part(PrevWnd::kPreviewPart);
        // The part's centre is the pivot; the press and the current point are both taken as
        // vectors from it.
        const double cx = part->rect().w / 2.0, cy = part->rect().h / 2.0;
        const double ax = pressAt_.x - cx, ay = pressAt_.y - cy;
        const double bx = point.x - cx, by = point.y - cy;
        // The cross product over the dot product gives the signed angle between the two vectors.
        // With the centre at (90, 72), a press at (130, 72) and the pointer at (90, 112) give
        // atan2(1600, 0), a quarter turn, which is added to the angle held at the press.
        view->setViewAngle(angle_ + std::atan2(ax * by - ay * bx, ay * by + bx * ax));
    } else {
        double d = std::hypot(double(point.x - anchor_.x), double(point.y - anchor_.y));
        // Kinds 1 and 2 count movement along their own axis only, so drifting sideways does not
        // change the zoom.
        if (PrevWnd::dragZoomKind() == 1)
            d = std::abs(point.y - anchor_.y);
        else if (PrevWnd::dragZoomKind() == 2)
            d = std::abs(point.x - anchor_.x);
        const std::int32_t scale = nav::dragZoomScale(d, pressDistance_, scale_);
        // Small movements can give the same scale again; then neither the quality nor the view is
        // touched.
        if (scale != view->renderer.scale) {
            view->dropQualityForDrag();
            view->setFreeScale(scale);
        }
    }
    wnd_.blitPreview();
}

void NavigatorHandler::endDrag() {
    // Turning and zooming drew fast; the view's quality comes back once.
    if (mode_ == 1 || mode_ == 2)
        if (CZarelView *view = wnd_.view())
            view->applyPendingQuality();
    // Until this is negative again, press() treats a drag as still running and refuses new ones.
    mode_ = -1;
    wnd_.refresh(false);
}

void NavigatorHandler::buttonUp(const Point &) {
    endDrag();
}

// A cancelled drag ends like a released one: the view stays where the drag left it and nothing is
// rolled back.
void NavigatorHandler::dragCancelled() {
    endDrag();
}

void NavigatorHandler::leftDoubleClick(const Point &point) {
    CZarelView *view = wnd_.view();
    const Box place = paperPlace();
    if (view == nullptr || place.isEmpty() || point.x < place.x || point.y < place.y ||
        point.x >= place.x + place.w || point.y >= place.y + place.h)
        return;
    const Size size = wnd_.activeDoc()->paperIF().paperSize();
    // Scales the click from the preview to the paper, multiplying first in 64 bits to keep
    // precision. With a paper 3600 wide shown 180 wide from x = 10, a click at x = 100 gives 3600
    // * 90 / 180 = 1800. The bounds check above keeps the result inside the paper.
    const Point at{static_cast<std::int32_t>(std::int64_t(size.w) * (point.x - place.x) / place.w),
                   static_cast<std::int32_t>(std::int64_t(size.h) * (point.y - place.y) / place.h)};
    if (view->renderer.centreOn(at)) {
        view->renderer.layoutPass();
        view->applyViewChange(0);
        view->update();
    }
    wnd_.refresh(false);
}

void NavigatorHandler::rightDoubleClick(const Point &) {
    if (CZarelView *view = wnd_.view())
        view->setViewAngle(0.0);
    wnd_.refresh(false);
}

// --- the pop-ups ---------------------------------------------------------------------------

QMenu *ViewChoiceHandler::getMenu() {
    CZarelView *view = wnd_.view();
    QMenu *menu = zoom_ ? wnd_.zoomMenu() : wnd_.rotationMenu();
    // The check marks are worked out anew each time the menu is asked for, because the view may
    // have been changed elsewhere.
    for (QAction *a : menu->actions()) {
        const std::int32_t id = a->data().toInt();
        bool on = false;
        if (view != nullptr && zoom_) {
            // A free scale has zoomIndex -1, which equals no item's index, so no item is checked
            // then.
            on = view->renderer.zoomIndex == id - PrevWnd::kZoomMenuBase;
        } else if (view != nullptr) {
            const std::int32_t a0 = rendererDegrees(*view);
            // Unless the mirror applies, the renderer's angle runs against the displayed one: 270
            // is shown as 90. The outer remainder turns 360 back into 0.
            const std::int32_t shown = wnd_.flippedMirror() ? a0 : (360 - a0) % 360;
            // Only exact quarter turns match; at 45 degrees no item is checked.
            on = shown == 90 * (id - PrevWnd::kRotationMenuBase);
        }
        a->setChecked(on);
    }
    return menu;
}

bool ViewChoiceHandler::select(std::int32_t index) {
    CZarelView *view = wnd_.view();
    if (view == nullptr)
        return false;
    if (zoom_)
        view->setZoomLevel(index);
    else
        view->applyQuarterTurns(index);
    wnd_.refresh(false);
    return true;
}

QString ViewChoiceHandler::itemText(std::int32_t) {
    CZarelView *view = wnd_.view();
    if (view == nullptr)
        return {};
    if (!zoom_)
        return QString::fromStdString(
            view->renderer.rotationLabel(wnd_.settings().rotationCentred));
    const std::int32_t level = view->renderer.zoomIndex;
    if (level >= 0 && level < kZoomLevelCount)
        return QString::fromUtf8(kZoomTable[level].label);
    // A free scale has no label in the table, so its percentage is computed from the 16.16 value:
    // 32768 reads 50.0%.
    if (level == -1)
        return QString::asprintf("%4.1f%%", view->renderer.scale * 100.0 / 65536.0);
    return QStringLiteral("(??%)");
}

// --- the sliders ---------------------------------------------------------------------------

bool ViewSliderHandler::getRange(UISliderThumb *thumb) {
    if (zoom_) {
        thumb->min = 1;
        thumb->max = 200;
        thumb->value = 100;
    } else {
        // The uncentred range stops at 359 because 360 would be the same direction as 0. The
        // constructor sets the same limits as defaults, so change both together.
        thumb->min = wnd_.settings().rotationCentred ? -180 : 0;
        thumb->max = wnd_.settings().rotationCentred ? 180 : 359;
        thumb->value = 0;
    }
    return true;
}

bool ViewSliderHandler::getValue(std::int32_t *value) {
    CZarelView *view = wnd_.view();
    if (view == nullptr)
        return false;
    if (dragging_ && last_ >= 0) {
        *value = last_;
        return true;
    }
    // The scale becomes a whole percentage, rounded down, before it is mapped to the slider: 32768
    // gives 50. The product needs 64 bits, as a large scale times 100 could overflow 32.
    if (zoom_)
        *value = nav::zoomSliderValue(
            static_cast<std::int32_t>((std::int64_t(view->renderer.scale) * 100) >> 16));
    else
        *value = nav::rotationSliderValue(rendererDegrees(*view), wnd_.settings().rotationCentred,
                                          wnd_.flippedMirror());
    return true;
}

bool ViewSliderHandler::apply(std::int32_t value, bool anchored) {
    CZarelView *view = wnd_.view();
    if (view == nullptr)
        return false;
    bool changed;
    if (zoom_) {
        changed = view->setFreeScale(nav::zoomSliderScale(value));
    } else {
        const double radians = nav::rotationFromSlider(value, wnd_.flippedMirror()) * kDegree;
        // An anchored turn hands over centre_, the paper point saved when the slider's drag began.
        // A single step has no such point and leaves it out. Zooming ignores the flag.
        changed =
            anchored ? view->setViewAngle(radians, nullptr, &centre_) : view->setViewAngle(radians);
    }
    wnd_.blitPreview();
    return changed;
}

void ViewSliderHandler::dragStarted(std::int32_t) {
    dragging_ = true;
    last_ = -1;
    // Taken once for the whole drag, so its turns share one paper point instead of one that is
    // read again, and rounded, after each turn.
    centre_ = wnd_.viewCentre();
}

bool ViewSliderHandler::setValue(std::int32_t value) {
    if (value == last_)
        return false;
    last_ = value;
    // Quality is lowered only within a drag, because dragEnded is what restores it; a value set
    // outside a drag would leave it lowered.
    if (CZarelView *view = wnd_.view(); view != nullptr && dragging_)
        view->dropQualityForDrag();
    apply(value, true);
    return true;
}

void ViewSliderHandler::dragEnded(const std::int32_t *value) {
    dragging_ = false;
    // Full quality returns before the final value is applied, so that last change is no longer
    // made in the drag's fast mode.
    if (CZarelView *view = wnd_.view())
        view->applyPendingQuality();
    // A null value means there is no final value to apply; the view keeps what the last setValue
    // gave it.
    if (value != nullptr)
        apply(*value, true);
    last_ = -1;
    wnd_.refresh(false);
}

bool ViewSliderHandler::stepValue(std::int32_t value) {
    UISliderThumb range;
    getRange(&range);
    // A step past the end stops there and does not wrap: in the uncentred range, 360 becomes 359.
    const bool changed = apply(std::clamp(value, range.min, range.max), false);
    wnd_.refresh(false);
    return changed;
}

// --- the buttons ---------------------------------------------------------------------------

void ViewButtonHandler::clicked(const UIMouse &) {
    if (sender != nullptr)
        wnd_.pressButton(sender->desc().id);
}

void PrevWnd::pressButton(int part) {
    CZarelView *v = view();
    if (v == nullptr)
        return;
    // The renderer counts angles against the displayed direction, except on a mirrored view.
    const double d = flippedMirror() ? 1.0 : -1.0;
    switch (part) {
    case 5:
        v->stepZoom(1);
        break;
    case 6:
        v->stepZoom(-1);
        break;
    case 7:
        v->setZoomLevel(kZoomLevel100);
        break;
    case 8:
        // A twelfth of pi is 15 degrees. Normally d is -1, so "+" lowers the renderer's angle by
        // 15 degrees; on a mirrored view it raises it.
        v->setViewAngle(v->renderer.rotationRad + d * std::numbers::pi / 12);
        break;
    case 9:
        v->setViewAngle(v->renderer.rotationRad - d * std::numbers::pi / 12);
        break;
    case 10:
        v->setQuarterTurns(0);
        break;
    case 11:
        v->setFlip(!v->isFlipped());
        break;
    case 12:
        v->setAntialias(!v->renderer.antialias, -1);
        break;
    default:
        // An unknown part changes nothing, so the refresh below is skipped too.
        return;
    }
    refresh(false);
}

// --- the window ----------------------------------------------------------------------------

PrevWnd::PrevWnd(QWidget *parent) : PrevWnd(Settings{}, parent) {}

// Prepares only the menus, parameters and part descriptions. The parts themselves are made in
// createWindow, which has to be called afterwards.
PrevWnd::PrevWnd(Settings settings, QWidget *parent)
    : DockUICtrlWnd("プレビュー", parent), settings_(settings) {
    // Both menus are children of the window, so Qt deletes them with it.
    zoomMenu_ = new QMenu(this);
    for (std::int32_t i = 0; i < kZoomLevelCount; ++i) {
        QAction *a = zoomMenu_->addAction(QString::fromUtf8(kZoomTable[i].label));
        // The id is the base plus the table index; getMenu subtracts the base again to find the
        // item to check.
        a->setData(kZoomMenuBase + i);
        a->setCheckable(true);
    }
    rotationMenu_ = new QMenu(this);
    const char *const turns[] = {"0°", "90°", "180°", "270°"};
    for (std::int32_t k = 0; k < 4; ++k) {
        QAction *a = rotationMenu_->addAction(QString::fromUtf8(turns[k]));
        a->setData(kRotationMenuBase + k);
        a->setCheckable(true);
    }
    previewParams_.handler = &navigator_;
    previewParams_.background = 0xFFFFFF;
    zoomChoiceParams_.handler = &zoomChoice_;
    zoomChoiceParams_.commandBase = kZoomMenuBase;
    rotationChoiceParams_.handler = &rotationChoice_;
    rotationChoiceParams_.commandBase = kRotationMenuBase;
    zoomSliderParams_.handler = &zoomSlider_;
    zoomSliderParams_.defaultMin = 1;
    zoomSliderParams_.defaultMax = 200;
    zoomSliderParams_.defaultValue = 100;
    rotationSliderParams_.handler = &rotationSlider_;
    rotationSliderParams_.defaultMin = settings_.rotationCentred ? -180 : 0;
    rotationSliderParams_.defaultMax = settings_.rotationCentred ? 180 : 359;
    buttonParams_.handler = &buttons_;
    buttonParams_.textDy = -1;
    // kParts is constant and shared, with null params, so each window takes its own copy and
    // points it at its own parameter members.
    descs_.assign(std::begin(kParts), std::end(kParts));
    descs_[0].params = &previewParams_;
    descs_[1].params = &zoomChoiceParams_;
    descs_[2].params = &rotationChoiceParams_;
    descs_[3].params = &zoomSliderParams_;
    descs_[4].params = &rotationSliderParams_;
    for (std::size_t i = 5; i < descs_.size(); ++i)
        descs_[i].params = &buttonParams_;
}

PrevWnd::~PrevWnd() = default;

std::span<const UIPartDesc> PrevWnd::partTable() {
    return kParts;
}

bool PrevWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    if (!create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    // The letters can be set only now, since the update methods look for button parts that
    // create() has to make first.
    refresh(false);
    return true;
}

std::int32_t PrevWnd::dragZoomKind() {
    // A configured value outside the three kinds is pulled to the nearest one: 5 acts as 2.
    return std::clamp(AreaTools::config().toolDragZoom, 0, 2);
}

CZarelView *PrevWnd::view() const {
    CZarelDoc *doc = zarelDocOf(*this);
    // A document without a paper counts as having no view, which is why viewCentre reads the
    // paper's size after checking only the view.
    return doc != nullptr && doc->paper() != nullptr ? doc->getActiveView() : nullptr;
}

bool PrevWnd::flippedMirror() const {
    CZarelView *v = view();
    return v != nullptr && v->isFlipped() && CZarelView::settings().prevRotFlipLR;
}

Point PrevWnd::viewCentre() const {
    CZarelView *v = view();
    if (v == nullptr)
        return {};
    const Point c = v->renderer.paperPointAt(nullptr, true, true);
    const Size s = activeDoc()->paperIF().paperSize();
    // The view's middle can lie off the paper: on a paper 100 wide, x = 130 becomes 99. The inner
    // max keeps the upper limit at 0 or more, since std::clamp needs its limits in order.
    return {std::clamp(c.x, 0, std::max(s.w - 1, 0)), std::clamp(c.y, 0, std::max(s.h - 1, 0))};
}

const std::string &PrevWnd::buttonText(int part) const {
    // The function returns a reference, so the fallback for a part that is not a button must
    // outlive the call.
    static const std::string none;
    auto *b = dynamic_cast<UIButtonPart *>(parts.part(part));
    return b != nullptr ? b->text() : none;
}

bool PrevWnd::updateFlipButton() {
    auto *b = dynamic_cast<UIButtonPart *>(parts.part(kFlipPart));
    if (b == nullptr)
        return false;
    CZarelView *v = view();
    // Without a view the letter falls back to "f", the unflipped state.
    b->setText(v != nullptr && v->isFlipped() ? "F" : "f");
    b->update();
    return true;
}

bool PrevWnd::updateSmoothButton() {
    auto *b = dynamic_cast<UIButtonPart *>(parts.part(kSmoothPart));
    if (b == nullptr)
        return false;
    CZarelView *v = view();
    b->setText(v != nullptr && v->renderer.antialias ? "A" : "a");
    b->update();
    return true;
}

void PrevWnd::blitPreview() {
    if (UIPart *p = parts.part(kPreviewPart))
        p->update();
}

void PrevWnd::refresh(bool deferred) {
    UICtrlWnd::refresh(deferred);
    // A deferred refresh leaves the two letters as they are; they change with the next call that
    // passes false.
    if (deferred)
        return;
    updateFlipButton();
    updateSmoothButton();
}

bool PrevWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                       std::uint32_t *) {
    // 12 is the last index of kHints, so this check also guards the array access below.
    if (text == nullptr || partIndex < 0 || partIndex > 12)
        return false;
    // Without a document the mouse gestures are left out, and the short ending completes the
    // phrase instead.
    if (partIndex == kPreviewPart)
        *text = QString::fromUtf8("プレビュー表示") +
                QString::fromUtf8(activeDoc() != nullptr
                                      ? " ： [ドラッグ]表示移動、[ダブルクリック]中央を変更、"
                                        "[右ドラッグ]表示回転、[右ダブルクリック]回転解除、"
                                        "[中ドラッグ]ドラッグズーム"
                                      : "エリア");
    else
        *text = QString::fromUtf8(kHints[partIndex]);
    return true;
}

} // namespace morvane
