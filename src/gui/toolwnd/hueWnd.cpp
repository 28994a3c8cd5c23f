/*
 * Shows the foreground colour on a hue ring with a triangle or square picker inside, next to the
 * colour chips and nine numbers. A press or drag is turned into a HuePick by the ring geometry and
 * written to the shared colour slots; foregroundEdited then brings the change back to the window
 * through refreshColor. That method rebuilds the picture only when the painted hue is out of date,
 * and invalidates the ring, the chips and the labels whose text changed. Painting works from
 * layers kept between paints, so moving a marker does not blend the ring again. createWindow must
 * succeed before the labels exist to be filled.
 */
#include "gui/toolwnd/hueWnd.h"

#include "gui/settings/appProfile.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/uiframe/uiLabelPart.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>
#include <cstring>

namespace morvane {

namespace {

constexpr std::uint32_t kLetter = 0x20;
constexpr std::uint32_t kValue = 0x22;

// The position in this table must equal the id in the first column, because the constructor
// indexes its copy with kRingPart and kChipsPart. updateValues and partHint also name the value
// labels by number: 5 to 7 RGB, 11 to 13 HSV, 17 to 19 HLS.
const UIPartDesc kParts[] = {
    {0, kUICanvas, 10, 5, 150, 150, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {1, kUICanvas, 11, 162, 42, 32, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {2, kUILabel, 66, 160, 10, 13, 0, 0, 0, 0, kLetter, 0, "R", nullptr},
    {3, kUILabel, 65, 172, 10, 13, 0, 0, 0, 0, kLetter, 0, "G", nullptr},
    {4, kUILabel, 66, 184, 10, 13, 0, 0, 0, 0, kLetter, 0, "B", nullptr},
    {5, kUILabel, 76, 160, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {6, kUILabel, 76, 172, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {7, kUILabel, 76, 184, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {8, kUILabel, 101, 160, 10, 13, 0, 0, 0, 0, kLetter, 0, "H", nullptr},
    {9, kUILabel, 101, 172, 10, 13, 0, 0, 0, 0, kLetter, 0, "S", nullptr},
    {10, kUILabel, 100, 184, 10, 13, 0, 0, 0, 0, kLetter, 0, "V", nullptr},
    {11, kUILabel, 111, 160, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {12, kUILabel, 111, 172, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {13, kUILabel, 111, 184, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {14, kUILabel, 136, 160, 10, 13, 0, 0, 0, 0, kLetter, 0, "H", nullptr},
    {15, kUILabel, 137, 172, 10, 13, 0, 0, 0, 0, kLetter, 0, "L", nullptr},
    {16, kUILabel, 136, 184, 10, 13, 0, 0, 0, 0, kLetter, 0, "S", nullptr},
    {17, kUILabel, 146, 160, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {18, kUILabel, 146, 172, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
    {19, kUILabel, 146, 184, 15, 13, 0, 0, 0, 0, kValue, 0, "0", nullptr},
};

// The mode switch button (our own art): a small triangle in HLS mode, a square in HSV mode.
QImage modeButton(bool hsv) {
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the corners outside the rounded frame need this
    // fill.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    // The half-pixel inset centres the one-pixel pen on the outermost pixels, so the outline stays
    // sharp and inside the 16 x 16 picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.setPen(Qt::NoPen);
    if (hsv) {
        p.drawRect(QRectF(4, 4, 8, 8));
    } else {
        QPainterPath t;
        t.moveTo(4, 3);
        t.lineTo(13, 8);
        t.lineTo(4, 13);
        t.closeSubpath();
        p.drawPath(t);
    }
    return img;
}

// Two discs: a dark or light rim at 0xF0F0 / 0x10000, then the colour.
void drawMarker(QPainter &p, QPointF c, QColor rim, QColor fill) {
    p.setPen(Qt::NoPen);
    p.setOpacity(double(0xF0F0) / 0x10000);
    p.setBrush(rim);
    p.drawEllipse(c, 4.3, 4.3);
    // The inner disc must be opaque. The painter also leaves here at full opacity, which paint
    // relies on when it draws the mode button between two markers.
    p.setOpacity(1.0);
    p.setBrush(fill);
    p.drawEllipse(c, 2.8, 2.8);
}

// Splits 0xRRGGBB into its channels: 0x336699 gives 0x33, 0x66 and 0x99. The shifts bind tighter
// than the masks.
QColor qcolour(std::uint32_t rgb) {
    return QColor(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

} // namespace

// --- ring -------------------------------------------------------------------------------------

void HueRingHandler::applyAt(const Point &point) {
    ColorSlots &s = wnd_.windows().colorSlots();
    const HueRingGeometry &g = wnd_.geometry();
    HuePick pick;
    // The rule comes from the press, not from where the point is now, so a drag that leaves the
    // ring still turns the hue. The inner pickers take renderedHue, the hue of the picture on
    // screen, so the pick matches the pixel under the pointer.
    if (mode_ == 2)
        pick = pickHueRing(hueRingAngle(g, point.x, point.y), s.hls);
    else if (wnd_.hsvMode())
        pick = pickHueSquare(g, point.x, point.y, wnd_.renderedHue());
    else
        pick = pickHueTriangle(g, point.x, point.y, wnd_.renderedHue());
    // The three forms of the colour are replaced together, before foregroundEdited, because the
    // windows read them from the slots when they refresh.
    s.foreground = pick.foreground;
    s.hsv = pick.hsv;
    s.hls = pick.hls;
    wnd_.windows().foregroundEdited();
}

// Starts a drag only when the press hits the ring or the picker. Any other press can only hit the
// mode button and leaves capture untouched.
void HueRingHandler::leftDown(const Point &point, bool *capture) {
    mode_ = hueRingPressMode(wnd_.geometry(), point.x, point.y);
    if (mode_ == 0) {
        const std::int32_t w = sender != nullptr ? sender->rect().w : HueWnd::kRingSize;
        // The button covers the 16 x 16 pixels at the top right: in a part 150 wide, x 134 to 149
        // and y 2 to 17. paint draws it there and partHint tests the same area, so the three
        // places must change together.
        if (point.x >= w - 16 && point.x < w && point.y >= 2 && point.y < 18)
            wnd_.toggleMode();
        return;
    }
    applyAt(point);
    // Saved after applyAt, so cancelling returns to the colour picked by the press and not to the
    // one before it.
    savedHls_ = wnd_.windows().colorSlots().hls;
    savedHsv_ = wnd_.windows().colorSlots().hsv;
    *capture = true;
}

void HueRingHandler::drag(const Point &point) {
    if (mode_ != 0)
        applyAt(point);
}

// Applies the release point as a last drag step, then clears the mode so that later moves are
// ignored.
void HueRingHandler::buttonUp(const Point &point) {
    if (mode_ != 0)
        applyAt(point);
    mode_ = 0;
}

void HueRingHandler::dragCancelled() {
    if (mode_ == 0)
        return;
    ColorSlots &s = wnd_.windows().colorSlots();
    // Restores from the form that the current mode edits; the pick supplies the matching
    // foreground and the other form.
    const HuePick pick = wnd_.hsvMode() ? huePickFromHsv(savedHsv_) : huePickFromHls(savedHls_);
    s.foreground = pick.foreground;
    s.hsv = pick.hsv;
    s.hls = pick.hls;
    mode_ = 0;
    wnd_.windows().foregroundEdited();
}

void HueRingHandler::compose(const QImage &surface) {
    const HueRingGeometry &g = wnd_.geometry();
    // The top left pixel stands for the whole background. On the first paint base_ is a null
    // image, so its size differs from the surface and the layers are built.
    if (base_.size() != surface.size() || base_.format() != surface.format() ||
        baseBackground_ != surface.pixel(0, 0)) {
        baseBackground_ = surface.pixel(0, 0);
        base_ = surface.copy();
        QPainter p(&base_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setOpacity(33410.0 / 65536);
        p.setBrush(QColor(0xAA, 0xAA, 0xAA));
        p.drawEllipse(QPointF(g.centre.x + 2, g.centre.y + 2), g.outer, g.outer);
        p.end();
        composed_ = base_.copy();
        // A new base has no picture on it yet, so the whole picture is marked for blending
        // whatever was marked before.
        changed_ = QRect(0, 0, HueWnd::kRingSize, HueWnd::kRingSize);
    }
    // The picture sits 2 pixels right and down in the part. A full area of 0 to 149 moves to 2 to
    // 151, and a surface 150 wide clips it to 2 to 149.
    const QRect target = changed_.translated(2, 2) & composed_.rect();
    // Cleared before the early return, since this call has taken over the area; paints that only
    // move a marker end there.
    changed_ = QRect();
    if (target.isEmpty())
        return;
    // The plain background goes back first. Blending over the old picture would let its
    // translucent pixels build up with each repaint. The offsets count 4 bytes a pixel, so the
    // surface must be a 32-bit image.
    for (int y = target.top(); y <= target.bottom(); ++y)
        std::memcpy(composed_.scanLine(y) + target.left() * 4,
                    base_.constScanLine(y) + target.left() * 4, std::size_t(target.width()) * 4);
    QPainter p(&composed_);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(target.topLeft(), wnd_.displayPicture(), target.translated(-2, -2));
}

void HueRingHandler::paint(DibDC32 &image) {
    const HueRingGeometry &g = wnd_.geometry();
    const ColorSlots &s = wnd_.windows().colorSlots();
    QImage &surface = image.surface();
    // The background, the grey disc and the picture change only with the hue or the mode:
    // they come composed, and the markers go over them.
    compose(surface);
    // compose has just given composed_ the size and format of the surface, which is what lets
    // whole rows be copied.
    const std::size_t row = std::size_t(surface.width()) * 4;
    for (int y = 0; y < surface.height(); ++y)
        std::memcpy(surface.scanLine(y), composed_.constScanLine(y), row);
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(g.centre.x + 2, g.centre.y + 2);
    // The hue is in degrees with 16 fraction bits: 90 * 65536 becomes pi / 2, and as y grows
    // downward the marker then lies below the centre.
    const double angle = wnd_.renderedHue() / 65536.0 * 3.14159265358979323846 / 180;
    // 45 percent of the way from the inner to the outer edge of the ring.
    const double radius = g.inner() + 0.45 * (g.outer - g.inner());
    drawMarker(p, centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)),
               QColor(0x11, 0x11, 0x11), Qt::white);
    p.drawImage(surface.width() - 16, 2, HueWnd::modeButtonPicture(wnd_.hsvMode()));
    // Scales 0 to 255 with 16 fraction bits down to 0 to 1. A value of 51 << 16 gives 0.2, so the
    // rim turns white; above 0.5 it turns dark to stand out from a bright colour.
    const double level = (wnd_.hsvMode() ? s.hsv.value : s.hls.lightness) / 65536.0 / 255;
    const QColor rim = 1 - level >= 0.5 ? Qt::white : QColor(0x11, 0x11, 0x11);
    const PointF m = wnd_.hsvMode() ? hueMarkerOfSquare(g, s.hsv) : hueMarkerOfTriangle(g, s.hls);
    drawMarker(p, QPointF(m.x, m.y), rim, qcolour(s.foreground));
}

// --- window -----------------------------------------------------------------------------------

HueWnd::HueWnd(ColorWindows &windows) : DockUICtrlWnd("色相"), windows_(windows), chips_(windows) {
    hsvMode_ = windows_.settings().palHueHSV;
    ringParams_.handler = &ring_;
    ringParams_.background = kButtonFaceColor;
    chipsParams_.handler = &chips_;
    chipsParams_.background = kButtonFaceColor;
    // A small fixed-pitch face for the numbers.
    valueFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    valueFont_.setPixelSize(9);
    labelParams_.font.font = &valueFont_;
    descs_.assign(std::begin(kParts), std::end(kParts));
    descs_[kRingPart].params = &ringParams_;
    descs_[kChipsPart].params = &chipsParams_;
    for (std::size_t i = 2; i < descs_.size(); ++i)
        descs_[i].params = &labelParams_;
    windows_.setHue(this);
}

HueWnd::~HueWnd() {
    // Leaves only if this window is still the registered one, so that a window registered later
    // keeps its place.
    if (windows_.hue() == this)
        windows_.setHue(nullptr);
}

const QImage &HueWnd::modeButtonPicture(bool hsvMode) {
    // Both pictures are made on the first call and kept, so the returned reference stays valid
    // while the program runs.
    static const QImage buttons[2] = {modeButton(false), modeButton(true)};
    return buttons[hsvMode ? 1 : 0];
}

std::span<const UIPartDesc> HueWnd::partTable() {
    return kParts;
}

bool HueWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    if (!create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    useTableTitle(*this, defaults);
    // display_ is still null here, so this first refresh builds the picture whatever the hue is.
    refreshColor();
    return true;
}

void HueWnd::rebuildPicture() {
    // Made once and shared; each window copies it into source_, because the picker is painted into
    // that copy.
    static const std::vector<std::uint32_t> ringPicture = makeHueRingPicture();
    constexpr int n = HueRingGeometry::kSource;
    // The ring never changes: a new hue repaints the picker's pixels and halves only the area
    // they fall in; a new mode brings the ring back under the old picker first.
    QRect area(0, 0, kRingSize, kRingSize);
    const std::int32_t mode = hsvMode_ ? 1 : 0;
    if (sourceMode_ != mode || display_.isNull()) {
        source_ = ringPicture;
        sourceMode_ = mode;
        if (display_.isNull())
            display_ = QImage(kRingSize, kRingSize, QImage::Format_ARGB32);
    } else {
        const HuePickerArea a = huePickerArea(hsvMode_);
        // The area is in source pixels with exclusive ends, while QRect takes inclusive corners.
        // For example, x0 = 101 and x1 = 200 give display columns 50 to 99.
        area = QRect(QPoint(a.x0 / 2, a.y0 / 2), QPoint((a.x1 - 1) / 2, (a.y1 - 1) / 2));
    }
    paintHuePicker(source_, hsvMode_, renderedHue_);
    ++pickerPaints_;
    // Exactly half the source: each display pixel is the mean of its 2 x 2 source pixels.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *out = reinterpret_cast<std::uint32_t *>(display_.scanLine(y));
        const std::uint32_t *a = source_.data() + std::size_t(2 * y) * n;
        const std::uint32_t *b = a + n;
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            std::uint32_t v = 0;
            // Each 8-bit channel is averaged alone, with 2 added for rounding: 10, 10, 11, 11 sum
            // to 42 and give 44 / 4 = 11. Four times 255 gives 1022 / 4 = 255, so no channel
            // spills into the next.
            for (int c = 0; c < 32; c += 8)
                v |= (((p[0] >> c & 0xFF) + (p[1] >> c & 0xFF) + (p[2] >> c & 0xFF) +
                       (p[3] >> c & 0xFF) + 2) /
                      4)
                     << c;
            out[x] = v;
        }
    }
    geometry_ = HueRingGeometry::forSize(kRingSize, kRingSize);
    // The handler collects areas until its next paint, so several rebuilds before one paint lose
    // nothing.
    ring_.pictureChanged(area);
}

bool HueWnd::refreshColor() {
    if (windows_.colorSlots().hls.hue != renderedHue_ || display_.isNull()) {
        renderedHue_ = windows_.colorSlots().hls.hue;
        rebuildPicture();
    }
    // Room for the ring, the chips and the nine value labels; only the first count entries are
    // passed on.
    std::array<int, 11> ids{kRingPart, kChipsPart};
    const std::size_t count = 2 + updateValues(std::span<int>(ids).subspan(2));
    parts.invalidateParts(std::span<const int>(ids.data(), count));
    return true;
}

void HueWnd::toggleMode() {
    hsvMode_ = !hsvMode_;
    windows_.settings().palHueHSV = hsvMode_;
    // One degree off the slots' hue makes refreshColor see a difference and rebuild the picture
    // for the new mode; it then stores the true hue again. hsvMode_ must already be switched by
    // then.
    renderedHue_ += 65536;
    refreshColor();
}

std::size_t HueWnd::updateValues(std::span<int> changed) {
    const ColorSlots &s = windows_.colorSlots();
    // Shifting by 16 drops the fraction, so a hue of 359.9 degrees shows as 359. The order must
    // match ids below.
    const std::int32_t values[9] = {static_cast<std::int32_t>(s.foreground >> 16 & 0xFF),
                                    static_cast<std::int32_t>(s.foreground >> 8 & 0xFF),
                                    static_cast<std::int32_t>(s.foreground & 0xFF),
                                    s.hsv.hue >> 16,
                                    s.hsv.saturation >> 16,
                                    s.hsv.value >> 16,
                                    s.hls.hue >> 16,
                                    s.hls.lightness >> 16,
                                    s.hls.saturation >> 16};
    const int ids[9] = {5, 6, 7, 11, 12, 13, 17, 18, 19};
    std::size_t count = 0;
    for (int i = 0; i < 9; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%3d", values[i]);
        auto *label = dynamic_cast<UILabelPart *>(parts.part(ids[i]));
        // An equal text is skipped, so a label whose number stayed the same is not repainted.
        if (label == nullptr || label->text() == text)
            continue;
        label->setText(text);
        // A full span stops only the recording of ids; the label has its new text already.
        if (count < changed.size())
            changed[count++] = ids[i];
    }
    return count;
}

bool HueWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                      std::uint32_t *hintId) {
    const UIPart *part = parts.part(partIndex);
    const Point at = part != nullptr && point != nullptr
                         ? Point{point->x - part->rect().x, point->y - part->rect().y}
                         : Point{};
    if (partIndex == kRingPart && part != nullptr) {
        const bool onButton =
            at.x >= part->rect().w - 16 && at.x < part->rect().w && at.y >= 2 && at.y < 18;
        *hintId = ((onButton ? 1u : 0u) | (hsvMode_ ? 2u : 0u)) << 16 | kRingPart;
        if (!hintChanged(*this, *hintId))
            return false;
        *text = QString::fromUtf8(onButton ? "HLS / HSV 表示切り替えボタン"
                                  : hsvMode_ ? "HSV 色相環 ： クリックして色を選択します"
                                             : "HLS 色相環 ： クリックして色を選択します");
        return true;
    }
    if (partIndex == kChipsPart && part != nullptr) {
        *hintId = chips_.hintId(at, kChipsPart);
        if (!hintChanged(*this, *hintId))
            return false;
        *text = QString::fromUtf8(chips_.hint(at));
        return true;
    }
    // The remaining parts use the id passed in by the caller. The letter labels match no range
    // below and get an empty text.
    if (!hintChanged(*this, *hintId))
        return false;
    const char *s = "";
    if (partIndex >= 5 && partIndex <= 7)
        s = "色(前景色)のRGB成分表示です";
    else if (partIndex >= 11 && partIndex <= 13)
        s = "色(前景色)のHSV成分表示です";
    else if (partIndex >= 17 && partIndex <= 19)
        s = "色(前景色)のHLS色成分表示です";
    *text = QString::fromUtf8(s);
    return true;
}

} // namespace morvane
