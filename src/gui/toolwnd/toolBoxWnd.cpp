/*
 * Runs the tool box: a two-column grid of rows, each showing one tool of its group, with three
 * material buttons below. A left press goes through pressButton and chooseTool to the mode
 * manager, and selectTool brings row, pictures and status hint into line with the result. The same
 * press starts a hold watch, which opens a strip with the row's tools if the button stays down.
 * Rows, modes and host are held by reference and must outlive the window; the scaled pictures and
 * the state of the hold are its own.
 */
#include "gui/toolwnd/toolBoxWnd.h"

#include "core/app/commandIds.h"
#include "core/materials/materialHolder.h"
#include "gui/base/toolModes.h"
#include "gui/uiframe/popupBtn.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiDraw.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kIconSize = ToolWnd::kButtonSize - 3;
constexpr std::int32_t kBrushPicture = 23;
constexpr std::int32_t kDefaultPicture = 15;
constexpr std::int32_t kPopupMark = 10;
constexpr std::int32_t kLastToolPicture = 60;
constexpr std::int32_t kToneCheckHeight = 30;

// The double click on a zoom, move or rotate button: the view's actual size, fit, 0°.
std::int32_t doubleClickCommand(std::int32_t toolId) {
    // The result 0 stands for no command, which doubleClick tests before it sends anything.
    switch (toolId) {
    case 8:
    case 9:
        return cmd::kZoom100;
    case 10:
        return cmd::kFitToWindow;
    case 11:
        return cmd::kRotateView0;
    default:
        return 0;
    }
}

// A steady clock does not jump when the system time is changed, so a hold is measured correctly
// even then.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A row's strip of tools: one row of 23-pixel buttons.
class SubToolPopup : public PopupBtn {
public:
    SubToolPopup(ToolWnd &wnd, std::int32_t group) : wnd_(wnd), group_(group) {}
    std::int32_t buttonBrightness(int button) override { return button == chosenId ? 255 : 110; }
    const Dib32 *buttonImage(int button, Size *size) override {
        *size = {ToolWnd::kPopupButton, ToolWnd::kPopupButton};
        return icon(button);
    }
    bool buttonClicked(int button, const UIMouse &mouse) override {
        // Only the left button chooses.
        if (!mouse.held(Qt::LeftButton) && mouse.anyHeld())
            return false;
        // The choice changes the brightness of two buttons, so the buffered drawing has to be
        // dropped before the repaint.
        chosenId = button;
        parts.setBufferValid(false);
        update();
        return true;
    }
    // The picture of place n of the row (drawn at 3, 3 inside the button).
    const Dib32 *icon(int n) {
        // One buffer serves the whole strip, so the returned pointer is good only until the next
        // button's picture is asked for.
        const Dib32 *image = wnd_.placeImage(group_, n);
        if (!image)
            return nullptr;
        // The strip's image includes the 3-pixel margin of the button.
        framed_.create(ToolWnd::kPopupButton, ToolWnd::kPopupButton, true);
        framed_.fillAll(0);
        // Both bounds count: a 23-pixel button leaves room for 20 pixels each way, and a smaller
        // image ends the copy sooner. The margin keeps the zeros filled in above.
        for (int y = 0; y + 3 < ToolWnd::kPopupButton && y < image->height; ++y)
            for (int x = 0; x + 3 < ToolWnd::kPopupButton && x < image->width; ++x)
                *framed_.pixel32(x + 3, y + 3) = *image->pixel32(x, y);
        return &framed_;
    }

private:
    ToolWnd &wnd_;
    std::int32_t group_;
    Dib32 framed_;
};

} // namespace

