/*
 * Shows the cursor position, the extent of a drag and the colour components with a chip, and
 * offers a menu of display options. Each group has a set method that formats its labels and raises
 * a flag, and a clear method that returns at once while the flag is down, so repeated clearing
 * touches no label. The options live in the shared settings: the menu reads its check marks from
 * them and applyOption writes them. Choosing an option does not rewrite the labels; setColor is
 * told by its caller whether to use hexadecimal.
 */
#include "gui/toolwnd/infoWnd.h"

#include "gui/settings/appProfile.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/uiframe/uiLabelPart.h"
#include "gui/view/zarelView.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <cstdio>

namespace morvane {

namespace {

constexpr std::uint32_t kLeft = 0x24;
constexpr std::uint32_t kRight = 0x26;

// The set and clear methods address labels by these numbers, and the constructor indexes its copy
// of the table with kChipPart and kOptionsPart, so position and id must stay equal.
const UIPartDesc kParts[] = {
    {0, kUILabel, 66, 8, 16, 14, 0, 0, 0, 0, kLeft, 0, "X", nullptr},
    {1, kUILabel, 66, 24, 16, 14, 0, 0, 0, 0, kLeft, 0, "Y", nullptr},
    {2, kUILabel, 74, 8, 39, 14, 0, 0, 0, 0, kRight, 0, nullptr, nullptr},
    {3, kUILabel, 74, 24, 39, 14, 0, 0, 0, 0, kRight, 0, nullptr, nullptr},
    {4, kUILabel, 126, 8, 50, 14, 0, 0, 0, 0, kLeft, 0, "x", nullptr},
    {5, kUILabel, 126, 24, 50, 14, 0, 0, 0, 0, kLeft, 0, "y", nullptr},
    {6, kUILabel, 124, 40, 50, 14, 0, 0, 0, 0, kLeft, 0, "w", nullptr},
    {7, kUILabel, 126, 56, 50, 14, 0, 0, 0, 0, kLeft, 0, "h", nullptr},
    {8, kUILabel, 9, 8, 50, 14, 0, 0, 0, 0, kLeft, 0, "R", nullptr},
    {9, kUILabel, 9, 24, 50, 14, 0, 0, 0, 0, kLeft, 0, "G", nullptr},
    {10, kUILabel, 9, 40, 50, 14, 0, 0, 0, 0, kLeft, 0, "B", nullptr},
    {11, kUILabel, 9, 56, 50, 14, 0, 0, 0, 0, kLeft, 0, "A", nullptr},
    {12, kUICanvas, 64, 46, 25, 20, 0, 0, 0, 0, 0x6, 0, nullptr, nullptr},
    {13, kUIImage, 91, 45, 10, 23, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

template <typename... Args> std::string format(const char *pattern, Args... args) {
    char text[64];
    // Longer results are cut to 63 characters. The arguments must fit the pattern, as snprintf
    // cannot convert them.
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

} // namespace

void InfoChipHandler::paint(DibDC32 &image) {
    image.surface().fill(QColor(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF));
}

const Dib32 *InfoOptionsHandler::getImageAt(std::int32_t, Point *offset) {
    *offset = {0, 0};
    const Dib32 &arrow = wnd_.arrowImage();
    // Without a valid arrow the part gets no picture; createWindow makes the arrow.
    return arrow.isValid() ? &arrow : nullptr;
}

void InfoOptionsHandler::mouseDown(const UIMouse &) {
    wnd_.runOptionsMenu();
}

// Only the chip and the options button get parameters of their own, set in a private copy of the
// constant table; the labels keep the null ones.
InfoWnd::InfoWnd(ColorWindows &windows) : DockUICtrlWnd("情報"), windows_(windows) {
    chipParams_.handler = &chip_;
    chipParams_.background = 0x808080;
    buttonParams_.handler = &options_;
    descs_.assign(std::begin(kParts), std::end(kParts));
    descs_[kChipPart].params = &chipParams_;
    descs_[kOptionsPart].params = &buttonParams_;
    windows_.setInfo(this);
}

InfoWnd::~InfoWnd() {
    // A window registered later must not be dropped when this one is destroyed.
    if (windows_.info() == this)
        windows_.setInfo(nullptr);
}

std::span<const UIPartDesc> InfoWnd::partTable() {
    return kParts;
}

bool InfoWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    // The arrow has the 10 x 23 size of its table entry and is made first, so it is ready when the
    // parts are created. If either step fails, the title is not set.
    if (!makeRightArrowImage(arrow_, Size{10, 23}) ||
        !create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    useTableTitle(*this, defaults);
    clearColor();
    return true;
}

const std::string &InfoWnd::text(int part) const {
    // The method returns a reference, so the empty answer for a missing part or one that is not a
    // label needs a string that outlives the call.
    static const std::string none;
    const auto *label = dynamic_cast<const UILabelPart *>(parts.part(part));
    return label != nullptr ? label->text() : none;
}

void InfoWnd::setText(int part, const std::string &text) {
    setLabelText(*this, part, text);
}

// With the addition 2.25 shows as 2.3, where printf would round the exact half to the even digit
// and show 2.2. It is done in double because a float near 1000 moves in steps of about 0.00006 and
// would swallow it.
void InfoWnd::setCursorPos(float x, float y) {
    // The small addition sends values that lie exactly halfway upward.
    setText(2, format("%5.1f", double(x) + 0.000001));
    setText(3, format("%5.1f", double(y) + 0.000001));
    cursorShown_ = true;
}

void InfoWnd::clearCursorPos() {
    if (!cursorShown_)
        return;
    setText(2, {});
    setText(3, {});
    cursorShown_ = false;
}

// Letter and number share one label here, and the width of 5 keeps the digits aligned: 12 shows as
// the letter, a space and 12 padded to five places.
void InfoWnd::setDrag(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    setText(4, format("x %5d", x));
    setText(5, format("y %5d", y));
    setText(6, format("w %5d", w));
    setText(7, format("h %5d", h));
    dragShown_ = true;
}

// Puts back the bare letters of the part table instead of emptying the labels, since the letters
// have no labels of their own as the cursor's do.
void InfoWnd::clearDrag() {
    if (!dragShown_)
        return;
    setText(4, "x");
    setText(5, "y");
    setText(6, "w");
    setText(7, "h");
    dragShown_ = false;
}

// A negative a means there is no alpha, and its label is emptied. Both patterns pad to a fixed
// width: 255 shows as 255 or FF, 10 as 10 or A with leading spaces.
void InfoWnd::setColor(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a, bool hex) {
    setText(8, format(hex ? "R  %2X" : "R  %3d", r));
    setText(9, format(hex ? "G  %2X" : "G  %3d", g));
    setText(10, format(hex ? "B  %2X" : "B  %3d", b));
    setText(11, a < 0 ? std::string() : format(hex ? "A  %2X" : "A  %3d", a));
    // Packs the colour as 0xRRGGBB, so 0x12, 0x34, 0x56 become 0x123456. The masks keep a
    // component out of its neighbours' bits; alpha plays no part in the chip.
    chip_.color = static_cast<std::uint32_t>(r & 0xFF) << 16 |
                  static_cast<std::uint32_t>(g & 0xFF) << 8 | static_cast<std::uint32_t>(b & 0xFF);
    parts.invalidatePart(kChipPart);
    colorShown_ = true;
}

void InfoWnd::clearColor() {
    if (!colorShown_)
        return;
    setText(8, "R");
    setText(9, "G");
    setText(10, "B");
    setText(11, {});
    colorShown_ = false;
    // The button face, in pixel byte order.
    chip_.color = kButtonFaceColor;
    parts.invalidatePart(kChipPart);
}

void InfoWnd::clearAll() {
    clearCursorPos();
    clearDrag();
    clearColor();
}

QMenu *InfoWnd::optionsMenu() {
    // Built on first use and kept; as a child of the window the menu is deleted with it.
    if (menu_ == nullptr) {
        menu_ = new QMenu(this);
        const struct {
            int id;
            const char *text;
        } items[] = {{kShowImageColor, "画像色表示(&V)"},
                     {kShowLayerColor, "レイヤ色表示(&L)"},
                     {0, nullptr},
                     {kHexColor, "色成分を16進数表示(&H)"},
                     {kUpdatePainting, "ペイント中も更新(&P)"}};
        for (const auto &item : items) {
            // An entry without text stands for a separator.
            if (item.text == nullptr) {
                menu_->addSeparator();
                continue;
            }
            QAction *a = menu_->addAction(QString::fromUtf8(item.text));
            a->setData(item.id);
            a->setCheckable(true);
        }
    }
    const AppProfile &p = windows_.settings();
    // The check marks are set again on every call, because a checkable action flips its own mark
    // when clicked and the settings may have changed elsewhere. The image and layer entries show
    // one flag from both sides, so exactly one of them is checked.
    for (QAction *a : menu_->actions()) {
        switch (a->data().toInt()) {
        case kShowImageColor:
            a->setChecked(!p.infoColLayer);
            break;
        case kShowLayerColor:
            a->setChecked(p.infoColLayer);
            break;
        case kHexColor:
            a->setChecked(p.infoColHex);
            break;
        case kUpdatePainting:
            a->setChecked(p.infoUpdtPainting);
            break;
        default:
            break;
        }
    }
    return menu_;
}

// The image and layer commands set their flag, so choosing the checked one again changes nothing;
// the other two flip theirs. True means the command was known, not that a value changed.
bool InfoWnd::applyOption(int command) {
    AppProfile &p = windows_.settings();
    switch (command) {
    case kShowImageColor:
        p.infoColLayer = false;
        return true;
    case kShowLayerColor:
        p.infoColLayer = true;
        return true;
    case kHexColor:
        p.infoColHex = !p.infoColHex;
        return true;
    case kUpdatePainting:
        p.infoUpdtPainting = !p.infoUpdtPainting;
        // The views keep their own copy of the setting; the next stroke reads it.
        CZarelView::settings().infoUpdtPainting = p.infoUpdtPainting;
        return true;
    default:
        return false;
    }
}

bool InfoWnd::runOptionsMenu() {
    const UIPart *button = parts.part(kOptionsPart);
    if (button == nullptr || clientArea() == nullptr)
        return false;
    const Box r = button->rect();
    // The part's rectangle is relative to the client area, and the menu needs a global position:
    // the top right corner of the button.
    QPoint at = clientArea()->mapToGlobal(QPoint(r.x + r.w, r.y));
    QMenu *menu = optionsMenu();
    // Near the right edge of the desktop the menu opens to the left of the button.
    if (const QScreen *screen = QGuiApplication::screenAt(at);
        screen != nullptr && screen->geometry().right() - at.x() <= 180)
        at = clientArea()->mapToGlobal(QPoint(r.x, r.y)) - QPoint(menu->sizeHint().width(), 0);
    // exec waits until the menu closes and returns null when it is dismissed, which leaves the
    // settings as they were.
    const QAction *chosen = menu->exec(at);
    return chosen != nullptr && applyOption(chosen->data().toInt());
}

bool InfoWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                       std::uint32_t *hintId) {
    // While the hint is unchanged the text is left alone and false is returned.
    if (!hintChanged(*this, *hintId))
        return false;
    const char *s = "";
    if (partIndex >= 0 && partIndex <= 3)
        s = "カーソル座標 ： 用紙上のカーソル座標 ： 左上角 (X=0, Y=0)";
    else if (partIndex == 4 || partIndex == 5)
        s = "ドラッグ起点座標 ： ドラッグ操作の起点座標 ： 左上角 (X=0, Y=0)";
    else if (partIndex == 6 || partIndex == 7)
        s = "ドラッグ移動量 ： ドラッグ操作の移動量 ： 右下方向がプラス方向";
    else if (partIndex >= 8 && partIndex <= 11)
        s = "用紙上の色成分 ： 用紙上のカーソル位置にある色のRGB成分";
    else if (partIndex == kChipPart)
        s = windows_.settings().infoColLayer ? "アクティブレイヤの色 を表示" : "用紙上の色 を表示";
    else if (partIndex == kOptionsPart)
        s = "色情報 表示オプション";
    *text = QString::fromUtf8(s);
    return true;
}

} // namespace morvane
