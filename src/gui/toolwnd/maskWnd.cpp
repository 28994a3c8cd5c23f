/*
 * Shows the selection and the masks of the active document as rows above a tool bar, and turns
 * mouse input and commands into edits. Row 0 is the selection and the rows from 1 on are masks.
 * The list handler decides what a press or drag means, while the window finds the document, checks
 * that it can be edited, and redraws after a change. A drag runs through press, beginDrag,
 * dragMove and drop, with move for reordering; source_ tells a preview drag (the row number) from
 * a row drag (-1) all the way.
 */
#include "gui/toolwnd/maskWnd.h"

#include "core/app/commandIds.h"
#include "core/base/channel.h"
#include "core/cmd/paperIF.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerList.h"
#include "gui/toolwnd/listWndMenus.h"
#include "gui/toolwnd/maskWndMenus.h"
#include "gui/toolwnd/zarelDocOf.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/view/zarelView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace morvane {

namespace {

using namespace uiflag;

// Used twice below and must stay shared: the list starts at y 3 and may shrink to 68, so the tool
// bar's lowest position is 3 + 68 + 1 = 72, just under the smallest list.
constexpr std::int32_t kListMinHeight = 68;

// The order matters: the constructor gives entry 0 the list's parameters and entry 1 the tool
// bar's.
const UIPartDesc kParts[] = {
    {0, kUIRowList, 2, 3, 187, 206, 0, kListMinHeight, 0, 0, 0x6,
     kGrowWidth | kGrowHeight | kKeepWidth | kMinHeight, nullptr, nullptr},
    {1, kUIToolBar, 3, 208, 216, 16, 0, 0, 0, 3 + kListMinHeight + 1, 0, kMoveY | kMinY, nullptr,
     nullptr},
};

// The first value of each entry is the image number. partHint() picks its text by it, so a button
// keeps its hint when the user's permutation moves it.
const UIToolButton kButtons[] = {
    {0, cmd::kMaskToSelectionByKeys, uitb::kEnabled, 0},
    {1, MaskWnd::kNewMask, uitb::kEnabled, 0},
    {0, 0, uitb::kEnabled, uitb::kSeparator},
    {2, cmd::kSelectionToSingleColorButton, uitb::kEnabled, 0},
    {3, cmd::kSingleColorToSelectionButton, uitb::kEnabled, 0},
    {0, 0, uitb::kEnabled, uitb::kSeparator},
    {4, cmd::kDuplicateMask, uitb::kEnabled, 0},
    {5, MaskWnd::kInvert, uitb::kEnabled, 0},
    {6, MaskWnd::kDelete, uitb::kEnabled, 0},
};

} // namespace

// --- the list ---------------------------------------------------------------------------------

std::int32_t MaskListHandler::rowCount() const {
    PaperIF *p = wnd_.paper();
    return p != nullptr ? std::max(p->maskCount(), 0) : 0;
}

// Returns -1 when the list part does not exist, the same value callers treat as outside the rows.
std::int32_t MaskListHandler::rowAt(const Point &client, Point *inRow) const {
    const UIRowListPart *part = rowList();
    return part != nullptr ? part->hitTest(client, inRow) : -1;
}

// Returns what lies under a point of a row: 0 the preview, 1 the eye, 2 the selection's switch, 3
// the name, 4 the rest, or -1 for none. The boxes repeat the positions used in drawRow(), so both
// must change together.
std::int32_t MaskListHandler::zoneAt(std::int32_t row, const Point &p) const {
    PaperIF *paper = wnd_.paper();
    const std::int32_t w = width_;
    const bool current = paper != nullptr && row == paper->currentMask();
    // A row that is not current has no eye or switch; its empty boxes keep the numbering and can
    // never be hit. On the current row the preview and name start 22 pixels further right, so (10,
    // 10) is the preview on an ordinary row but the eye on the current one.
    const Box a[] = {{1, 1, 32, 32}, {}, {}, {38, 7, w - 38, 16}, {35, 1, w - 35, 32}};
    const Box b[] = {
        {23, 1, 32, 32}, {1, 1, 17, 15}, {1, 16, 17, 17}, {60, 7, w - 60, 16}, {57, 1, w - 57, 32}};
    const Box *zones = current ? b : a;
    // The first match wins, and zone 4 encloses zone 3, so the name has to be tested before the
    // rest of the row.
    for (std::int32_t z = 0; z < 5; ++z) {
        const Box &r = zones[z];
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h)
            return z;
    }
    return -1;
}