// The delay setting counts tenths of a second and is limited to 0 to 20: 5 gives 500 ms, 25 gives
// 2000 ms. A delay of 0 turns holding off, because pressButton then returns before it starts the
// watch.
ToolWnd::ToolWnd(ModeMngr &modes, ToolGroupList &rows, ToolBoxHost &host, std::int32_t holdDelay)
    : DockUICtrlWnd("ツール"), modes_(modes), rows_(rows), host_(host),
      holdDelayMs_(std::clamp(holdDelay, 0, 20) * 100) {
    clock = steadyMs;
    // The timer ticks repeatedly instead of once at the deadline, so the strip opens on the first
    // tick at or after the delay.
    holdTimer_.setInterval(100);
    connect(&holdTimer_, &QTimer::timeout, this, [this] { onHoldTick(); });
    // The strip is a local object whose choice is read right after run, so run has to last until
    // the strip has closed. The result -1 tells showSubToolPopup that nothing was chosen.
    runPopup = [this](std::int32_t group, Point screen, bool opensLeft) {
        SubToolPopup popup(*this, group);
        popup.columns = rows_.toolCount(group);
        popup.rows = 1;
        popup.buttonWidth = popup.buttonHeight = kPopupButton;
        popup.buttonCount = rows_.toolCount(group);
        popup.startId = popup.chosenId = rows_.currentIndex(group);
        // The strip's flag widens its own area toward the right, where the pressed button
        // lies when the strip opens to the left; opening to the right it widens to the left.
        popup.opensRight = opensLeft;
        popup.placeAt(screen);
        popup.run();
        return popup.hasChanged() ? popup.chosenId : -1;
    };
    makeBrushSlotIcons();
}

ToolWnd::~ToolWnd() = default;

void ToolWnd::adjustCreateStyle(UIWndStyle &style, const DockWndDefault &) {
    style.thickFrame = false;
    style.sysMenu = false;
}

bool ToolWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    buttonParams_.handler = &buttons_;
    buttonParams_.initialOpacity = 255;
    descs_.clear();
    // Part ids equal row numbers, and the parts fill two columns from the top. Row 5 has 5 % 2 = 1
    // and 5 / 2 = 2, so it sits at x = 2 + kButtonSize and y = 2 + 2 * kButtonSize.
    for (std::int32_t g = 0; g < ToolGroupList::kGroupCount; ++g) {
        UIPartDesc d;
        d.id = g;
        d.kind = kUIImage;
        d.x = 2 + kButtonSize * (g % 2);
        d.y = 2 + kButtonSize * (g / 2);
        d.width = d.height = kButtonSize;
        d.params = &buttonParams_;
        descs_.push_back(d);
    }
    constexpr Box kMaterialBoxes[3] = {{5, 233, 42, 30}, {5, 269, 42, 24}, {5, 299, 42, 24}};
    for (std::size_t m = 0; m < 3; ++m) {
        materialParams_[m].handler = &materials_[m];
        materialParams_[m].background = 0xFFFFFF;
        UIPartDesc d;
        // These ids have to follow the order of MaterialButton, because the hint and tooltip code
        // gets the button back by subtracting kToneButton.
        d.id = kToneButton + static_cast<std::int32_t>(m);
        d.kind = kUICanvas;
        d.x = kMaterialBoxes[m].x;
        d.y = kMaterialBoxes[m].y;
        d.width = kMaterialBoxes[m].w;
        d.height = kMaterialBoxes[m].h;
        d.style = 6;
        d.params = &materialParams_[m];
        descs_.push_back(d);
    }
    DockWndDefault record = defaults;
    record.width = kClientSize.w;
    record.height = kClientSize.h;
    if (!UICtrlWnd::create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    parts.setBgColor(kButtonFaceColor);
    createToolTips();
    // Success also depends on the pictures: if number 14 cannot be scaled, create returns false
    // although the parts exist.
    return scaledPicture(14).isValid();
}

// --- rows and tools ---------------------------------------------------------------------------

bool ToolWnd::selectTool(ToolPair tool) {
    // A pair that the rows refuse changes nothing here: no redraw and no hint.
    if (!rows_.selectTool(modes_, tool))
        return false;
    refresh(false);
    // The views are refreshed only when the new tool has the selection or the auto-select option
    // page.
    const std::int32_t page = modes_.modeOptPage();
    if (page == ToolOptPage::kSelection || page == ToolOptPage::kAutoSelect)
        host_.refreshViews(0x200100);
    // The queued second call below looks up the current row when it runs, so after several quick
    // changes it shows the hint of the last tool. With this as its context, Qt drops the call if
    // the window is destroyed first.
    showToolHint(rows_.currentGroup());
    // The views take the new tool after the tool box, and ending the old tool's operation may
    // empty the status line (an area tool clears its prompt): once they have, the new tool's
    // hint is shown again unless it still is.
    QMetaObject::invokeMethod(
        this, [this] { showToolHint(rows_.currentGroup()); }, Qt::QueuedConnection);
    return true;
}

