/*
 * Shows a colour palette as swatches or as named rows, and turns mouse presses, menu choices and
 * program commands into edits of it. The list handler paints, and converts points to entry indexes
 * through itemAt; edits with the mouse go through clickKind and click, and commands through
 * execute, which reuses click for the current entry. All share current_ (-1 for none), scroll_
 * (counted in rows) and the cell size. An index equal to the entry count stands for the blank
 * place after the last entry. createWindow has to run before cursors can change, as they need the
 * client area.
 */
#include "gui/toolwnd/palWnd.h"

#include "core/app/commandCatalogue.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "gui/base/appCursors.h"
#include "gui/base/menuBuilder.h"
#include "gui/dialogs/paletteOptDlg.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/paletteDialogs_p.h"
#include "gui/uiframe/toolWndFrame.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace morvane {

namespace {

using namespace uiflag;

// The list is the window's single part. The table is const, so the constructor copies it into
// descs_ and fills in the handler parameters and minimum sizes there.
const UIPartDesc kParts[] = {
    {0, kUICanvas, 5, 5, 170, 70, 0, 0, 0, 0, 0x6,
     kGrowWidth | kGrowHeight | kMinWidth | kMinHeight, nullptr, nullptr},
};

// The menu bar's titles closer together: with the style's own margins its three menus need
// more than the window's width, and the last one folds behind the bar's overflow button.
class CompactMenuBar : public QProxyStyle {
public:
    // Caps a title's width at its contents plus the margin: contents of 40 give at most 48, and a
    // style that asks for less keeps its smaller width. Empty contents are left to the base style.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_MenuBarItem && !contents.isEmpty())
            size.setWidth(std::min(size.width(), contents.width() + kMenuTitleMargin));
        return size;
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_MenuBarItemSpacing || metric == PM_MenuBarHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static constexpr int kMenuTitleMargin = 8;
};

// The list cursors by their resource numbers.
constexpr int kTakeCursor = 152;
constexpr int kStoreCursor = 153;
constexpr int kInsertCursor = 154;
constexpr int kRemoveCursor = 155;
constexpr int kDuplicateCursor = 158;
constexpr int kMoveCursor = 182;

// The cursors are loaded once, at the first call, and the two arrays must keep the same order
// because the index found in ids picks the cursor. An unknown id gets the take cursor.
const QCursor &listCursor(int id) {
    static const QCursor cursors[] = {
        AppCursors::resource(kTakeCursor),      AppCursors::resource(kStoreCursor),
        AppCursors::resource(kInsertCursor),    AppCursors::resource(kRemoveCursor),
        AppCursors::resource(kDuplicateCursor), AppCursors::resource(kMoveCursor)};
    static constexpr int ids[] = {kTakeCursor,   kStoreCursor,     kInsertCursor,
                                  kRemoveCursor, kDuplicateCursor, kMoveCursor};
    for (std::size_t i = 0; i < std::size(ids); ++i)
        if (ids[i] == id)
            return cursors[i];
    return cursors[0];
}

// The commands of the palette window's menus.
bool isPaletteCommand(int id) {
    for (const int own :
         {PalWnd::kAddColor, PalWnd::kDuplicateColor, PalWnd::kRemoveColor, PalWnd::kStoreColor,
          PalWnd::kNewPalette, PalWnd::kOpenPalette, PalWnd::kAppendPalette, PalWnd::kSavePalette,
          PalWnd::kOverwritePalette, PalWnd::kStartupPalette, PalWnd::kIconMode,
          PalWnd::kDetailMode, PalWnd::kOptions})
        if (id == own)
            return true;
    return id >= PalWnd::kRecentFirst && id <= PalWnd::kRecentLast;
}

// The placement's first parameter: the display mode (1 swatches, 0 rows) + 1.
std::int32_t displayModeParam(bool rows) {
    // Rows give 1 and swatches 2, which leaves 0 free to mean that no mode was stored;
    // restoreDisplayMode relies on that.
    return rows ? 1 : 2;
}

// The error_code overload reports a bad path as false instead of throwing. An empty path and a
// directory also count as not existing.
bool fileExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Runs snprintf twice: once to measure, once to write. The size + 1 lets it put its terminator on
// the string's own closing null. A failed measurement gives an empty string. Strings must be
// passed as c_str(), since the arguments go to a C variadic function.
template <typename... Args> std::string format(const char *pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

QColor qcolour(std::uint32_t c) {
    return QColor(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
}

// The outline of the current entry: cyan when the colour lies nearer to red than to cyan,
// else red.
QColor contrastOf(std::uint32_t c) {
    // Compares squared distances, so no root is needed; the largest, 3 * 255 * 255 = 195075, fits
    // an int. Pure red has toRed 0 and gets cyan; white has toRed 130050 and toCyan 65025 and gets
    // red. A tie gives red.
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    const int toRed = (255 - r) * (255 - r) + g * g + b * b;
    const int toCyan = r * r + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toRed < toCyan ? QColor(0, 255, 255) : QColor(255, 0, 0);
}

} // namespace

// --- the list ---------------------------------------------------------------------------------

void PaletteGridHandler::paint(DibDC32 &image) {
    const ColorPalette &p = wnd_.palette();
    QPainter painter(&image.surface());
    const std::int32_t cw = wnd_.cellWidth(), ch = wnd_.cellHeight();
    const std::int32_t n = p.count(), current = wnd_.current();
    const std::int32_t width = image.surface().width();
    if (wnd_.detailMode()) {
        // The swatch takes two cell widths but at most half the list. onName splits a row at the
        // same place, so the two formulas have to change together.
        const std::int32_t swatch = std::min(2 * cw, width / 2);
        for (std::int32_t i = wnd_.scrollRow(); i < n; ++i) {
            const std::int32_t y = (i - wnd_.scrollRow()) * ch;
            // Stops at the first row that starts below the image, so a row that is only partly
            // visible is still painted.
            if (y > image.surface().height())
                break;
            const PaletteEntry &e = p.entries[static_cast<std::size_t>(i)];
            painter.setPen(QColor(0x55, 0x55, 0x55));
            painter.setBrush(QColor(0xCC, 0xCC, 0xCC));
            // QPainter draws an outline one pixel beyond the given size, hence width - 1 to keep
            // the right edge inside. For the same reason neighbouring rows share one border line.
            painter.drawRect(0, y, width - 1, ch);
            painter.setPen(i == current ? contrastOf(e.color) : QColor(0x33, 0x33, 0x33));
            painter.setBrush(qcolour(e.color));
            painter.drawRect(0, y, swatch, ch);
            // An entry without a name shows its RGB values, padded to three places.
            const std::string text = e.name.empty()
                                         ? format("R%3d, G%3d, B%3d", e.color >> 16 & 0xFF,
                                                  e.color >> 8 & 0xFF, e.color & 0xFF)
                                         : e.name;
            painter.setPen(Qt::black);
            painter.drawText(QRect(swatch + 8, y + 1, width - swatch - 8, ch),
                             Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text));
        }
        return;
    }
    // A row of cells needs one extra pixel for the last outline: at a cell width of 16, a width of
    // 160 holds 9 cells and 161 holds 10. columns() uses the same formula, and hit testing is
    // wrong if they differ.
    const std::int32_t cols = std::max(1, (width - 1) / cw);
    const auto cell = [&](std::int32_t i, bool isCurrent) {
        const std::int32_t row = i / cols - wnd_.scrollRow();
        const std::int32_t x = i % cols * cw, y = row * ch;
        const std::uint32_t c = p.entries[static_cast<std::size_t>(i)].color;
        painter.setBrush(qcolour(c));
        if (isCurrent) {
            painter.setPen(contrastOf(c));
            // Inset by one pixel: the outline runs from x + 1 to x + cw - 1, between the border
            // lines that the neighbours draw at x and x + cw.
            painter.drawRect(x + 1, y + 1, cw - 2, ch - 2);
        } else {
            painter.setPen(QColor(0x33, 0x33, 0x33));
            painter.drawRect(x, y, cw, ch);
        }
    };
    const std::int32_t first = wnd_.scrollRow() * cols;
    // The extra row covers one that is cut off at the bottom: a height of 70 with cells of 16
    // gives 4 + 1 rows. The entry count limits the last, partly filled row.
    const std::int32_t last = std::min(n, first + (image.surface().height() / ch + 1) * cols);
    for (std::int32_t i = first; i < last; ++i)
        if (i != current)
            cell(i, false);
    // The current entry last, so that its outline stays on top.
    if (current >= first && current < last)
        cell(current, true);
}

// Presses on a name do nothing here, which leaves them free for the double click that renames.
// Other presses are sorted by clickKind and carried out by click, except for a plain press on the
// current entry.
void PaletteGridHandler::leftDown(const Point &point, bool *capture) {
    const std::int32_t item = wnd_.itemAt(point);
    if (item < 0 || wnd_.onName(point))
        return;
    const PalWnd::Click kind = wnd_.clickKind(QApplication::keyboardModifiers(), item);
    // A plain press on the entry that is current already starts a move.
    if (kind == PalWnd::kTake && item == wnd_.current() && item < wnd_.palette().count()) {
        // A non-negative dragFrom_ marks a running move until buttonUp; cursorResourceAt reads it,
        // so it is set before the cursor is updated. This path skips click, so the entry's colour
        // is not taken again.
        dragFrom_ = item;
        *capture = true;
        wnd_.updateHoverCursor();
        return;
    }
    wnd_.click(kind, item);
}

void PaletteGridHandler::buttonUp(const Point &point) {
    const std::int32_t from = dragFrom_;
    // Cleared before the cursor update, which would otherwise still see a running move and keep
    // the move cursor.
    dragFrom_ = -1;
    if (from < 0)
        return;
    wnd_.updateHoverCursor();
    std::int32_t to = wnd_.itemAt(point);
    // A release outside the items counts as a drop behind the last entry.
    if (to < 0)
        to = wnd_.palette().count();
    // In rows a drop below the old row puts the entry after the row it lands on.
    if (wnd_.detailMode() && to > from && to < wnd_.palette().count())
        ++to;
    const std::int32_t moved = wnd_.palette().moveEntry(from, to);
    // Only the current index follows the moved entry; the foreground colour stays as it was. A
    // negative result leaves the selection alone.
    if (moved >= 0)
        wnd_.selectCurrent(moved);
}

void PaletteGridHandler::rightDown(const Point &point, bool *) {
    const std::int32_t item = wnd_.itemAt(point);
    if (item < 0)
        return;
    QMenu *menu = wnd_.blankMenu();
    if (item < wnd_.palette().count()) {
        // The menu's commands work on current_, so the entry under the pointer has to become
        // current before the menu opens. This also makes its colour the foreground colour.
        wnd_.selectEntry(item);
        menu = wnd_.entryMenu();
    }
    if (menu != nullptr && wnd_.clientArea() != nullptr) {
        const UIPart *part = wnd_.parts.part(PalWnd::kListPart);
        // The point is relative to the list part, so the part's origin is added before the client
        // area maps it to the screen.
        const QPoint at(point.x + (part ? part->rect().x : 0),
                        point.y + (part ? part->rect().y : 0));
        menu->popup(wnd_.clientArea()->mapToGlobal(at));
    }
}

// Renames only in rows, since onName is false in swatch mode. The index is checked here because
// rename does not check it.
void PaletteGridHandler::leftDoubleClick(const Point &point) {
    const std::int32_t item = wnd_.itemAt(point);
    if (item >= 0 && item < wnd_.palette().count() && wnd_.onName(point))
        wnd_.rename(item);
}

// --- the window -------------------------------------------------------------------------------

PalWnd::PalWnd(ColorWindows &windows) : DockUICtrlWnd("パレット"), windows_(windows) {
    // The palette's own cell size is only a starting value; loadStartupPalette replaces it with
    // the one from the settings or from the loaded file.
    cellW_ = std::clamp(palette().cellWidth, ColorPalette::kMinCell, ColorPalette::kMaxCell);
    cellH_ = std::clamp(palette().cellHeight, ColorPalette::kMinCell, ColorPalette::kMaxCell);
    gridParams_.handler = &grid_;
    gridParams_.background = 0xE0E0E0;
    descs_.assign(std::begin(kParts), std::end(kParts));
    // The description points into this object, so gridParams_ and grid_ have to live as long as
    // descs_ is in use.
    descs_[0].params = &gridParams_;
    descs_[0].minWidth = 40;
    descs_[0].minHeight = 20;
    paramMask = 1;
    param0 = displayModeParam(detail_);
    buildMenus();
    windows_.setPal(this);
}

PalWnd::~PalWnd() {
    // Unregisters only itself, so a window registered later in its place stays registered.
    if (windows_.pal() == this)
        windows_.setPal(nullptr);
}

std::span<const UIPartDesc> PalWnd::partTable() {
    return kParts;
}

// The client area is used right after create, so a failed create ends here, before the event
// filter, the recent list and the startup palette.
bool PalWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    if (!create(frame, owner, defaults, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    useTableTitle(*this, defaults);
    clientArea()->installEventFilter(this);
    recent_.readList(nullptr);
    loadStartupPalette();
    return true;
}

QAction *PalWnd::addCommand(QMenu *menu, int id) {
    QAction *a = makeCommandAction(QString::fromUtf8(menuWording(id).menu), id, menu);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, [this, id] {
        // Shift is read when the action fires, not when the menu is built. It makes a recent
        // palette append instead of replace.
        execute(id, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
    });
    return a;
}

void PalWnd::buildMenus() {
    menuBar_ = new QMenuBar(this);
    auto *compact = new CompactMenuBar;
    // QWidget::setStyle does not take ownership, so the menu bar is made the style's parent to
    // delete it.
    compact->setParent(menuBar_);
    menuBar_->setStyle(compact);
    popup_ = new QMenu(this);
    const auto fileItems = [this](QMenu *m) {
        addCommand(m, kNewPalette);
        addCommand(m, kOpenPalette);
        addCommand(m, kAppendPalette);
        QMenu *recent = m->addMenu(QString::fromUtf8("使用したパレット"));
        // Filled each time it opens, so that it follows the list. Both the File menu and the
        // pop-up get a submenu of their own from this lambda.
        connect(recent, &QMenu::aboutToShow, this, &PalWnd::fillRecentMenu);
        m->addSeparator();
        addCommand(m, kSavePalette);
        addCommand(m, kOverwritePalette);
        addCommand(m, kStartupPalette);
    };
    const auto colourItems = [this](QMenu *m) {
        addCommand(m, kAddColor);
        addCommand(m, kDuplicateColor);
        addCommand(m, kRemoveColor);
    };
    const auto viewItems = [this](QMenu *m) {
        addCommand(m, kIconMode)->setCheckable(true);
        addCommand(m, kDetailMode)->setCheckable(true);
        m->addSeparator();
        addCommand(m, kOptions);
    };
    QMenu *file = menuBar_->addMenu(QString::fromUtf8("ファイル(&F)"));
    fileItems(file);
    QMenu *edit = menuBar_->addMenu(QString::fromUtf8("編集(&E)"));
    colourItems(edit);
    QMenu *view = menuBar_->addMenu(QString::fromUtf8("表示(&V)"));
    viewItems(view);
    // The pane menu repeats the menu bar in one pop-up.
    fileItems(popup_);
    popup_->addSeparator();
    colourItems(popup_);
    popup_->addSeparator();
    viewItems(popup_);
    // Enabled and checked states are brought up to date just before a menu shows. The entry and
    // blank menus are not connected; for them execute's own check decides.
    for (QMenu *m : {file, edit, view, popup_})
        connect(m, &QMenu::aboutToShow, this, [this, m] { updateMenu(m); });
    entryMenu_ = new QMenu(this);
    addCommand(entryMenu_, kDuplicateColor);
    addCommand(entryMenu_, kRemoveColor);
    entryMenu_->addSeparator();
    addCommand(entryMenu_, kAddColor);
    blankMenu_ = new QMenu(this);
    addCommand(blankMenu_, kAddColor);
}

void PalWnd::updateMenu(QMenu *menu) {
    for (QAction *a : menu->actions()) {
        const int id = a->data().toInt();
        // Separators and submenu entries carry no command, so their data reads as 0 and they keep
        // their state.
        if (id == 0)
            continue;
        a->setEnabled(commandEnabled(id));
        if (id == kIconMode)
            a->setChecked(!detail_);
        else if (id == kDetailMode)
            a->setChecked(detail_);
    }
}

void PalWnd::fillRecentMenu() {
    // Two submenus share this slot, and sender() tells which one is opening. A direct call has no
    // sender and does nothing.
    auto *menu = qobject_cast<QMenu *>(sender());
    if (menu == nullptr)
        return;
    menu->clear();
    const auto &entries = recent_.entries();
    // The bound keeps the ids within kRecentFirst to kRecentLast, the range that execute maps back
    // to a list index. The digit shown as mnemonic runs 1 to 9 and then 0 for the tenth entry.
    for (std::size_t i = 0; i < entries.size() && i <= kRecentLast - kRecentFirst; ++i) {
        const int id = kRecentFirst + static_cast<int>(i);
        // Each entry carries its command, so its prompt shows while it is highlighted.
        QAction *a =
            makeCommandAction(QString::fromStdString(format("&%d %s", int(i + 1) % 10,
                                                            recent_.displayText(i).c_str())),
                              id, menu);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, id] {
            execute(id, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
        });
    }
    menu->setEnabled(!entries.empty());
}

// Overwriting needs colours, unsaved changes and a file that still exists; the startup palette
// needs only the file. Ids not listed count as enabled, so commandState tests isPaletteCommand
// first.
bool PalWnd::commandEnabled(int id) const {
    const ColorPalette &p = palette();
    switch (id) {
    case kDuplicateColor:
    case kStoreColor:
        return current_ >= 0 && current_ < p.count();
    case kRemoveColor:
        return current_ >= 0 && current_ < p.count() && p.count() > 0;
    case kSavePalette:
        return p.count() > 0;
    case kOverwritePalette:
        return p.count() > 0 && p.modified && fileExists(p.path);
    case kStartupPalette:
        return fileExists(p.path);
    default:
        return true;
    }
}

bool PalWnd::onWindowCommand(int id) {
    return execute(id);
}

bool PalWnd::runCommand(int id) {
    if (!isPaletteCommand(id))
        return false;
    execute(id, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
    // True means that the command belongs to this window, even if it was disabled or the user
    // cancelled it.
    return true;
}

bool PalWnd::commandState(int id, CommandState &state) {
    if (!isPaletteCommand(id))
        return false;
    state.enabled = commandEnabled(id);
    state.checked = (id == kIconMode && !detail_) || (id == kDetailMode && detail_);
    return true;
}

// Carries out one command for the menus and for the program's command routing. Recent palettes are
// a range of ids and are therefore handled before the switch. Cancelled dialogs and refused or
// failed loads return false.
bool PalWnd::execute(int id, bool shift) {
    ColorPalette &p = palette();
    if (id >= kRecentFirst && id <= kRecentLast)
        return openRecent(id - kRecentFirst, shift);
    // Checked again here because a command can arrive without passing through updateMenu. It also
    // guarantees a valid current_ for the duplicate, remove and store cases.
    if (!commandEnabled(id))
        return false;
    std::int32_t loaded = 0;
    switch (id) {
    case kAddColor:
        p.insertEntry(p.count(), windows_.colorSlots().foreground, {});
        selectCurrent(p.count() - 1);
        // Scrolling by 0 rows moves the view just far enough to show the current entry, here the
        // one just added.
        scrollBy(0);
        return true;
    case kDuplicateColor:
        click(kDuplicate, current_);
        return true;
    case kRemoveColor:
        click(kRemove, current_);
        return true;
    case kStoreColor:
        click(kStore, current_);
        return true;
    case kNewPalette: {
        // The palette is cleared only after both the save question and the size dialog were
        // accepted, so cancelling either leaves it untouched.
        if (!askSave())
            return false;
        PaletteOptDlg dlg(this, cellW_, cellH_, false, "パレットの新規作成");
        if (dlg.exec() != QDialog::Accepted)
            return false;
        p.clear();
        current_ = -1;
        setCellSize(dlg.width, dlg.height);
        return true;
    }
    case kOpenPalette:
    case kAppendPalette: {
        const bool append = id == kAppendPalette;
        // Appending discards no colours, so it asks nothing.
        if (!append && !askSave())
            return false;
        const std::int32_t code = openAndLoadPalette(this, p, append, loaded);
        // A negative code means that there is nothing to show or report; 0 is success, and a
        // positive code is a load that failed.
        if (code < 0)
            return false;
        if (code == 0)
            recent_.add(p.path);
        // A file that failed part-way still changed the palette (the colours read before the
        // damage, or the default set): the window shows what it now holds.
        refreshAfterLoad(append);
        return code == 0;
    }
    case kSavePalette:
        return saveWithCells();
    case kOverwritePalette:
        overwrite();
        return true;
    case kStartupPalette:
        if (threadSink().confirmWindow(format(
                "このファイルを起動パレットに設定しますか？\n    path = %s\n", p.path.c_str())) !=
            BoxResult::Ok)
            return false;
        // Only the setting changes; the file is read by loadStartupPalette when a window is
        // created.
        windows_.settings().palFile = p.path;
        return true;
    case kIconMode:
    case kDetailMode:
        setDetailMode(id == kDetailMode);
        return true;
    case kOptions: {
        AppProfile &s = windows_.settings();
        PaletteOptDlg dlg(this, cellW_, cellH_, s.palKeepSize);
        dlg.showAlways = true;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        s.palKeepSize = dlg.always;
        // The size becomes the stored one only when it is to be kept for every palette. Otherwise
        // it applies to this window, and a palette loaded later can replace it.
        if (dlg.always) {
            s.palIconW = dlg.width;
            s.palIconH = dlg.height;
        }
        setCellSize(dlg.width, dlg.height);
        return true;
    }
    default:
        return false;
    }
}

void PalWnd::overwrite() {
    ColorPalette &p = palette();
    if (windows_.settings().checkOvwtPack &&
        threadSink().confirmWindow(format("パレットを上書き保存してよろしいですか？\n    file=%s\n",
                                          p.path.c_str())) != BoxResult::Ok)
        return;
    // The window's cell size is copied into the palette first, so that it is saved along with the
    // colours.
    p.cellWidth = cellW_;
    p.cellHeight = cellH_;
    const std::int32_t code = p.saveAs(p.path, paletteTypeFromExt(p.path));
    if (code != 0) {
        threadSink().warning(
            format("%s\nパレットの保存に失敗しました！\n", paletteErrorText(code).c_str()));
        return;
    }
    const std::string line = format("パレットを保存しました. (%s)\n", p.path.c_str());
    threadSink().trace(line);
    if (frame() != nullptr)
        frame()->setMessageText(QString::fromStdString(line));
}

bool PalWnd::openRecent(std::int32_t n, bool append) {
    if (n < 0 || static_cast<std::size_t>(n) >= recent_.entries().size())
        return false;
    if (!append && !askSave())
        return false;
    // A copy, because the list is changed below by remove or add while the path is still needed.
    const std::string path = recent_.entries()[static_cast<std::size_t>(n)];
    std::int32_t loaded = 0;
    const std::int32_t code = palette().loadFile(path, append, loaded);
    // A file that loads without error but yields no colours is also dropped from the list, only
    // without a warning.
    if (code != 0 || loaded == 0) {
        if (code != 0)
            threadSink().warning(paletteErrorText(code));
        recent_.remove(static_cast<std::size_t>(n));
        // A failed load that was to replace the palette may have changed it already, so the view
        // is brought into line.
        if (!append)
            refreshAfterLoad(false);
        return false;
    }
    recent_.add(path);
    refreshAfterLoad(append);
    return true;
}

// Appending keeps the present cell size, and so does the setting to keep it. The entry matching
// the foreground colour becomes current; an index out of range from find ends up as no selection.
void PalWnd::refreshAfterLoad(bool append) {
    if (!append && !windows_.settings().palKeepSize)
        setCellSize(palette().cellWidth, palette().cellHeight);
    scroll_ = 0;
    selectCurrent(palette().find(windows_.colorSlots().foreground));
}

void PalWnd::loadStartupPalette() {
    AppProfile &s = windows_.settings();
    std::string path = s.palFile;
    // Without a usable startup file the path falls back to default.plt in the user folder, which
    // resolveMaterialFile may then adjust.
    if (!fileExists(path)) {
        path = makeFilePathExt(s.userPath, "default", ".plt");
        s.resolveMaterialFile(path);
    }
    // Set before loading, so that the stored size holds when no file is found; a loaded file's
    // size overrides it unless the size is to be kept.
    setCellSize(s.palIconW, s.palIconH);
    if (!fileExists(path))
        return; // the default colours stay
    std::int32_t loaded = 0;
    if (palette().loadFile(path, false, loaded) == 0) {
        if (!s.palKeepSize)
            setCellSize(palette().cellWidth, palette().cellHeight);
        // A file without colours is not remembered as the startup palette.
        if (loaded > 0)
            s.palFile = path;
    }
    selectCurrent(palette().find(windows_.colorSlots().foreground));
}

// Tells whether the caller may replace or close the palette. An unmodified or empty palette needs
// no question, and an answer other than Yes or Cancel gives up the changes.
bool PalWnd::askSave() {
    ColorPalette &p = palette();
    if (!p.modified || p.count() == 0)
        return true;
    const BoxResult answer =
        threadSink().confirmExecute("カラーパレットは変更されています。\n保存しますか？\n");
    if (answer == BoxResult::Cancel)
        return false;
    if (answer != BoxResult::Yes)
        return true;
    // A save that fails or is cancelled keeps the palette: as Cancel.
    return saveWithCells();
}

bool PalWnd::saveWithCells() {
    ColorPalette &p = palette();
    p.cellWidth = cellW_;
    p.cellHeight = cellH_;
    if (!savePalette(this, p))
        return false;
    // Added after the save, when the palette's path is that of the file written.
    recent_.add(p.path);
    return true;
}

bool PalWnd::queryClose() {
    if (!askSave())
        return false;
    AppProfile &s = windows_.settings();
    // A palette with a file carries its own cell size. Without one the size would be lost on
    // closing, so it goes into the settings, unless the stored size is meant to stay fixed.
    if (!s.palKeepSize && !fileExists(palette().path)) {
        s.palIconW = cellW_;
        s.palIconH = cellH_;
    }
    return true;
}

// Moves only the selection and leaves the foreground colour alone, unlike selectEntry. An index
// outside the palette clears the selection.
void PalWnd::selectCurrent(std::int32_t index) {
    current_ = index >= 0 && index < palette().count() ? index : -1;
    redrawList();
}

void PalWnd::selectEntry(std::int32_t index) {
    if (index < 0 || index >= palette().count())
        return;
    current_ = index;
    ColorSlots &s = windows_.colorSlots();
    s.foreground = palette().entries[static_cast<std::size_t>(index)].color;
    // The other colour spaces are derived from the new foreground before the colour windows
    // refresh, so that they do not show stale values.
    s.recomputeColorSpaces();
    windows_.refreshColorWindows();
    s.notifyChanged();
    scrollBy(0);
    // Needed even after scrollBy, which redraws only when the scroll position changes, while the
    // outline has moved in any case.
    redrawList();
}

PalWnd::Click PalWnd::clickKind(Qt::KeyboardModifiers keys, std::int32_t item) const {
    const bool shift = keys & Qt::ShiftModifier, ctrl = keys & Qt::ControlModifier,
               alt = keys & Qt::AltModifier;
    // On the blank place a click can only add a colour: with Shift, or with any keys when
    // automatic appending is on.
    if (item >= palette().count())
        return shift || windows_.settings().toolListAutoAppend ? kStore : kNone;
    // Key pairs are tested before single keys; otherwise Ctrl+Alt and Ctrl+Shift would end as
    // remove and store.
    if (ctrl && alt)
        return kDuplicate;
    if (ctrl && shift)
        return kInsert;
    if (shift)
        return kStore;
    if (ctrl || alt)
        return kRemove;
    return kTake;
}

void PalWnd::click(Click kind, std::int32_t item) {
    ColorPalette &p = palette();
    const std::uint32_t fg = windows_.colorSlots().foreground;
    switch (kind) {
    case kTake:
        selectEntry(item);
        return;
    case kStore:
        if (item >= 0 && item < p.count()) {
            // Storing replaces the whole entry, so its old name is dropped along with the colour.
            // The entry is written directly, hence the modified flag is set by hand.
            p.entries[static_cast<std::size_t>(item)] = {fg, {}};
            p.modified = true;
            selectCurrent(item);
            return;
        }
        // Storing on the blank place has no entry to replace and becomes an insertion at the end.
        [[fallthrough]];
    case kInsert: {
        const std::int32_t at = std::clamp(item, 0, p.count());
        p.insertEntry(at, fg, {});
        selectCurrent(at);
        return;
    }
    case kDuplicate:
        if (item >= 0 && item < p.count()) {
            // Copied by value, since inserting can move the entries in memory and leave a
            // reference dangling.
            const PaletteEntry copy = p.entries[static_cast<std::size_t>(item)];
            p.insertEntry(item + 1, copy.color, copy.name);
            selectCurrent(item + 1);
        }
        return;
    case kRemove:
        if (p.removeEntry(item)) {
            // Keeps current_ on the same entry: with 5 current, removing 2 makes it 4, removing 5
            // clears it, and removing 7 changes nothing.
            if (item == current_)
                current_ = -1;
            else if (item < current_)
                --current_;
            redrawList();
        }
        return;
    default:
        return;
    }
}

// The index must name an existing entry. If the entered text is empty, the row shows its RGB
// values again.
void PalWnd::rename(std::int32_t index) {
    PaletteEntry &e = palette().entries[static_cast<std::size_t>(index)];
    TextInputDlg dlg(this, "名前(&N)", e.name);
    dlg.caption = e.name.empty() ? "名前を付ける" : "名前の変更";
    if (dlg.exec() != QDialog::Accepted)
        return;
    e.name = dlg.text;
    palette().modified = true;
    redrawList();
}

Box PalWnd::listBox() const {
    const UIPart *part = parts.part(kListPart);
    return part != nullptr ? part->rect() : Box{};
}

std::int32_t PalWnd::columns() const {
    // At least 1, so that a list narrower than one cell, or not yet laid out, does not cause a
    // division by zero in scrollBy.
    return std::max(1, (listBox().w - 1) / cellW_);
}

// Takes a point relative to the list part and gives 0 to the entry count, or -1 outside. Callers
// must test for the count before they read an entry.
std::int32_t PalWnd::itemAt(const Point &point) const {
    const Box box = listBox();
    if (point.x < 0 || point.y < 0 || point.x >= box.w || point.y >= box.h)
        return -1;
    std::int32_t item = 0;
    if (detail_) {
        item = point.y / cellH_ + scroll_;
    } else {
        const std::int32_t col = point.x / cellW_;
        // The strip to the right of the last full column belongs to no cell; without this test it
        // would hit the first cell of the next row.
        if (col >= columns())
            return -1;
        // With 10 columns, scrolled by 2 rows, a point in the second visible row and fourth column
        // gives (1 + 2) * 10 + 3 = 33.
        item = (point.y / cellH_ + scroll_) * columns() + col;
    }
    return item <= palette().count() ? item : -1;
}

bool PalWnd::onName(const Point &point) const {
    if (!detail_)
        return false;
    const std::int32_t item = itemAt(point);
    return item >= 0 && item < palette().count() &&
           point.x >= std::min(2 * cellW_, listBox().w / 2);
}

void PalWnd::setCellSize(std::int32_t w, std::int32_t h) {
    cellW_ = std::clamp(w, ColorPalette::kMinCell, ColorPalette::kMaxCell);
    cellH_ = std::clamp(h, ColorPalette::kMinCell, ColorPalette::kMaxCell);
    // A new cell size changes how many entries fit in a row, so the old row offset would point
    // elsewhere.
    scroll_ = 0;
    redrawList();
}

void PalWnd::scrollBy(std::int32_t rows) {
    const std::int32_t perRow = detail_ ? 1 : columns();
    // Counts the blank place too: 19 entries in 10 columns give 29 / 10 = 2 rows, while 20 give 30
    // / 10 = 3, the third holding only the blank place.
    const std::int32_t total = (palette().count() + perRow) / perRow;
    const std::int32_t visible = std::max(1, listBox().h / cellH_);
    std::int32_t next = std::clamp(scroll_ + rows, 0, std::max(0, total - visible));
    // The current entry stays in view when nothing else asks.
    if (rows == 0 && current_ >= 0) {
        const std::int32_t row = current_ / perRow;
        if (row < next)
            next = row;
        else if (row >= next + visible)
            next = row - visible + 1;
    }
    if (next != scroll_) {
        scroll_ = next;
        redrawList();
    }
}

void PalWnd::redrawList() {
    parts.invalidatePart(kListPart);
}

void PalWnd::setDetailMode(bool detail) {
    if (detail_ == detail)
        return;
    detail_ = detail;
    // param0 follows the mode so that the stored placement brings it back. The scroll offset is
    // reset because a row holds a different number of entries in each mode.
    param0 = displayModeParam(detail);
    scroll_ = 0;
    redrawList();
}

void PalWnd::restoreDisplayMode() {
    // 1 gives rows and 2 gives swatches; the clamp turns larger numbers into swatches and negative
    // ones into rows.
    if (param0 != 0)
        setDetailMode(std::clamp(param0 - 1, 0, 1) == 0);
    // Written again because setDetailMode returns early when the mode is unchanged, which would
    // leave an out-of-range number in place.
    param0 = displayModeParam(detail_);
}

bool PalWnd::restorePlacement() {
    const bool ok = DockUICtrlWnd::restorePlacement();
    // Follows the base call, so that the mode is taken from param0 as the placement left it. The
    // base result is passed on unchanged.
    restoreDisplayMode();
    return ok;
}

bool PalWnd::applyPlacement() {
    const bool ok = DockUICtrlWnd::applyPlacement();
    restoreDisplayMode();
    return ok;
}

// Follows the same rules as leftDown, through the same clickKind, so the cursor shows what a press
// would do. During a move the move cursor holds everywhere, and 0 means no list cursor.
int PalWnd::cursorResourceAt(const Point &point, Qt::KeyboardModifiers keys) const {
    if (grid_.dragFrom() >= 0)
        return kMoveCursor;
    const std::int32_t item = itemAt(point);
    if (item < 0 || onName(point))
        return 0;
    switch (clickKind(keys, item)) {
    case kTake:
        return kTakeCursor;
    case kStore:
        return kStoreCursor;
    case kInsert:
        return kInsertCursor;
    case kDuplicate:
        return kDuplicateCursor;
    case kRemove:
        return kRemoveCursor;
    case kNone:
        break;
    }
    return 0;
}

void PalWnd::updateHoverCursor() {
    QWidget *client = clientArea();
    // Asks for the pointer's global position instead of taking a point, so that it also works
    // after a press or release and not just from a mouse move.
    const QPoint at = client->mapFromGlobal(QCursor::pos());
    if (!client->rect().contains(at))
        return;
    const Box box = listBox();
    const int id =
        cursorResourceAt({at.x() - box.x, at.y() - box.y}, QApplication::keyboardModifiers());
    if (id == 0)
        client->unsetCursor();
    else
        client->setCursor(listCursor(id));
}

bool PalWnd::eventFilter(QObject *watched, QEvent *event) {
    // The move is only observed and still goes on to the base class, whereas the wheel event is
    // consumed below.
    if (watched == clientArea() && event->type() == QEvent::MouseMove)
        updateHoverCursor();
    if (watched == clientArea() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Only the sign of the delta counts, so one wheel event scrolls one row. The step is not
        // 0, so scrollBy does not pull the view back to the current entry.
        scrollBy(wheel->angleDelta().y() > 0 ? -1 : 1);
        return true;
    }
    return DockUICtrlWnd::eventFilter(watched, event);
}

bool PalWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                      std::uint32_t *hintId) {
    if (partIndex != kListPart || point == nullptr)
        return false;
    const Box box = listBox();
    const std::int32_t item = itemAt({point->x - box.x, point->y - box.y});
    if (item < 0)
        return false;
    const ColorPalette &p = palette();
    *hintId = 0x80000000u | (static_cast<std::uint32_t>(std::min(item, p.count())) & 0xFFF) << 16 |
              (*hintId & 0xFFFF);
    // The id holds the item's low 12 bits above the caller's low 16 bits, so item 5 gives 0x8005
    // in the upper half. The text is built only when hintChanged accepts the id.
    if (!hintChanged(*this, *hintId))
        return false;
    std::string s;
    if (item < p.count()) {
        const PaletteEntry &e = p.entries[static_cast<std::size_t>(item)];
        // Entries are numbered from 1 in the hint. A name takes the place of the RGB values, as in
        // the painted rows.
        s = e.name.empty() ? format("色%d： R=%d, G=%d, B=%d", item + 1, e.color >> 16 & 0xFF,
                                    e.color >> 8 & 0xFF, e.color & 0xFF)
                           : format("色%d： %s", item + 1, e.name.c_str());
        s += " ： [クリック]取得、[Alt+クリック]削除、[Shift+クリック]保存、[Ctrl+Shift+クリック]"
             "挿入、[Ctrl+Alt+クリック]複製、[ドラッグ]移動";
    } else {
        // The wording depends on the same setting by which clickKind decides whether a plain click
        // on the blank place adds a colour.
        s = std::string("カラーパレット : ") + (windows_.settings().toolListAutoAppend
                                                    ? "[クリック]新規追加"
                                                    : "[Shift+クリック]新規追加");
    }
    *text = QString::fromStdString(s);
    return true;
}

} // namespace morvane