bool MaskListHandler::press(std::int32_t row, const Point &in, bool *startDrag) {
    // Cleared before any early return, so that a preview drag from an earlier press cannot leak
    // into this one.
    source_ = -1;
    PaperIF *paper = wnd_.paper();
    CZarelDoc *doc = zarelDocOf(wnd_);
    if (paper == nullptr || doc == nullptr)
        return false;
    const Qt::KeyboardModifiers keys = wnd_.modifiers();
    switch (zoneAt(row, in)) {
    case 0:
        // The pixel test comes first because canEdit() beeps; pressing an empty preview is refused
        // silently.
        if (!paper->maskHasPixels(row, nullptr) || !wnd_.canEdit())
            return false;
        source_ = row;
        *startDrag = true;
        return true;
    case 1:
        if (CZarelView *view = doc->getActiveView())
            CZarelDoc::frame().setSelectionShown(view, !view->selectionShown());
        wnd_.refresh(false);
        return true;
    case 2:
        doc->selectionEnabled = !doc->selectionEnabled;
        wnd_.refresh(false);
        return true;
    case 3:
    case 4:
        // Ctrl+click combines a mask into the selection and starts no drag. Row 0 is left out
        // because it is the selection itself, so Ctrl there acts like a plain click.
        if (row > 0 && (keys & Qt::ControlModifier)) {
            wnd_.maskToSelection(row, modifierOperation(true, keys & Qt::ShiftModifier,
                                                        keys & Qt::AltModifier,
                                                        !paper->hasSelection(nullptr)));
            return true;
        }
        if (row != wnd_.panel())
            wnd_.selectPanel(row);
        *startDrag = wnd_.canEdit();
        return true;
    default:
        return false;
    }
}

void MaskListHandler::doubleClick(std::int32_t row, const Point &) {
    wnd_.showProperties(row);
}

void MaskListHandler::openMenu(std::int32_t row, const Point &client) {
    // Outside the rows only the new mask is offered.
    const MenuTable &table = row < 0    ? newMaskMenu()
                             : row == 0 ? selectionRowMenu()
                                        : maskRowMenu();
    openListPopupMenu(wnd_, table, QPoint(client.x, client.y));
}

bool MaskListHandler::rightPress(std::int32_t row, const Point &in) {
    const UIRowListPart *part = rowList();
    if (wnd_.paper() == nullptr || part == nullptr || !wnd_.canEdit())
        return false;
    // The row is chosen before the menu opens because window commands such as kDelete act on
    // panel(), not on the row that was clicked.
    if (row != wnd_.panel())
        wnd_.selectPanel(row);
    // Turns the point within the row back into client coordinates: the list's origin plus the
    // row's offset, less the scrolled distance.
    const Box &area = part->listArea();
    openMenu(row, {area.x + in.x, area.y + row * kRowHeight - part->scrollPos() + in.y});
    return true;
}

bool MaskListHandler::pressOutside(const UIMouse &mouse) {
    if (!mouse.held(Qt::RightButton) || wnd_.paper() == nullptr || !wnd_.canEdit())
        return false;
    openMenu(-1, mouse.pos);
    return true;
}

bool MaskListHandler::beginDrag(std::int32_t, const Point &point) {
    start_ = now_ = point;
    // A flag left over from an earlier drop on a button would make move() swallow this drag.
    buttonDrop_ = false;
    return true;
}

bool MaskListHandler::dragMove(std::int32_t, const Point &point, bool *autoScroll) {
    now_ = point;
    if (source_ < 0) {
        // A row dragged onto a button of the tool bar presses it; the new-mask button only
        // while the selection is the chosen row.
        UIToolBarCtrl *bar = wnd_.toolBar();
        int button = bar != nullptr ? toolBarButtonAt(wnd_, bar, point) : -1;
        if (button >= 0 &&
            (!bar->action(button)->isEnabled() ||
             (bar->button(button).command == MaskWnd::kNewMask && wnd_.panel() != 0)))
            button = -1;
        holdToolButton(bar, pressedButton_, button);
        // The list must not scroll away while the pointer rests on a button.
        if (button >= 0)
            *autoScroll = false;
    } else if (QWidget *client = wnd_.clientArea()) {
        // A preview drag shows what the keys make of the drop; the part holds the mouse, so
        // the cursor is set here at every move.
        showKeysCursor(*client);
    }
    return true;
}