// A result of true means that the place was accepted, not that it changed; the redraw is made only
// for a real change.
bool ToolWnd::setGroupIndex(std::int32_t group, std::int32_t index) {
    const std::int32_t before = rows_.currentIndex(group);
    if (!rows_.setGroupIndex(group, index))
        return false;
    if (before != index)
        refresh(false);
    return true;
}

void ToolWnd::chooseTool(const ToolEntry &tool) {
    // The argument has to be the very entry the rows hold, not a copy, since the check below
    // compares addresses. What selectTool receives is the tool the manager ended up with, which
    // need not be the pair requested here.
    const ToolPair pair{tool.toolMode, tool.toolSub};
    modes_.setModeValue(nullptr, pair, true, false);
    // The mode manager tells the box through its host; without one the box follows here.
    if (rows_.currentGroup() < 0 || modes_.currentTool() != pair ||
        rows_.currentTool(modes_, rows_.currentGroup()) != &tool)
        selectTool(modes_.currentTool());
}

void ToolWnd::showToolHint(std::int32_t group) {
    const ToolEntry *tool = rows_.currentTool(modes_, group);
    if (!tool || !frame())
        return;
    // The id acts as a key: while the pane still shows this tool's hint, nothing is composed
    // again. Once the pane has another id, the text is set anew.
    const auto id = static_cast<int>(toolHintId(tool->toolMode, tool->toolSub));
    if (id == frame()->hintPaneId())
        return;
    const std::string text =
        composeToolHint(*tool, modes_, host_.hintSettings(), host_.hintState());
    frame()->setHintPaneText(id, QString::fromStdString(text));
}

void ToolWnd::loadRowChoices(const std::array<std::int32_t, 18> &stored) {
    for (std::int32_t g = 0; g < ToolGroupList::kGroupCount; ++g) {
        // A row showing the brush is passed over, because storeRowChoices writes 0 for it and
        // applying that would throw it back to its first place. A stored place beyond the row,
        // such as 4 in a row of three tools, is ignored and the row stays where it is.
        const ToolEntry *tool = rows_.currentTool(modes_, g);
        if (tool && tool->toolMode == Mode::kBrush && tool->toolSub == 0)
            continue;
        const std::int32_t index = stored[static_cast<std::size_t>(g)];
        if (index >= 0 && index < rows_.toolCount(g))
            rows_.setGroupIndex(g, index);
    }
}

void ToolWnd::storeRowChoices(std::array<std::int32_t, 18> &stored) const {
    for (std::int32_t g = 0; g < ToolGroupList::kGroupCount; ++g) {
        const ToolEntry *tool = rows_.currentTool(modes_, g);
        // For the brush the 0 is a filler, since its place follows the brush slot and is not
        // restored from here.
        const bool brush = tool && tool->toolMode == Mode::kBrush && tool->toolSub == 0;
        stored[static_cast<std::size_t>(g)] = brush ? 0 : rows_.currentIndex(g);
    }
}

bool ToolWnd::restorePlacement() {
    // The base class goes first and alone decides the result; the row choices are loaded even when
    // it returns false.
    const bool placed = DockUICtrlWnd::restorePlacement();
    if (auto *stored = host_.storedRowChoices())
        loadRowChoices(*stored);
    return placed;
}

int ToolWnd::savePlacement() {
    const int saved = DockUICtrlWnd::savePlacement();
    if (auto *stored = host_.storedRowChoices())
        storeRowChoices(*stored);
    return saved;
}

// --- pictures ---------------------------------------------------------------------------------

