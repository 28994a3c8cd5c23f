/*
 * Edits the foreground colour through three rows of label, slider and number field, as red, green
 * and blue or as hue, saturation and value. The slider and number handlers turn the sending part's
 * id into a row and go through the window's virtual component, rangeMax, apply and rampColor. The
 * colour itself lives in the slots shared through ColorWindows, so both windows edit the same
 * value. An apply stores the new colour and then calls foregroundEdited, which comes back to
 * refreshColor in the registered windows.
 */
#include "gui/toolwnd/colorSliderWnd.h"

#include "core/app/hueRing.h"
#include "gui/toolwnd/brushFieldRows.h"

#include <algorithm>
#include <array>

namespace morvane {

namespace {

using namespace uiflag;

// The ids run in threes, so id / 3 is the row and id % 3 tells label, slider or field; the
// handlers, refreshColor and partHint rely on this order. Texts and params are null here and are
// filled in each window's own copy.
const UIPartDesc kParts[] = {
    {0, kUILabel, 10, 10, 12, 14, 0, 0, 0, 0, 0x24, 0, nullptr, nullptr},
    {1, kUISlider, 24, 10, 100, 15, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {2, kUINumEdit, 130, 9, 25, 16, 0, 0, 0, 0, 0x10000, 0, nullptr, nullptr},
    {3, kUILabel, 10, 30, 12, 14, 0, 0, 0, 0, 0x24, 0, nullptr, nullptr},
    {4, kUISlider, 24, 30, 100, 15, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {5, kUINumEdit, 130, 29, 25, 16, 0, 0, 0, 0, 0x10000, 0, nullptr, nullptr},
    {6, kUILabel, 10, 50, 12, 14, 0, 0, 0, 0, 0x24, 0, nullptr, nullptr},
    {7, kUISlider, 24, 50, 100, 15, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {8, kUINumEdit, 130, 49, 25, 16, 0, 0, 0, 0, 0x10000, 0, nullptr, nullptr},
    {9, kUICanvas, 16, 70, 42, 32, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

// Channel by channel from a to b (fourth byte too), truncating toward zero.
std::uint32_t linearRamp(std::uint32_t a, std::uint32_t b, std::int32_t i, std::int32_t w) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::int32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        // Column w - 1 lands exactly on b, and a width of 1 would divide by zero, hence the guard.
        // From 0xFF to 0x50 with w = 101, column 50 gives 255 + 50 * -175 / 100 = 255 - 87 = 168.
        const std::int32_t c = w > 1 ? ca + i * (cb - ca) / (w - 1) : ca;
        out |= static_cast<std::uint32_t>(c & 0xFF) << shift;
    }
    return out;
}

} // namespace

// --- handlers ---------------------------------------------------------------------------------

std::int32_t ColorSliderHandler::row() const {
    // One handler serves all three sliders, so the row comes from the sender: slider 4 gives row
    // 1. Without a sender it falls back to row 0.
    return sender != nullptr ? sender->desc().id / 3 : 0;
}

bool ColorSliderHandler::getRange(UISliderThumb *thumb) {
    thumb->min = 0;
    // Asked of the window per row, because hue runs to 360 while the other components end at 255.
    thumb->max = wnd_.rangeMax(row());
    return true;
}

void ColorSliderHandler::dragStarted(std::int32_t) {
    dragging_ = true;
    // -1 lies below the range's minimum of 0, so the first value of a drag counts as new.
    last_ = -1;
}

void ColorSliderHandler::dragEnded(const std::int32_t *value) {
    dragging_ = false;
    // A click without a move applies the value under the pointer once, here.
    if (value != nullptr && *value != last_)
        wnd_.apply(row(), *value, false);
    last_ = -1;
}

bool ColorSliderHandler::getValue(std::int32_t *value) {
    *value = wnd_.component(row());
    return true;
}

// During a drag a repeated value is refused, so pointer moves within one step do not run the whole
// change sequence again. Outside a drag the value is applied without that check.
bool ColorSliderHandler::setValue(std::int32_t value) {
    if (dragging_) {
        if (value == last_)
            return false;
        last_ = value;
    }
    wnd_.apply(row(), value, false);
    return true;
}

bool ColorSliderHandler::stepValue(std::int32_t value) {
    // Clamping comes before the comparison, so a step past the end changes nothing: at 255, a step
    // to 256 becomes 255 and returns false.
    value = std::clamp(value, 0, wnd_.rangeMax(row()));
    if (value == wnd_.component(row()))
        return false;
    wnd_.apply(row(), value, false);
    return true;
}

void ColorSliderHandler::paintTrack(DibDC32 &buffer, const Box &box) {
    QImage &img = buffer.surface();
    // The track is clipped to the surface, since the loops below write straight into its scan
    // lines as 32-bit pixels.
    const std::int32_t x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
    const std::int32_t x1 = std::min(box.x + box.w, img.width());
    const std::int32_t y1 = std::min(box.y + box.h, img.height());
    if (x1 <= x0 || y1 <= y0)
        return;
    const Box b{x0, y0, x1 - x0, y1 - y0};
    const std::int32_t r = row();
    auto *first = reinterpret_cast<std::uint32_t *>(img.scanLine(b.y)) + b.x;
    // Columns count from the unclipped left edge, so a cut-off track keeps its colours in place:
    // with box.x = -5 the first visible pixel is column 5. The top byte is forced to opaque
    // because a ramp colour may leave it 0.
    for (std::int32_t i = 0; i < b.w; ++i)
        first[i] = 0xFF000000u | wnd_.rampColor(r, i + b.x - box.x, box.w);
    // The ramp varies only across the width, so the first line is computed once and copied down.
    for (std::int32_t y = b.y + 1; y < b.y + b.h; ++y)
        std::copy_n(first, b.w, reinterpret_cast<std::uint32_t *>(img.scanLine(y)) + b.x);
}

bool ColorNumberHandler::getNumber(std::int32_t *value, std::int32_t *min, std::int32_t *max,
                                   std::int32_t *decimals) {
    const std::int32_t row = sender != nullptr ? sender->desc().id / 3 : 0;
    *value = wnd_.component(row);
    *min = 0;
    *max = wnd_.rangeMax(row);
    *decimals = 0;
    return true;
}

void ColorNumberHandler::valueChanged(std::int32_t value) {
    // The part id is passed on instead of the row, because the window has to know which field to
    // leave alone while it refreshes.
    if (sender != nullptr)
        wnd_.typed(sender->desc().id, value);
}

// --- the window -------------------------------------------------------------------------------

ColorSliderWnd::ColorSliderWnd(ColorWindows &windows, const char *name, std::int32_t baseId,
                               std::array<const char *, 3> letters,
                               std::array<const char *, 3> hints)
    : DockUICtrlWnd(name), windows_(windows), baseId_(baseId), letters_(letters), hints_(hints),
      chips_(windows) {
    sliderParams_.handler = &sliders_;
    sliderParams_.orientation = 1;
    sliderParams_.defaultMin = 0;
    sliderParams_.defaultMax = 255;
    sliderParams_.defaultValue = 255;
    numberParams_.handler = &numbers_;
    numberParams_.baseId = baseId_;
    numberParams_.max = 255;
    chipsParams_.handler = &chips_;
    chipsParams_.background = kButtonFaceColor;
    // Each window fills its own copy of the shared table. The entries point at the params members,
    // which in turn point at the handler members, so all of them live as long as the window.
    descs_.assign(std::begin(kParts), std::end(kParts));
    for (std::size_t row = 0; row < 3; ++row) {
        descs_[3 * row].text = letters_[row];
        descs_[3 * row + 1].params = &sliderParams_;
        descs_[3 * row + 2].params = &numberParams_;
    }
    descs_[kChipsPart].params = &chipsParams_;
}

ColorSliderWnd::~ColorSliderWnd() = default;

std::span<const UIPartDesc> ColorSliderWnd::partTable() {
    return kParts;
}

bool ColorSliderWnd::createWindow(ToolWndFrame *frame, QWidget *owner,
                                  const DockWndDefault &defaults) {
    if (!create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    useTableTitle(*this, defaults);
    // Comes after create, as the refresh works on the parts made there.
    refreshColor();
    return true;
}

bool ColorSliderWnd::refreshColor() {
    // Seven places are enough: three sliders, three fields and the chips.
    std::array<int, 7> ids{};
    std::size_t count = 0;
    for (int id = 0; id < static_cast<int>(descs_.size()); ++id) {
        // Skips the labels, whose ids divide by 3; the chips' id 9 does too and needs the
        // exception. When nothing is being typed editingPart_ is -1 and matches no id.
        if ((id % 3 == 0 && id != kChipsPart) || id == editingPart_)
            continue;
        UIPart *part = parts.part(id);
        if (part == nullptr)
            continue;
        // The fields take their texts; the sliders and chips read the colour as they draw.
        if (part->kind() == kUINumEdit)
            part->update();
        ids[count++] = id;
    }
    parts.invalidateParts(std::span<const int>(ids.data(), count));
    return true;
}

void ColorSliderWnd::typed(std::int32_t partId, std::int32_t value) {
    struct Editing {
        std::int32_t &part;
        ~Editing() { part = -1; }
    } editing{editingPart_};
    // Must be set before apply, which leads back into refreshColor while the user is still typing;
    // otherwise the field's text would be rewritten under the caret. The local object's destructor
    // resets it to -1 on leaving.
    editingPart_ = partId;
    apply(partId / 3, value, true);
}

bool ColorSliderWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                              std::uint32_t *hintId) {
    if (partIndex == kChipsPart) {
        const UIPart *part = parts.part(kChipsPart);
        if (part == nullptr || point == nullptr)
            return false;
        // The chips work in coordinates of their own, so the part's corner is taken off. They also
        // build their own hint id, because the hint depends on the zone under the pointer.
        const Point at{point->x - part->rect().x, point->y - part->rect().y};
        *hintId = chips_.hintId(at, kChipsPart);
        if (!hintChanged(*this, *hintId))
            return false;
        *text = QString::fromUtf8(chips_.hint(at));
        return true;
    }
    if (!hintChanged(*this, *hintId))
        return false;
    *text = partIndex >= 0 && partIndex < 9 ? QString::fromUtf8(hints_[partIndex / 3]) : QString();
    return true;
}

// --- RGB --------------------------------------------------------------------------------------

RgbWnd::RgbWnd(ColorWindows &windows)
    : ColorSliderWnd(windows, "RGB", 2060, {"R", "G", "B"},
                     {"RGBカラー R ： 赤(Red)成分を設定します",
                      "RGBカラー G ： 緑(Green)成分を設定します",
                      "RGBカラー B ： 青(Blue)成分を設定します"}) {
    windows_.setRgb(this);
}

RgbWnd::~RgbWnd() {
    // Unregisters only itself: if another window has taken the place since, that one stays
    // registered.
    if (windows_.rgb() == this)
        windows_.setRgb(nullptr);
}

std::int32_t RgbWnd::component(std::int32_t row) const {
    // Row 0 reads bits 16 to 23, row 1 bits 8 to 15, row 2 bits 0 to 7. For 0xFF8040, row 1 shifts
    // by 8 and gives 0x80 = 128.
    return static_cast<std::int32_t>(windows_.colorSlots().foreground >> (16 - 8 * row) & 0xFF);
}

void RgbWnd::apply(std::int32_t row, std::int32_t value, bool typed) {
    ColorSlots &s = windows_.colorSlots();
    const int shift = 16 - 8 * row;
    const std::uint32_t colour = (s.foreground & ~(0xFFu << shift)) |
                                 static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
    // A typed value that leaves the colour as it was changes nothing and tells no one.
    if (typed && (colour & 0xFFFFFF) == (s.foreground & 0xFFFFFF))
        return;
    s.foreground = colour;
    // The HSV window reads the slots' hsv when it refreshes, so this has to happen before
    // foregroundEdited.
    s.recomputeColorSpaces();
    windows_.foregroundEdited();
}

std::uint32_t RgbWnd::rampColor(std::int32_t row, std::int32_t i, std::int32_t w) const {
    // The other two channels stay as they are in the foreground, so an edit of one row changes the
    // tracks of the others too.
    const int shift = 16 - 8 * row;
    const std::uint32_t level = w > 1 ? static_cast<std::uint32_t>(255 * i / (w - 1)) : 0;
    return (windows_.colorSlots().foreground & ~(0xFFu << shift)) | (level & 0xFF) << shift;
}

// --- HSV --------------------------------------------------------------------------------------

HsvWnd::HsvWnd(ColorWindows &windows)
    : ColorSliderWnd(windows, "HSV", 2065, {"H", "S", "V"},
                     {"HSVカラー H ： 色相(Hue)成分を設定します",
                      "HSVカラー S ： 彩度(Saturation)成分を設定します",
                      "HSVカラー V ： 明度(Value)成分を設定します"}) {
    windows_.setHsv(this);
}

HsvWnd::~HsvWnd() {
    if (windows_.hsv() == this)
        windows_.setHsv(nullptr);
}

std::int32_t HsvWnd::component(std::int32_t row) const {
    const HsvColor &h = windows_.colorSlots().hsv;
    // The slots hold these components times 65536; the shift drops the fraction.
    return (row == 0 ? h.hue : row == 1 ? h.saturation : h.value) >> 16;
}

void HsvWnd::apply(std::int32_t row, std::int32_t value, bool) {
    ColorSlots &s = windows_.colorSlots();
    // Starting from the stored components keeps the fractions of the two that are not edited.
    HsvColor hsv = s.hsv;
    const std::int32_t v = std::clamp(value, 0, rangeMax(row)) * 65536;
    (row == 0 ? hsv.hue : row == 1 ? hsv.saturation : hsv.value) = v;
    // The entered hue survives, also for greys.
    const HuePick pick = huePickFromHsv(hsv);
    // The pick carries all three forms of the colour, so they are stored together and no recompute
    // follows.
    s.foreground = pick.foreground;
    s.hsv = pick.hsv;
    s.hls = pick.hls;
    windows_.foregroundEdited();
}

std::uint32_t HsvWnd::rampColor(std::int32_t row, std::int32_t i, std::int32_t w) const {
    if (row == 1)
        return linearRamp(0xFFFFFF, 0x50FFFF, i, w);
    if (row == 2)
        return linearRamp(0x333333, 0xFFFFFF, i, w);
    Rgb8 rgb;
    // Divides by w, not w - 1, so the last column stays short of 360, which is the same red as 0:
    // with w = 100, column 99 gives 356. Saturation and value are full here whatever the current
    // colour is.
    const std::int32_t degrees = w > 0 ? 360 * i / w : 0;
    hsvToRgb({degrees * 65536, 255 * 65536, 255 * 65536}, rgb);
    return pixelOf(rgb);
}

} // namespace morvane