bool MaskListHandler::backOnItself(std::int32_t, const Point &) {
    // A preview may be copied next to its own row.
    return source_ >= 0;
}

// Both kinds of drag are judged here. A row cannot be inserted at its own place, while a preview
// can, except when row 0 is dragged upwards on itself, which would put the copy in front of the
// selection.
bool MaskListHandler::canInsertAt(std::int32_t from, std::int32_t to, const Point &point) {
    if (source_ < 0)
        return from != to;
    // Nothing goes in front of the selection.
    return !(from == 0 && to == 0 && point.y < start_.y);
}

// Only a preview can be combined with another row; a dragged row can only go between rows.
bool MaskListHandler::canDropOnItem(std::int32_t, std::int32_t, const Point &) {
    return source_ >= 0;
}

// Finishes a preview drag here and returns true even if nothing could be sent. A row drag returns
// false, leaving the reordering to move(); buttonDrop_ tells move() when a tool-bar button has
// already taken the drop.
bool MaskListHandler::drop(std::int32_t, std::int32_t to, const UIMouse &) {
    const std::int32_t source = source_;
    source_ = -1;
    if (source < 0) {
        buttonDrop_ = dropOnHeldToolButton(wnd_.toolBar(), pressedButton_);
        return false;
    }
    PaperIF *paper = wnd_.paper();
    CZarelDoc *doc = zarelDocOf(wnd_);
    const UIRowListPart *part = rowList();
    if (paper == nullptr || doc == nullptr || part == nullptr ||
        !paper->maskHasPixels(source, nullptr) || to < 0)
        return true;
    DocumentSender sender(*doc);
    SelectionSenders senders(sender);
    if (part->frameMode() && to != source) {
        // Without Ctrl, or onto an empty row, the source replaces the target.
        const Qt::KeyboardModifiers keys = wnd_.modifiers();
        std::int32_t op = modifierOperation(keys & Qt::ControlModifier, keys & Qt::ShiftModifier,
                                            keys & Qt::AltModifier, false);
        if (op == 0 || !paper->maskHasPixels(to, nullptr))
            op = kMaskReplace;
        senders.cmdMaskTransfer(source, to, static_cast<std::uint8_t>(op));
    } else if (part->insertMode()) {
        // A copy goes in between the rows; nothing goes in front of the selection.
        const std::int32_t position = now_.y >= start_.y ? to + 1 : to;
        if (position > 0)
            senders.cmdDuplicateMask(source, std::min(position, rowCount()));
    }
    wnd_.refresh(false);
    return true;
}

void MaskListHandler::move(std::int32_t from, std::int32_t to) {
    // Reads and clears the flag in one step, so a drop on a button cancels just this one move.
    if (std::exchange(buttonDrop_, false))
        return;
    CZarelDoc *doc = zarelDocOf(wnd_);
    const UIRowListPart *part = rowList();
    // Row 0 can neither be moved nor be a target, which keeps the selection first.
    if (doc == nullptr || part == nullptr || from <= 0 || to <= 0 || from == to ||
        !part->insertMode() || !wnd_.canEdit())
        return;
    DocumentSender sender(*doc);
    SelectionSenders(sender).cmdMaskOrder(from, to);
    wnd_.refresh(false);
}

bool MaskListHandler::showDropMark(std::int32_t from, std::int32_t to) {
    if (to < 0)
        return false;
    // For a row drag these are the same row conditions as in move(), so no mark appears where the
    // move would be refused.
    return source_ >= 0 || (from > 0 && to > 0 && from != to);
}

bool MaskListHandler::showKeysCursor(QWidget &client) const {
    const Qt::KeyboardModifiers keys = wnd_.modifiers();
    if (!(keys & Qt::ControlModifier)) {
        client.setCursor(Qt::ArrowCursor);
        return false;
    }
    client.setCursor(combineCursor(
        modifierOperation(true, keys & Qt::ShiftModifier, keys & Qt::AltModifier, false)));
    return true;
}