const Dib32 &ToolWnd::scaledPicture(std::int32_t k) {
    // Each picture is scaled once and kept under its number. The entry is made before the checks,
    // so a picture that cannot be produced stays in the cache as an invalid one and is not tried
    // again.
    auto it = scaled_.find(k);
    if (it != scaled_.end())
        return it->second;
    Dib32 &out = scaled_[k];
    const UiBitmapEntry &e = UiBitmaps::entry(k);
    if (!e.image.isValid() || !out.create(kIconSize, kIconSize, true))
        return out;
    // This image only wraps the bitmap's memory without copying it, and it expects rows of width *
    // 4 bytes with no padding between them.
    const QImage source(reinterpret_cast<const uchar *>(e.image.pixel32(0, 0)), e.image.width,
                        e.image.height, static_cast<qsizetype>(e.image.width) * 4,
                        QImage::Format_ARGB32);
    // Smooth scaling in Qt may return premultiplied pixels, hence the conversion back to plain
    // ARGB before the rows are copied.
    const QImage small =
        source.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kIconSize; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t *>(small.constScanLine(y)), kIconSize,
                    out.pixel32(0, y));
    return out;
}

void ToolWnd::makeBrushSlotIcons() {
    // Slots 0 to 4 get the digits 1 to 5. A picture that cannot be made stays invalid, and
    // iconOfTool then uses the plain brush picture for that slot.
    for (int n = 0; n < 5; ++n) {
        Dib32 &icon = slotIcons_[static_cast<std::size_t>(n)];
        const Dib32 &picture = scaledPicture(kBrushPicture);
        if (!picture.isValid() || !icon.create(kIconSize, kIconSize, true))
            continue;
        QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
        for (int y = 0; y < kIconSize; ++y)
            std::copy_n(picture.pixel32(0, y), kIconSize,
                        reinterpret_cast<std::uint32_t *>(image.scanLine(y)));
        {
            // The painter has a block of its own so that it has finished before the pixels are
            // read back below.
            QPainter p(&image);
            p.setFont(uiFontSmall());
            p.setPen(Qt::black);
            p.drawText(QRect(5, 5, kIconSize - 5, kIconSize - 5), Qt::AlignLeft | Qt::AlignTop,
                       QString::number(n + 1));
        }
        // The digit shows only where the picture is opaque.
        for (int y = 0; y < kIconSize; ++y) {
            const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
            for (int x = 0; x < kIconSize; ++x)
                *icon.pixel32(x, y) = (row[x] & 0xFFFFFF) | (*picture.pixel32(x, y) & 0xFF000000);
        }
    }
}

const Dib32 &ToolWnd::iconOfTool(const ToolEntry *tool, std::int32_t slot) {
    // The choice runs from the special to the general: the brush picture with a slot of 0 to 4
    // gives the numbered one, any other usable number up to 60 gives its own picture, and the rest
    // falls back to picture 15. That one can be invalid as well, so callers still have to test the
    // result.
    const std::int32_t k = tool ? tool->toolImage : kDefaultPicture;
    if (k == kBrushPicture && slot >= 0 && slot < 5 &&
        slotIcons_[static_cast<std::size_t>(slot)].isValid())
        return slotIcons_[static_cast<std::size_t>(slot)];
    if (k > kLastToolPicture)
        return scaledPicture(kDefaultPicture);
    const Dib32 &picture = scaledPicture(k);
    return picture.isValid() ? picture : scaledPicture(kDefaultPicture);
}

const Dib32 *ToolWnd::buttonImage(std::int32_t group) {
    const std::int32_t count = rows_.toolCount(group);
    if (count == 0)
        return nullptr;
    // The brush row shows the slot the host reports, and its own place only when the host reports
    // a negative one. Other rows pass -1 and so never get a digit.
    std::int32_t slot = -1;
    if (group == ToolGroupList::kBrushGroup)
        slot = host_.brushSlot() >= 0 ? host_.brushSlot() : rows_.currentIndex(group);
    const Dib32 &icon = iconOfTool(rows_.currentTool(modes_, group), slot);
    if (count < 2 || !icon.isValid())
        return icon.isValid() ? &icon : nullptr;
    // The mark is drawn on a copy because the icon is a cached picture used elsewhere too. The
    // copy is shared by all buttons, so the returned pointer holds only until the next call. If
    // the copy fails, the icon is shown without its mark.
    if (!scratch_.create(icon.width, icon.height, true))
        return &icon;
    for (int y = 0; y < icon.height; ++y)
        std::copy_n(icon.pixel32(0, y), icon.width, scratch_.pixel32(0, y));
    UiBitmaps::draw(scratch_, {11, 2}, kPopupMark);
    return &scratch_;
}

const Dib32 *ToolWnd::placeImage(std::int32_t group, std::int32_t place) {
    // The row is moved to the wanted place just long enough to look up the tool there and is then
    // put back. This goes to rows_ directly, because the window's own setGroupIndex would ask for
    // a redraw each time.
    const std::int32_t keep = rows_.currentIndex(group);
    if (!rows_.setGroupIndex(group, place))
        return nullptr;
    const ToolEntry *tool = rows_.currentTool(modes_, group);
    rows_.setGroupIndex(group, keep);
    const Dib32 &icon = iconOfTool(tool, group == ToolGroupList::kBrushGroup ? place : -1);
    return icon.isValid() ? &icon : nullptr;
}

// --- tool buttons -----------------------------------------------------------------------------

std::int32_t ToolWnd::ToolButtons::getOpacity(std::int32_t id) {
    return id == wnd_.rows_.currentGroup() ? 255 : 110;
}

const Dib32 *ToolWnd::ToolButtons::getImage(std::int32_t id, Box *box, Point *origin) {
    const Dib32 *image = wnd_.buttonImage(id);
    if (!image)
        return nullptr;
    *box = {0, 0, std::min(image->width, kIconSize), std::min(image->height, kIconSize)};
    // The shift by 3 and the limit of kIconSize, which is kButtonSize - 3, together end the
    // picture exactly at the button's edge.
    origin->x += 3;
    origin->y += 3;
    return image;
}

void ToolWnd::ToolButtons::mouseDown(const UIMouse &mouse) {
    wnd_.pressButton(sender->desc().id, mouse);
}

void ToolWnd::ToolButtons::mouseUp(const UIMouse &mouse) {
    // Releasing another button while the left one is still down ends the hold as well.
    if (mouse.button == Qt::LeftButton || mouse.held(Qt::LeftButton))
        wnd_.stopWatch();
}

void ToolWnd::ToolButtons::doubleClick(const UIMouse &mouse) {
    if (!mouse.held(Qt::LeftButton))
        return;
    const std::int32_t group = sender->desc().id;
    const ToolEntry *tool = wnd_.rows_.currentTool(wnd_.modes_, group);
    if (!tool)
        return;
    // The commands are tied to tool ids, but a row yields just an entry, so the id is found by
    // comparing addresses. A tool without a command ends the search without sending one.
    for (std::int32_t id = 0; id < kToolIdCount; ++id)
        if (wnd_.modes_.toolEntryById(id) == tool) {
            if (const std::int32_t command = doubleClickCommand(id))
                wnd_.host_.sendViewCommand(command);
            return;
        }
}

void ToolWnd::pressButton(std::int32_t group, const UIMouse &mouse) {
    if (mouse.held(Qt::LeftButton)) {
        // Pressing the tool already in use is not a new choice, yet the hold watch below still
        // starts, so its strip can be opened too.
        const ToolEntry *tool = rows_.currentTool(modes_, group);
        if (tool && !(group == rows_.currentGroup() &&
                      ToolPair{tool->toolMode, tool->toolSub} == modes_.currentTool()))
            chooseTool(*tool);
        if (holdDelayMs_ == 0)
            return;
        // onHoldTick ignores a time of 0, so a timer still running from before does nothing until
        // the new press is recorded.
        pressTime_ = 0;
        if (!holdTimer_.isActive())
            holdTimer_.start();
        pressedGroup_ = group;
        pressTime_ = clock();
        // The filter sits on the top-level window, which can change when the box gets another
        // parent. It is therefore moved from the old window to the new one, and repeated presses
        // do not install it again.
        if (watchedWindow_ != window()) {
            if (watchedWindow_)
                watchedWindow_->removeEventFilter(this);
            watchedWindow_ = window();
            watchedWindow_->installEventFilter(this);
        }
        return;
    }
    if (mouse.held(Qt::RightButton))
        showSubToolPopup(group);
}

void ToolWnd::stopWatch() {
    // Calling this with no watch running has no effect, which its callers rely on: a release,
    // hiding, a blocked window and the timer can each end the same hold.
    holdTimer_.stop();
    pressedGroup_ = -1;
    pressTime_ = 0;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = nullptr;
}