bool MaskListHandler::setCursor(std::int32_t index, const Point &) {
    QWidget *client = wnd_.clientArea();
    // Outside a preview drag the keys' cursor is for mask rows only, since Ctrl+click does nothing
    // special on the selection's row.
    if (client == nullptr || (source_ < 0 && index < 1))
        return false;
    return showKeysCursor(*client);
}

bool MaskListHandler::drawItem(std::int32_t index, DibDC32 &cache, const Box &rect,
                               std::int32_t pressed) {
    PaperIF *paper = wnd_.paper();
    MaskInfo info;
    if (paper == nullptr || !paper->maskInfo(index, info))
        return false;
    drawRow(cache, *paper, index, info, rect, index == pressed);
    return true;
}

void MaskListHandler::drawRow(DibDC32 &image, PaperIF &paper, std::int32_t row,
                              const MaskInfo &info, const Box &box, bool dragged) {
    CZarelDoc *doc = zarelDocOf(wnd_);
    // An active view is required because the eye icon below reads its state from that view.
    const bool current = row == paper.currentMask() && doc->getActiveView() != nullptr;
    QPainter p(&image.surface());
    p.translate(box.x, box.y);
    const int w = box.w;
    p.fillRect(0, 0, w, kRowHeight,
               dragged               ? QColor(168, 168, 231)
               : row == wnd_.panel() ? QColor(200, 200, 231)
                                     : QColor(224, 224, 224));
    const int shift = current ? 22 : 0;
    if (current) {
        // The painter is closed while UiBitmaps::draw() writes to the same image. Reopening it
        // resets its state, so the translation has to be set again.
        p.end();
        CZarelView *view = doc->getActiveView();
        UiBitmaps::draw(image, {box.x + 1, box.y + 1}, view->selectionShown() ? 1 : 2);
        p.begin(&image.surface());
        p.translate(box.x, box.y);
        p.setPen(QColor(102, 102, 102));
        p.drawLine(19, 1, 19, kRowHeight - 2);
        // The selection's switch: faint while the selection is in force.
        p.setPen(QPen(QColor(200, 0, 0, doc->selectionEnabled ? 50 : 255), 2));
        p.drawEllipse(4, 19, 10, 10);
        p.drawLine(5, 29, 13, 19);
    }
    // The mask's reduced image in grey.
    if (info.thumbnail != nullptr && info.thumbnail->bits != nullptr) {
        const Channel &t = *info.thumbnail;
        const Box place = info.thumbBox;
        // Expands the single-channel thumbnail to RGB by using each value for red, green and blue.
        // Source rows are found through rowOffsets, not by assuming that they follow each other.
        QImage grey(t.width, t.height, QImage::Format_RGB32);
        for (std::int32_t y = 0; y < t.height; ++y) {
            const std::uint8_t *src = t.bits + t.rowOffsets[y];
            auto *out = reinterpret_cast<QRgb *>(grey.scanLine(y));
            for (std::int32_t x = 0; x < t.width; ++x)
                out[x] = qRgb(src[x], src[x], src[x]);
        }
        // The same offset and size serve for source and target, so the part inside thumbBox is
        // drawn unscaled at its own place within the preview.
        const QRect target(1 + shift + place.x, 1 + place.y, place.w, place.h);
        p.drawImage(target, grey, QRect(place.x, place.y, place.w, place.h));
        p.setPen(QColor(68, 68, 68));
        // The frame lies just outside the image: for a target covering pixels 1 to 32 its lines
        // run along 0 and 33.
        p.drawRect(target.adjusted(-1, -1, 0, 0));
    }
    p.setPen(QColor(119, 119, 119));
    p.drawRect(0, 0, w - 1, kRowHeight - 1);
    p.setPen(QColor(16, 16, 16));
    p.setFont(row == wnd_.panel() ? wnd_.boldFont() : wnd_.normalFont());
    QString name = info.name != nullptr ? QString::fromStdString(*info.name)
                                        : QString::fromUtf8(row == 0 ? "選択範囲" : "");
    if (wnd_.settings().showMaskIndex && row >= 1 && row <= 10)
        name = QStringLiteral("%1 (#%2)").arg(name).arg(row);
    // The width is held at 0 or more for very narrow windows. With a row 187 wide, the current row
    // leaves 187 - 38 - 22 = 127 pixels for the name, and longer names are elided.
    const QRect nameBox(38 + shift, 7, std::max(0, w - 38 - shift), 16);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name, Qt::ElideRight, nameBox.width()));
}