void ToolWnd::hideEvent(QHideEvent *event) {
    // A box hidden during a press may never get the release, and no strip should open from a
    // button that is gone.
    stopWatch();
    DockUICtrlWnd::hideEvent(event);
}

bool ToolWnd::eventFilter(QObject *watched, QEvent *event) {
    // Qt sends WindowBlocked when a modal dialog takes over. The release may then never arrive
    // here, so the hold has to end now.
    if (watched == watchedWindow_ && event->type() == QEvent::WindowBlocked)
        stopWatch();
    return DockUICtrlWnd::eventFilter(watched, event);
}

void ToolWnd::onHoldTick() {
    // With a delay of 500 ms the earlier ticks return here. The row is copied because stopWatch
    // sets pressedGroup_ to -1, and the watch ends before the strip opens, since further ticks
    // could otherwise open a second one while the first waits for a choice.
    if (pressTime_ == 0 || pressedGroup_ < 0 || clock() - pressTime_ < holdDelayMs_)
        return;
    const std::int32_t group = pressedGroup_;
    stopWatch();
    showSubToolPopup(group);
}

bool ToolWnd::filterClientMouse(const UIMouse &mouse) {
    // A release anywhere ends the watch, also outside the button pressed.
    if (mouse.kind == UIMouse::Kind::kRelease && mouse.button == Qt::LeftButton)
        stopWatch();
    return false;
}

bool ToolWnd::showSubToolPopup(std::int32_t group) {
    // A row with fewer than two tools has nothing to choose from. The result is true only after a
    // choice, so a strip closed without one gives false too.
    const std::int32_t count = rows_.toolCount(group);
    UIPart *button = parts.part(group);
    if (count < 2 || !button || group >= ToolGroupList::kGroupCount)
        return false;
    const bool brush = group == ToolGroupList::kBrushGroup;
    // Moving the row to the host's slot first makes the strip start on the brush in use, because
    // runPopup takes its starting place from the row.
    if (brush && host_.brushSlot() >= 0 && host_.brushSlot() < count)
        rows_.setGroupIndex(group, host_.brushSlot());
    const Box r = button->rect();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    // The side depends on where the box's left edge lies: on a primary screen 1920 pixels wide,
    // the strip opens to the left from x = 960 on.
    const bool opensLeft = mapToGlobal(QPoint(0, 0)).x() >= screenWidth / 2;
    // Opening to the left, the strip starts its own width plus 8 pixels before the button. Four
    // 23-pixel places beside a button at x = 2 give 2 - 92 - 8 = -98 in client coordinates, which
    // are then mapped to the screen.
    const QPoint at = clientArea()->mapToGlobal(
        QPoint(opensLeft ? r.x - count * kPopupButton - 8 : r.x + r.w, r.y - 2));
    const std::int32_t chosen = runPopup(group, {at.x(), at.y()}, opensLeft);
    if (chosen < 0 || chosen >= count)
        return false;
    if (brush) {
        // The host owns the brush slots, so changing the tool is left to it and the code for
        // ordinary rows is skipped.
        host_.selectBrushSlot(chosen);
        return true;
    }
    // The place is set before the lookup because currentTool answers for the row's present place.
    // The refresh at the end also covers the case where chooseTool is not called.
    rows_.setGroupIndex(group, chosen);
    const ToolEntry *tool = rows_.currentTool(modes_, group);
    if (tool && !(group == rows_.currentGroup() &&
                  ToolPair{tool->toolMode, tool->toolSub} == modes_.currentTool()))
        chooseTool(*tool);
    refresh(false);
    return true;
}

// --- hints and tooltips ---------------------------------------------------------------------

QString ToolWnd::materialHint(MaterialButton which) {
    static const char *const kHead[] = {"用紙トーンボタン ： ", "パターンボタン ： ",
                                        "グラデーションボタン ： "};
    static const char *const kClick[] = {"[クリック]トーン選択、", "[クリック]パターン選択、",
                                         "[クリック]グラデーション選択、"};
    static const char *const kDouble[] = {"[ダブルクリック]トーンウインドウ表示、",
                                          "[ダブルクリック]パターンウインドウ表示、",
                                          "[ダブルクリック]グラデーションウインドウ表示、"};
    static const char *const kCheck[] = {"[チェックマーク]用紙トーン機能を有効にします",
                                         "[チェックマーク]パターン機能を有効にします",
                                         "[チェックマーク]グラデーション機能を有効にします"};
    // A list that opens as a popup is announced with a click, a separate window that is hidden
    // with a double click. A visible window or a missing list adds neither, and the check mark
    // text closes the hint in every case.
    const auto i = static_cast<std::size_t>(which);
    std::string s = kHead[i];
    const ToolBoxHost::ListWindow list = host_.listWindow(which);
    if (list.exists) {
        if (list.popup)
            s += kClick[i];
        else if (!list.visible)
            s += kDouble[i];
    }
    s += kCheck[i];
    return QString::fromStdString(s);
}

bool ToolWnd::partHint(int partIndex, Point *, Qt::KeyboardModifiers, QString *text,
                       std::uint32_t *hintId) {
    if (!frame())
        return false;
    if (partIndex >= 0 && partIndex < ToolGroupList::kGroupCount) {
        const ToolEntry *tool = rows_.currentTool(modes_, partIndex);
        if (!tool)
            return false;
        const std::uint32_t id = toolHintId(tool->toolMode, tool->toolSub);
        // The pane already shows this tool's hint, so nothing is composed and the caller's id
        // stays untouched.
        if (static_cast<int>(id) == frame()->hintPaneId())
            return false;
        *text = QString::fromStdString(
            composeToolHint(*tool, modes_, host_.hintSettings(), host_.hintState()));
        *hintId = id;
        return true;
    }
    // For material buttons the id passed in by the caller is compared and kept, whereas tool
    // buttons replace it with one made from mode and sub-mode.
    if (partIndex < kToneButton || partIndex > kGradientButton ||
        static_cast<int>(*hintId) == frame()->hintPaneId())
        return false;
    *text = materialHint(static_cast<MaterialButton>(partIndex - kToneButton));
    return true;
}

QString ToolWnd::materialTip(MaterialButton which) const {
    if (which != MaterialButton::kPaperTone) {
        // Pattern and gradient take their tip from the host's list, and an empty one is shown as
        // disabled.
        const QString tip = host_.listItemTip(which);
        if (!tip.isEmpty())
            return tip;
        return which == MaterialButton::kPattern ? "(パターン無効)" : "(グラデーション無効)";
    }
    MaterialObject *tone = host_.material(which);
    if (!tone || !tone->isReady())
        return "(トーン無効)";
    // A ready tone without a name gets a stock label. The second line appears only when there is a
    // current item, as in "画像サイズ 64 x 64".
    const std::string *name = tone->currentName();
    QString tip = "[用紙トーン] " + (name && !name->empty() ? QString::fromStdString(*name)
                                                            : QStringLiteral("(トーン)"));
    if (const PatternParams *item = tone->currentItem())
        tip += QStringLiteral("\n画像サイズ %1 x %2").arg(item->width).arg(item->height);
    return tip;
}

int ToolWnd::toolHitTest(const Point &point, QString *text) const {
    const int index = parts.partAt(point);
    if (index < 0)
        return -1;
    QString tip;
    if (index < ToolGroupList::kGroupCount) {
        const ToolEntry *tool = rows_.currentTool(modes_, index);
        if (!tool)
            return -1;
        tip = QString::fromStdString(tool->toolName);
        // Shortcuts are numbered by the row's position in kShortcutOrder, not by the row itself.
        // Position 3 asks for keys 3 and 27; if these are "B" and "C", the tip is the tool's name
        // followed by "(B)[C]". A row missing from the order shows its name alone.
        const auto *n = std::find(kShortcutOrder.begin(), kShortcutOrder.end(), index);
        if (n != kShortcutOrder.end()) {
            const auto place = static_cast<std::int32_t>(n - kShortcutOrder.begin());
            const QString select = host_.shortcutKey(place);
            const QString toggle = host_.shortcutKey(place + 24);
            if (!select.isEmpty())
                tip += "(" + select + ")";
            if (!toggle.isEmpty())
                tip += "[" + toggle + "]";
        }
    } else {
        tip = materialTip(static_cast<MaterialButton>(index - kToneButton));
    }
    // A caller that only wants the part under the point may pass null; the index is returned
    // either way.
    if (text)
        *text = QString::fromStdString(cutToCp932Bytes(tip.toStdString(), kToolTipBytes));
    return index;
}