// --- the window -------------------------------------------------------------------------------

MaskWnd::MaskWnd(ListWndSettings settings, QWidget *parent)
    : DockUICtrlWnd("選択範囲", parent), settings_(std::move(settings)) {
    modifiers = [] { return QGuiApplication::keyboardModifiers(); };
    // A copy, because the user's permutation reorders it while kButtons stays the default order.
    // The permutation must be applied before the buttons are handed to the tool bar's parameters.
    buttons_.assign(std::begin(kButtons), std::end(kButtons));
    applyButtonPermutation(buttons_, settings_.buttonPermutation);
    toolImages_ = maskToolImages();
    listParams_.handler = &list_;
    setListToolBar(toolBarParams_, kToolBarId, buttons_, toolImages_, toolBarHandler_);
    // The shared table holds no parameters, since they are members of each window. This copy
    // receives their addresses, so it must be complete before createWindow() passes it on.
    descs_.assign(std::begin(kParts), std::end(kParts));
    descs_[0].params = &listParams_;
    descs_[1].params = &toolBarParams_;
}

MaskWnd::~MaskWnd() = default;

bool MaskWnd::filterClientMouse(const UIMouse &mouse) {
    return doubleClickAsPress(*this, settings_.doubleClicks, mouse);
}

std::span<const UIPartDesc> MaskWnd::partTable() {
    return kParts;
}

std::span<const UIToolButton> MaskWnd::defaultToolButtons() {
    return kButtons;
}

bool MaskWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    if (!create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    refresh(false);
    return true;
}

QMenuBar *MaskWnd::windowMenu() {
    // Built on first request and kept; later calls return the same bar.
    if (menuBar_ == nullptr)
        menuBar_ = buildListWndMenuBar(*this, maskWndMenuBar());
    return menuBar_;
}

QMenu *MaskWnd::tabMenu() {
    if (tabMenu_ == nullptr)
        tabMenu_ = buildMenu(maskWndTabMenu(), this, listWndMenuHooks(*this));
    return tabMenu_;
}

// Null when the part does not exist or is not a tool bar, so callers have to test it.
UIToolBarCtrl *MaskWnd::toolBar() const {
    auto *part = dynamic_cast<UIToolBarPart *>(parts.part(kToolBarPart));
    return part != nullptr ? part->control() : nullptr;
}

// The one gate to the document's data: null without a document, without a paper, or when the
// interface is not valid. A non-null result also means that zarelDocOf() gives a document.
PaperIF *MaskWnd::paper() const {
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc == nullptr || doc->paper() == nullptr || !doc->paperIF().isValid())
        return nullptr;
    return &doc->paperIF();
}

// Beeps on refusal, so it belongs in answers to user input. Code that merely queries a state calls
// checkEditable() directly, as ownCommandState() does.
bool MaskWnd::canEdit() {
    CZarelDoc *doc = zarelDocOf(*this);
    if (doc != nullptr && doc->checkEditable(0))
        return true;
    QApplication::beep();
    return false;
}

std::int32_t MaskWnd::panel() const {
    PaperIF *p = paper();
    return p != nullptr ? p->secondMask() : 0;
}

// Returns the row in force afterwards, which is the old one if the change was refused. The request
// is clamped to the existing rows: with 5 rows, 9 becomes 4 and -1 becomes 0.
std::int32_t MaskWnd::selectPanel(std::int32_t row) {
    PaperIF *p = paper();
    if (p == nullptr || !canEdit())
        return panel();
    const std::int32_t count = p->maskCount();
    zarelDocOf(*this)->paper()->setSecondMask(count > 0 ? std::clamp(row, 0, count - 1) : 0);
    refresh(false);
    return panel();
}

bool MaskWnd::maskToSelection(std::int32_t row, std::int32_t operation) {
    // Row 0 is refused because it is the target of the transfer. canEdit() comes last so that
    // calls with nothing to do stay silent.
    if (row <= 0 || operation == 0 || paper() == nullptr || !canEdit())
        return false;
    DocumentSender sender(*zarelDocOf(*this));
    const bool sent =
        SelectionSenders(sender).cmdMaskTransfer(row, 0, static_cast<std::uint8_t>(operation));
    refresh(false);
    return sent;
}

void MaskWnd::showProperties(std::int32_t row) {
    if (activeDoc() == nullptr)
        return;
    DocumentSender(*zarelDocOf(*this)).editMaskProperties(row);
    refresh(false);
}

std::int32_t MaskWnd::updateCmdUI(CommandTarget *target, bool disableIfNoHandler) {
    return std::max(updateToolBarUI(kToolBarId, target, disableIfNoHandler), 0);
}

void MaskWnd::refresh(bool deferred) {
    UICtrlWnd::refresh(deferred);
}

bool MaskWnd::onWindowCommand(int id) {
    PaperIF *p = paper();
    // False means that the command is not this window's. Once it is, the result is true even if
    // the edit is refused, so it counts as handled.
    if (id != kInvert && id != kDelete && id != kSelectionToMaskKey)
        return false;
    if (p == nullptr || !canEdit())
        return true;
    DocumentSender sender(*zarelDocOf(*this));
    SelectionSenders senders(sender);
    const std::int32_t panelRow = panel();
    if (id == kSelectionToMaskKey) {
        // The selection as a new mask, handled by the document.
        if (frame() != nullptr)
            frame()->routeCommand(cmd::kSelectionToNewMask);
    } else if (id == kInvert) {
        // Without a chosen mask or a selection there is nothing to invert, so cmdSelection() is
        // sent in place of cmdInvert().
        if (panelRow > 0 || p->hasSelection(nullptr))
            senders.cmdInvert(panelRow);
        else
            senders.cmdSelection();
    } else if (panelRow > 0) {
        // A chosen mask takes precedence: the selection is dropped only when row 0 is chosen.
        senders.cmdDeleteMask(panelRow);
    } else if (p->hasSelection(nullptr)) {
        senders.cmdDeselect(-2);
    } else {
        QApplication::beep();
    }
    refresh(false);
    return true;
}

bool MaskWnd::ownCommandState(int id, CommandState &state) {
    if (id != kInvert && id != kDelete)
        return false;
    PaperIF *p = paper();
    CZarelDoc *doc = zarelDocOf(*this);
    const bool editable = p != nullptr && doc != nullptr && doc->checkEditable(0);
    // Follows onWindowCommand(): inverting works in every editable state, whereas deleting needs a
    // mask or a selection, the case that would otherwise just beep.
    state.enabled = editable && (id == kInvert || panel() > 0 || p->hasSelection(nullptr));
    return true;
}