// --- material buttons -------------------------------------------------------------------------

bool ToolWnd::drawMaterialFrame(DibDC32 &image, const Box &check, bool hasMaterial, bool enabled) {
    QPainter p(&image.surface());
    p.setPen(qColorOf(hasMaterial ? 0x000000 : 0xAAAAAA));
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the given size, so the 1 is taken
    // off to keep the right and bottom edges inside the image.
    p.drawRect(0, 0, image.width - 1, image.height - 1);
    // Without a material there is only the grey border, and the enabled state is not shown.
    if (hasMaterial) {
        fillBox(p, check, 0xFFFFFF);
        drawCheckBox(p, {check.x + 1, check.y + 1, check.w - 2, check.h - 2}, enabled, false);
        p.setPen(Qt::white);
        p.drawRect(check.x, check.y, check.w - 1, check.h - 1);
    }
    return true;
}

void ToolWnd::MaterialButtons::paint(DibDC32 &image) {
    const Box check = materialCheckRect(image.height);
    if (which_ == MaterialButton::kGradient) {
        // The gradient button has no check box, in keeping with leftDown. The painter is opened
        // only after the host has drawn, since Qt allows one active painter per image at a time.
        const bool drew = wnd_.host_.drawListItem(which_, image);
        QPainter p(&image.surface());
        p.setPen(qColorOf(drew ? 0x000000 : 0xAAAAAA));
        p.drawRect(0, 0, image.width - 1, image.height - 1);
        return;
    }
    MaterialObject *material = wnd_.host_.material(which_);
    const bool usable = material && material->isReady();
    // A material that is ready may still fail to draw; the result of the drawing then replaces
    // this value and the frame treats the material as absent.
    bool present = usable;
    if (which_ == MaterialButton::kPaperTone) {
        if (usable)
            present = material->renderInto(image);
    } else if (usable) {
        // The board has squares of 8 pixels: at (0, 0) the sum is 0 and gives the darker grey, at
        // (8, 0) it is 1 and gives the lighter. It is painted first so that it shows wherever the
        // pattern leaves pixels uncovered.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                *image.pixel32(x, y) = ((x / 8 + y / 8) % 2) ? 0xFFE0E0E0u : 0xFFC8C8C8u;
        present = wnd_.host_.drawListItem(which_, image);
    }
    drawMaterialFrame(image, check, present, material && material->isEnabled());
}

void ToolWnd::MaterialButtons::leftDown(const Point &point, bool *) {
    const Box check = materialCheckRect(sender->rect().h);
    // The right and bottom edges are outside: a box at x = 2 with a width of 10 takes x from 2 to
    // 11.
    const bool inCheck = point.x >= check.x && point.y >= check.y && point.x < check.x + check.w &&
                         point.y < check.y + check.h;
    MaterialObject *material = wnd_.host_.material(which_);
    if (which_ != MaterialButton::kGradient && inCheck) {
        // The paper tone can be switched before it is ready, the pattern only once it is. Either
        // way a click in the check area ends here and does not open the list.
        if (material && (which_ == MaterialButton::kPaperTone || material->isReady())) {
            material->setEnabled(!material->isEnabled());
            wnd_.parts.invalidatePart(sender->desc().id);
        }
        return;
    }
    if (wnd_.host_.listWindow(which_).popup)
        wnd_.host_.openListBeside(which_, wnd_.clientArea(), sender->rect());
}

void ToolWnd::MaterialButtons::leftDoubleClick(const Point &) {
    // A list that opens as a popup is already served by the single click in leftDown, so only an
    // existing separate window is shown here.
    const ToolBoxHost::ListWindow list = wnd_.host_.listWindow(which_);
    if (list.exists && !list.popup)
        wnd_.host_.showListWindow(which_);
}

} // namespace morvane