bool MaskWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                       std::uint32_t *hintId) {
    if (text == nullptr)
        return false;
    text->clear();
    PaperIF *p = paper();
    const bool selection = p != nullptr && p->hasSelection(nullptr);
    if (partIndex == kToolBarPart) {
        UIToolBarCtrl *bar = toolBar();
        const int i = point != nullptr ? toolBarButtonAt(*this, bar, *point) : -1;
        // Between the buttons the hint is handled but empty.
        if (i < 0)
            return true;
        // The low 16 bits of the id are kept and the button's position goes into bits 16 to 19, so
        // the id changes from button to button.
        if (hintId != nullptr)
            *hintId = (*hintId & 0xFFFF) | (static_cast<std::uint32_t>(i & 0xF) << 16);
        switch (bar->button(i).image) {
        case 0:
            *text = QString::fromUtf8(
                panel() > 0 && selection
                    ? "[クリック]マスク=>選択範囲 : [Shift+クリック]マスク+>選択範囲 : "
                      "[Alt+クリック]マスク->選択範囲 : [Shift+Alt+クリック]マスクx>選択範囲"
                    : "[マスク=>選択範囲]このマスクを選択範囲にする");
            break;
        case 1:
            *text = QString::fromUtf8("[選択範囲=>新規マスク]選択範囲を新規マスクとして保存");
            break;
        case 2:
            *text = QString::fromUtf8("[選択範囲=>単色レイヤ]選択範囲を削除して単色レイヤに変換 "
                                      "： [Shift+クリック]現在の色で作成");
            break;
        case 3:
            *text = QString::fromUtf8(
                selection ? "[クリック]単色レイヤ=>選択範囲 : [Shift+クリック] +> : "
                            "[Alt+クリック] -> : [Shift+Alt+クリック] x>"
                          : "[単色レイヤ=>選択範囲]単色レイヤを削除して選択範囲に変換");
            break;
        case 4:
            *text = QString::fromUtf8("[マスクの複製]このマスクを複製");
            break;
        case 5:
            *text = QString::fromUtf8("[反転]選択範囲・マスクを反転");
            break;
        case 6:
            *text = QString::fromUtf8("[削除]選択範囲の解除・マスクの削除");
            break;
        default:
            break;
        }
        return true;
    }
    if (partIndex != kListPart)
        return true;
    // The row under the point and what it offers: 1 the selection row; 2 a mask row, + 4 when
    // the masks can be reordered, + 8 when the selection has content.
    const UIPart *list = parts.part(kListPart);
    std::int32_t row = -1, zone = -1;
    std::uint32_t flags = 0;
    if (p != nullptr && activeDoc() != nullptr && point != nullptr && list != nullptr) {
        Point in;
        row = list_.rowAt(*point, &in);
        if (row == 0) {
            flags = 1;
        } else if (row > 0) {
            // Reordering needs two masks, which with the selection's row makes at least 3 rows.
            flags = 2 | (list_.rowCount() >= 3 ? 4 : 0) | (selection ? 8 : 0);
        }
        if (row >= 0)
            zone = list_.zoneAt(row, in);
    }
    if (hintId != nullptr) {
        // Row and flags are packed above the kept low 16 bits. Row 2 with all three mask flags (2
        // + 4 + 8 = 14) gives 0x0E020000 plus those bits; no row, -1, is stored as 0xFF.
        std::uint32_t id =
            (*hintId & 0xFFFF) | (static_cast<std::uint32_t>(row & 0xFF) << 16) | (flags << 24);
        if (p != nullptr && row == p->currentMask() && zone >= 0)
            id |= static_cast<std::uint32_t>(zone & 0x7) << 21;
        *hintId = id;
    }
    // Flags are set only when there is a paper and a row under the point, so past this return p
    // can be used without a test.
    if (flags == 0) {
        *text = QString::fromUtf8("選択範囲・マスク一覧 ： [右クリック]メニュー");
        return true;
    }
    MaskInfo info;
    // The selection's row is named as the list draws it.
    const bool named = p->maskInfo(row, info) && info.name != nullptr;
    if (named)
        *text = QString::fromStdString(*info.name);
    else if (row == 0)
        *text = QString::fromUtf8("選択範囲");
    else
        *text = QString::fromUtf8("(マスク%1)").arg(row + 1);
    // Only the current row has the eye and the switch, so their hints, like the preview's, are
    // limited to it; other rows get the general text.
    const bool current = row == p->currentMask();
    const char *const modifierOps = ": [+Ctrl+Shift+]+> : [+Ctrl+Alt+]-> : [+Ctrl+Shift+Alt+]x>";
    if (current && zone == 0)
        *text += QString::fromUtf8(" ： [プレビューをドラッグ] 選択範囲とマスクのコピー・合成") +
                 QString::fromUtf8(modifierOps);
    else if (current && zone == 1)
        *text += QString::fromUtf8(" ： [目をクリック] 選択範囲の 表示・非表示");
    else if (current && zone == 2)
        *text += QString::fromUtf8(" ： [無効アイコンをクリック] 選択範囲の 無効・有効");
    else
        *text += QString::fromUtf8(" ： [ダブルクリック]プロパティ、[右クリック]メニュー");
    if (flags & 4)
        *text += QString::fromUtf8("、[左ドラッグ]マスク順序移動");
    if (flags & 2)
        *text += QString::fromUtf8("、[Ctrl+クリック]マスク=>選択範囲");
    // Has to come last: the key combinations continue the Ctrl+click text just added, and flag 8
    // is set only along with flag 2.
    if (flags & 8)
        *text += QString::fromUtf8(modifierOps);
    return true;
}

} // namespace morvane
