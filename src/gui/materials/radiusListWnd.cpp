/*
 * Keeps two lists of pen sizes, radii for plain tips and zooms for image tips, and shows the one
 * that fits the pen as a grid of icons. readPen() copies the pen's tip into work_ and points
 * current_ at the matching list; the editing, drawing and hint code then works through current_. A
 * click, menu command or step ends in one of the entry methods, which change the list or send a
 * value to the pen through links. Drawing uses work_ as a scratch tip, set to each entry's value
 * in turn, and keeps finished icons in the entries until the tip's other properties change.
 */
#include "gui/materials/radiusListWnd.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "gui/base/fileMruDlg.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialImport_p.h"
#include "gui/materials/materialListGlue_p.h"
#include "gui/materials/materialMenus.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/toolWndFrame.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <filesystem>

namespace morvane {

namespace {

// The part at design size: the radius list alone.
const UIPartDesc kParts[] = {
    {0, kUIList, 5, 5, 182, 129, 0, 0, 0, 0, 0x6, 0x3003, nullptr, nullptr},
};

// Frame of the selected cell while its value is also the pen's present size.
constexpr ListColour kRed = 0x0000FF;
// Frame of the selected cell when the pen has moved to another size, or when the cell could not be
// drawn as an icon.
constexpr ListColour kDarkRed = 0x0000AA;
constexpr ListColour kGrey = 0x333333;

bool isDefaultTitle(const std::string &title) {
    std::string t = title;
    // The cast to unsigned char matters: tolower() is undefined for negative values, which the
    // bytes of a non-ASCII file name can be.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t == "default";
}

// Copies box of src to at of dst, clipped to both images.
void copyClipped(DibCore &dst, Point at, const DibCore &src, Box box) {
    if (!src.isValid() || !dst.isValid())
        return;
    // The size is cut to what remains right of and below both origins: a 48 wide box copied to x
    // 160 of a 182 wide image becomes 22 wide. A negative destination is not shifted into view;
    // nothing is copied.
    box.w = std::min({box.w, src.width - box.x, dst.width - at.x});
    box.h = std::min({box.h, src.height - box.y, dst.height - at.y});
    if (at.x < 0 || at.y < 0 || box.w <= 0 || box.h <= 0)
        return;
    dst.copyRect(at, src, box);
}

} // namespace

// The icon list part of the window and its handler.
struct RadiusListWnd::List : MaterialListGlue {
    explicit List(RadiusListWnd &w) : wnd(w) {}
    std::int32_t itemCount() override { return wnd.current_->count(); }
    std::int32_t selectedIndex() override { return wnd.current_->validSelected(); }
    Size iconCell(std::int32_t kind, bool onlyAsk) override {
        const std::int32_t side = iconCellSide(kind);
        // With onlyAsk the caller just wants the size, so the window's own icon kind must stay as
        // it is.
        if (!onlyAsk)
            wnd.iconKind_ = std::clamp(kind, 0, 2);
        return {side, side};
    }
    bool paintCell(std::int32_t n, DibDC32 &target, const Box &cell) override {
        return wnd.drawCell(n, target, cell);
    }
    bool action(std::int32_t mode, std::int32_t n, std::int32_t second) override {
        return wnd.onListAction(mode, n, second);
    }
    // The cell index is ignored: the same menu opens wherever the click fell, and its commands act
    // on the selected entry.
    void contextMenu(std::int32_t, QPoint at) override {
        wnd.openPopup(materialMenus::radiusPopup(), at);
    }
    // The window owns this object through list_, so the reference stays valid as long as the
    // handler exists.
    RadiusListWnd &wnd;
};

RadiusListWnd::RadiusListWnd(AppProfile &profile, std::string profileFolder,
                             std::int32_t brushPrevSizeMax)
    : MaterialListWnd("半径リスト", {kIconSmall, kIconStandard, kIconLarge}), profile_(profile),
      profileFolder_(std::move(profileFolder)), brushPrevSizeMax_(brushPrevSizeMax),
      list_(std::make_unique<List>(*this)) {
    setObjectName(QStringLiteral("radiusListWnd"));
    radii_.minimum = 1;
    // The application limit is in hundredths of a pixel and the list counts in tenths: a limit of
    // 50000 would give 5000, which is 500.0 pixels.
    radii_.maximum = static_cast<std::uint32_t>(appLimits().maxBrushRadiusHundredths / 10);
    zooms_.minimum = 1;
    zooms_.maximum = static_cast<std::uint32_t>(PenShapeObj().zoomRange().second);
    paramMask = 3;
    loadStartupLists();
}

RadiusListWnd::~RadiusListWnd() = default;

// Used both for loading at startup and by autoSave(), so what one writes the other finds again.
std::string RadiusListWnd::defaultPath(const PenValueList &list) const {
    return (std::filesystem::path(profileFolder_) / ("default" + list.extension)).string();
}

void RadiusListWnd::loadStartupLists() {
    for (PenValueList *list : {&radii_, &zooms_}) {
        // A load that returns 0 is treated like a missing list, and the built-in defaults take its
        // place.
        if (profileFolder_.empty() || list->load(defaultPath(*list), false) == 0) {
            list->fillDefaults();
            // Defaults are not the user's edits; without this reset, openList() would ask to save
            // them.
            list->changed = false;
        }
    }
}

bool RadiusListWnd::createWindow(ToolWndFrame *frame, QWidget *owner,
                                 const DockWndDefault &defaults) {
    const auto &descs = list_->describe(kParts, 0, iconKind_, 907, profile_.toolListAutoAppend,
                                        !profile_.radiusAutoSort, true);
    // The canvas size here is just a start: renderIcon() creates it again at the side of the
    // current icon kind.
    if (!create(frame, owner, defaults, descs.data(), static_cast<int>(descs.size())) ||
        !canvas_.create(48, 48, true)) {
        threadSink().warning("RadiusListWnd::create: failed to initialize interfaces!");
        return false;
    }
    list_->attach(*this);
    // Comes last because it selects, scrolls and lays out the list, which has to be attached by
    // then.
    syncFromPen(true, true);
    return true;
}

std::span<const MenuTable *const> RadiusListWnd::menuBarTables() const {
    return materialMenus::radiusBar();
}

const MenuTable &RadiusListWnd::tabMenuTable() const {
    return materialMenus::radiusPopup();
}

void RadiusListWnd::relayoutList() {
    list_->relayout();
}
void RadiusListWnd::redrawList() {
    list_->redraw();
}
void RadiusListWnd::onBaseShow(bool shown) {
    if (shown)
        redrawList();
}

void RadiusListWnd::ensureVisible(std::int32_t index) {
    list_->ensureVisible(index);
}

void RadiusListWnd::setIconKind(std::int32_t kind) {
    kind = std::clamp(kind, 0, 2);
    // Both copies of the kind are compared because the list handler's iconCell() can change
    // iconKind_ without passing through here. Checking one alone could leave the list part at the
    // old size.
    if (kind == iconKind_ && list_->iconKind() == kind)
        return;
    iconKind_ = kind;
    list_->setIconKind(kind);
    relayoutList();
}

// --- reading and setting the pen -------------------------------------------------------------

bool RadiusListWnd::readPen() {
    // Without a link, a tip or a successful copy the result is false, and current_ keeps pointing
    // at the list used before.
    const PenShapeObj *tip = links.tip ? links.tip() : nullptr;
    if (tip == nullptr || !work_.assign(*tip))
        return false;
    fingerprint_ = 0;
    if (work_.hasImage()) {
        current_ = &zooms_;
        zooms_.current = tip->zoom;
        fingerprint_ = work_.checksum; // the copy's image CRC, taken by assign
    } else {
        current_ = &radii_;
        // Hundredths become tenths by integer division, so a radius of 1234 is held as 123, shown
        // as 12.3.
        radii_.current = tip->params.shape.radius / 10;
    }
    return true;
}

// Call this after the pen changed elsewhere. selectNearest moves the selection to the entry
// closest to the pen's size; without it the selection stays and just the comparison value is
// refreshed.
bool RadiusListWnd::syncFromPen(bool selectNearest, bool scroll) {
    if (!readPen())
        return false;
    if (selectNearest && current_->count() > 0)
        current_->selected = current_->nearestIndex(current_->current);
    if (scroll)
        ensureVisible(current_->validSelected());
    relayoutList();
    return true;
}

bool RadiusListWnd::applyEntry(std::int32_t index, bool scroll) {
    if (!current_->isValidIndex(index))
        return false;
    std::int32_t value = current_->valueAt(index);
    if (!work_.hasImage())
        value *= 10; // tenths of a pixel to the pen's hundredths
    // The selection moves only after the pen has taken the value, so a refused size leaves the
    // list as it was.
    if (!links.setSize || !links.setSize(value))
        return false;
    current_->selected = index;
    // Reads the pen back so that current equals the applied value; otherwise drawCell() would
    // frame the new selection in dark red. The nearest search is off because it could pick another
    // entry with the same value.
    syncFromPen(false, scroll);
    if (links.useBrushTool)
        links.useBrushTool();
    return true;
}

// --- editing -----------------------------------------------------------------------------

bool RadiusListWnd::storeEntry(std::int32_t n) {
    if (!current_->isValidIndex(n))
        return false;
    // Refreshes current, so the entry receives the pen's size of this moment and not that of the
    // last sync.
    readPen();
    current_->setValue(n, current_->current);
    current_->selected = n;
    redrawList();
    return true;
}

bool RadiusListWnd::insertEntry(std::int32_t n) {
    // Precedes the range check because it may switch current_ to the other list, and the index
    // must fit the list that is then changed. An index equal to the count appends.
    readPen();
    if (n < 0 || n > current_->count())
        return false;
    current_->insert(n, current_->current);
    current_->selected = n;
    relayoutList();
    return true;
}

bool RadiusListWnd::duplicateEntry(std::int32_t n) {
    if (!current_->isValidIndex(n))
        return false;
    current_->insert(n, current_->valueAt(n));
    // The two equal entries now sit at n and n + 1, and the second is selected: duplicating index
    // 1 of 5, 8, 12 gives 5, 8, 8, 12 with index 2 selected.
    current_->selected = n + 1;
    relayoutList();
    return true;
}

bool RadiusListWnd::moveEntry(std::int32_t from, std::int32_t to) {
    PenValueList &l = *current_;
    // The target is a gap between entries counted before the removal, so the count itself is valid
    // and means the end.
    if (from == to || !l.isValidIndex(from) || to < 0 || to > l.count())
        return false;
    // Moving the whole entry takes its cached icon along, so it need not be rendered again.
    PenValueEntry moved = std::move(l.entries[static_cast<std::size_t>(from)]);
    l.entries.erase(l.entries.begin() + from);
    // Removing the entry shifts the later gaps down by one: moving index 1 to gap 3 in A, B, C, D
    // inserts at 2 and gives A, C, B, D.
    std::int32_t at = from < to ? to - 1 : to;
    at = std::min(at, l.count());
    l.entries.insert(l.entries.begin() + at, std::move(moved));
    l.selected = at;
    // The entries were edited directly here, so the change has to be noted by hand.
    l.changed = true;
    relayoutList();
    return true;
}

bool RadiusListWnd::deleteEntry(std::int32_t n) {
    PenValueList &l = *current_;
    if (!l.isValidIndex(n))
        return false;
    l.removeAt(n);
    // Keeps the same entry selected when one before it goes: with 4 selected, deleting 1 leaves 3.
    if (l.selected > n)
        --l.selected;
    // Deleting the selected last entry selects the new last one; an emptied list ends at -1.
    if (l.selected >= l.count())
        l.selected = l.count() - 1;
    // The entry that is now selected goes to the pen as well, so a deletion can change the brush
    // size. If the pen refuses it, the deletion still stands.
    if (l.count() > 0)
        applyEntry(l.selected, false);
    relayoutList();
    // Marked through l, not current_, because applyEntry() reads the pen again and may have
    // switched lists.
    l.changed = true;
    return true;
}

bool RadiusListWnd::sortCurrent() {
    if (!profile_.radiusAutoSort || !current_->sortByValue())
        return false;
    relayoutList();
    return true;
}

bool RadiusListWnd::onListAction(std::int32_t action, std::int32_t index, std::int32_t second) {
    bool done = false;
    switch (action) {
    case UIListHandler::kClickPlain:
        // Applying an entry alters no value in the list, so it returns before the sort below.
        return applyEntry(index, false);
    case UIListHandler::kClickShift:
        // Shift on the empty cell past the end adds the pen's size; on an existing entry it
        // overwrites that entry.
        done = index >= current_->count() ? insertEntry(current_->count()) : storeEntry(index);
        break;
    case UIListHandler::kClickShiftCtrl:
        done = insertEntry(index);
        break;
    case UIListHandler::kClickCtrlAlt:
        // A copy next to its equal keeps a sorted list sorted, and so does a deletion, so both
        // skip the sort.
        return duplicateEntry(index);
    case UIListHandler::kClickCtrlOrAlt:
        return deleteEntry(index);
    case UIListHandler::kClickMove:
        // Manual moves are refused while auto-sort is on, since the next sort would undo them.
        return !profile_.radiusAutoSort && moveEntry(index, second);
    default:
        return false;
    }
    // Reached after a store or insert, which can put a value out of order. The result reports the
    // edit, whether or not a sort followed.
    if (done)
        sortCurrent();
    return done;
}

bool RadiusListWnd::stepEntry(std::int32_t direction) {
    const std::int32_t count = current_->count();
    if (count < 2)
        return false;
    const std::int32_t sel = current_->validSelected();
    std::int32_t next = 0;
    // Steps wrap around: with four entries, forward from 3 goes to 0 and back from 0 goes to 3.
    // With nothing selected (-1), forward starts at the first entry and backward at the last.
    if (direction > 0)
        next = sel < 0 || sel + 1 >= count ? 0 : sel + 1;
    else
        next = sel - 1 < 0 ? count - 1 : sel - 1;
    // Scrolls, unlike a click, because the next entry may lie outside the visible part.
    return applyEntry(next, true);
}

// --- files -------------------------------------------------------------------------------

std::int32_t RadiusListWnd::openList() {
    PenValueList &l = *current_;
    if (l.changed) {
        const std::int32_t answer = l.askSave();
        // Cancel stops here with the list untouched; No goes on and gives up the changes.
        if (answer == static_cast<std::int32_t>(BoxResult::Cancel))
            return 0;
        // A save that fails or is cancelled keeps the changes: it counts as Cancel.
        if (answer == static_cast<std::int32_t>(BoxResult::Yes) && !saveListAs())
            return 0;
    }
    const std::string filter = printfText("ペン%sリスト (*%s)|*%s||", l.name.c_str(),
                                          l.extension.c_str(), l.extension.c_str());
    std::string path;
    if (!runFileMruDialog(this, true, printfText("ペン%sリストを開く", l.name.c_str()), l.extension,
                          filter, profile_.shapePath, path))
        return 0;
    // The old entries go only now, after the prompt and the file dialog, so cancelling either
    // keeps the list.
    l.clear();
    l.changed = false;
    (isZoomList() ? zoomKeyValid_ : radiusKeyValid_) = false;
    const std::int32_t read = l.load(path, true);
    // An unreadable or empty file leaves no entries, and the defaults fill the list so that there
    // is something to pick.
    if (l.count() == 0) {
        threadSink().warning("リストが空のため初期化します...\n");
        l.fillDefaults();
    }
    sortCurrent();
    relayoutList();
    syncFromPen(true, true);
    return read;
}

bool RadiusListWnd::saveListAs() {
    PenValueList &l = *current_;
    if (l.count() == 0)
        return false;
    // The present file name is suggested unless it is the default one, which the check after the
    // dialog can refuse.
    const std::string suggested = isExistingFile(l.path) && !isDefaultTitle(fileTitle(l.path))
                                      ? fileTitle(l.path)
                                      : std::string();
    const std::string filter = printfText("ペン%sリスト (*%s)|*%s||", l.name.c_str(),
                                          l.extension.c_str(), l.extension.c_str());
    std::string path;
    if (!runFileMruDialog(this, false, printfText("ペン%sリストの保存", l.name.c_str()),
                          l.extension, filter, profile_.shapePath, path, suggested))
        return false;
    // The default lists are the auto-save's own files.
    if (profile_.radiusAutoSave && isExistingFile(path) && isDefaultTitle(fileTitle(path))) {
        threadSink().warning(printfText("%s という名前では保存できません!", "default"));
        return false;
    }
    return l.save(path) > 0; // the list is not empty: nothing written is a failure
}

bool RadiusListWnd::autoSave() {
    // Both lists are handed to save(), not just the one on show. The result is true even when the
    // setting is off or there is no profile folder.
    if (profile_.radiusAutoSave && !profileFolder_.empty()) {
        radii_.save(defaultPath(radii_));
        zooms_.save(defaultPath(zooms_));
    }
    return true;
}

void RadiusListWnd::dropZoomIcons() {
    zooms_.dropCells();
    // Marks the key as stale too, so the next drawCell() records a fresh one for the zoom list.
    zoomKeyValid_ = false;
    redrawList();
}

// --- commands ------------------------------------------------------------------------------

bool RadiusListWnd::ownCommand(int id) {
    // May be -1 with nothing selected; the entry methods reject that index, and the command then
    // shows its error.
    const std::int32_t sel = current_->validSelected();
    switch (id) {
    case kStore:
        if (!storeEntry(sel))
            showAppError(61);
        return true;
    case kAppend:
        if (!insertEntry(current_->count()))
            showAppError(57);
        return true;
    case kDuplicate:
        if (!duplicateEntry(sel))
            showAppError(58);
        return true;
    case kDelete:
        if (!deleteEntry(sel))
            showAppError(59);
        return true;
    case kOpen:
        // The command counts as handled even if the user cancels; false is kept for ids this
        // window doesn't know.
        openList();
        return true;
    case kSaveAs:
        saveListAs();
        return true;
    case kAutoSave:
        profile_.radiusAutoSave = !profile_.radiusAutoSave;
        return true;
    case kAutoSort:
        profile_.radiusAutoSort = !profile_.radiusAutoSort;
        // Switching the option on sorts at once; switching it off leaves the entries in their
        // present order.
        if (profile_.radiusAutoSort)
            sortCurrent();
        return true;
    default:
        return false;
    }
}

bool RadiusListWnd::ownState(int id, CommandState &state) {
    const bool selected = current_->validSelected() >= 0;
    switch (id) {
    case kStore:
    case kDuplicate:
    case kDelete:
        // These three act on the selected entry and would fail without one.
        state.enabled = selected;
        return true;
    case kAppend:
    case kOpen:
        return true;
    case kSaveAs:
        state.enabled = current_->count() > 0;
        return true;
    case kAutoSave:
        state.checked = profile_.radiusAutoSave;
        return true;
    case kAutoSort:
        state.checked = profile_.radiusAutoSort;
        return true;
    default:
        return false;
    }
}

// --- drawing -------------------------------------------------------------------------------

bool RadiusListWnd::prepareWorkingTip(std::int32_t value) {
    // Puts the value into the scratch tip and tells whether it was taken exactly. False sends
    // drawCell() to the plain fallback cell.
    if (work_.hasImage()) {
        if (work_.zoom != value)
            work_.setZoom(value); // a zoom outside the tip's range keeps the old one
        return work_.zoom == value;
    }
    // Clamped in 64 bits so that a negative value compares as negative with the limits and rises
    // to the minimum, not to a huge unsigned number.
    const auto clamped = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, current_->minimum, current_->maximum));
    // Tenths back to the tip's hundredths. With a minimum of 1, a value of 0 sets a radius of 10
    // and returns false, as the tip no longer shows the entry's own size.
    work_.params.shape.radius = clamped * 10;
    return clamped == value;
}

std::string RadiusListWnd::labelText(std::int32_t n) {
    if (!current_->isValidIndex(n))
        return {};
    // Changes work_ as a side effect: afterwards the scratch tip holds this entry's size.
    prepareWorkingTip(current_->valueAt(n));
    std::string text;
    work_.sizeLabel(text);
    return text;
}

void RadiusListWnd::drawFallback(DibDC32 &target, const Box &cell, std::int32_t n) {
    Box box = cell;
    target.fillBoxClipped(box, 0xFFBBBBBB);
    const std::int32_t v = current_->valueAt(n);
    // The text comes from the stored value, not from work_, which may hold a clamped or older size
    // here: 125 reads 12.5 as a radius, 80 reads 80% as a zoom.
    const std::string text = work_.hasImage() ? printfText("%3d%%", v)
                                              : printfText("%4.1f", static_cast<double>(v) / 10.0);
    labels_.draw(target, Box{cell.x + 2, cell.y + cell.h - 10, cell.w - 4, 11},
                 QString::fromStdString(text), false, 0x333333);
}

// Expects work_ to hold the entry's value already, as drawCell() arranges. On false the caller
// draws the fallback cell.
bool RadiusListWnd::renderIcon(DibDC32 &target, const Box &cell, std::int32_t n) {
    const std::int32_t side = iconCellSide(iconKind_);
    if (!canvas_.create(side, side, true))
        return false;
    canvas_.fillAll(0xFFF8F8F8);
    // Limits are in 16.16 fixed point. This one is half the side, rounded up, less a margin of 2:
    // 22 for a side of 48. A side of 16 would give 6, which is raised to 8.
    renderer_.firstLimit = std::max(side - side / 2 - 2, 8) << 16;
    renderer_.fit = profile_.penImgPrevClip ? 1 : 0;
    renderer_.secondLimit = (brushPrevSizeMax_ / 2) << 16;
    if (!renderer_.setTarget(&canvas_) || !renderer_.setShape(work_, 0x000000))
        return false;
    copyClipped(target, Point{cell.x, cell.y}, canvas_, Box{0, 0, side, side});
    labels_.draw(target, Box{cell.x + 2, cell.y + cell.h - 10, cell.w - 4, 11},
                 QString::fromStdString(labelText(n)), false, 0x000000);
    if (renderer_.limited)
        drawReducedMark(target, cell, iconKind_);
    // The finished cell is kept; without memory it is simply drawn again next time.
    auto cached = std::make_unique<Dib32>();
    if (cached->create(side, side, true)) {
        // Copied from the target, not from canvas_, so the stored icon includes the label and the
        // reduced mark. The frame is drawn later by drawCell() and stays out, since it changes
        // with the selection.
        copyClipped(*cached, Point{0, 0}, target, Box{cell.x, cell.y, side, side});
        current_->entries[static_cast<std::size_t>(n)].cell = std::move(cached);
    }
    return true;
}

bool RadiusListWnd::drawCell(std::int32_t n, DibDC32 &target, const Box &cell) {
    if (!current_->isValidIndex(n))
        return false;
    const std::int32_t value = current_->valueAt(n);
    const bool selected = n == current_->validSelected();
    // A selected entry is bright red only while the pen still has its value; after the pen's size
    // changes elsewhere it turns dark red.
    ListColour frame = selected ? (current_->current == value ? kRed : kDarkRed) : kGrey;
    // A value the tip can't take gets a grey cell with its number, and nothing is cached for it.
    if (!prepareWorkingTip(value)) {
        drawFallback(target, cell, n);
        drawFrameRect(target, cell, selected ? kDarkRed : kGrey);
        return true;
    }
    // The key collects what shapes every icon of the list alike. The entry's own value is left out
    // because each entry keeps its own cell.
    CacheKey key;
    key.side = iconCellSide(iconKind_);
    key.curve = work_.params.curve;
    key.flattening = work_.params.shape.flattening;
    key.angle = work_.params.shape.angle;
    key.minRadius = work_.params.shape.minRadius;
    key.options = work_.params.options;
    // The image checksum matters for zoom icons; radius icons show no image and use 0.
    key.crc = isZoomList() ? fingerprint_ : 0;
    // Each list has its own key, so changing between a plain and an image tip doesn't throw away
    // the other list's icons.
    CacheKey &held = isZoomList() ? zoomKey_ : radiusKey_;
    bool &valid = isZoomList() ? zoomKeyValid_ : radiusKeyValid_;
    if (!valid || !(held == key)) {
        // One differing property, such as the angle, makes all cells of this list outdated; they
        // are rendered again one by one as they are painted.
        current_->dropCells();
        held = key;
        valid = true;
    }
    const auto &cached = current_->entries[static_cast<std::size_t>(n)].cell;
    if (cached) {
        copyClipped(target, Point{cell.x, cell.y}, *cached,
                    Box{0, 0, cached->width, cached->height});
    } else if (!renderIcon(target, cell, n)) {
        drawFallback(target, cell, n);
        // Rendering failed, so the bright red is withdrawn even if the value matches the pen.
        frame = selected ? kDarkRed : kGrey;
    }
    drawFrameRect(target, cell, frame);
    return true;
}

// --- hints ---------------------------------------------------------------------------------

QString RadiusListWnd::hintText(std::int32_t n) const {
    const PenValueList &l = *current_;
    std::string text;
    if (l.isValidIndex(n)) {
        const std::int32_t v = l.valueAt(n);
        text = isZoomList()
                   ? printfText("ブラシズーム%d： %s ： ", n + 1, printfText("%3d%%", v).c_str())
                   : printfText("ブラシ半径%d： %s ： ", n + 1,
                                printfText("%4.1f", static_cast<double>(v) / 10.0).c_str());
        text += "[クリック]取得、[Alt+クリック]削除、[Shift+クリック]保存、[Ctrl+Shift+クリック]"
                "挿入、[Ctrl+Alt+クリック]複製";
        // Dragging is offered under the same condition that onListAction() sets for a move.
        if (!profile_.radiusAutoSort)
            text += "、[ドラッグ]移動";
    } else {
        text = isZoomList() ? "ブラシ ズームリスト ： " : "ブラシ 半径リスト ： ";
        // Names the click that adds an entry on the empty cell, which depends on the auto-append
        // setting.
        text += profile_.toolListAutoAppend ? "[クリック]新規追加" : "[Shift+クリック]新規追加";
    }
    return QString::fromStdString(text);
}

bool RadiusListWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                             std::uint32_t *hintId) {
    if (text == nullptr)
        return false;
    // Outside the list part the hint is emptied and reported as handled.
    if (partIndex != 0 || point == nullptr) {
        text->clear();
        return true;
    }
    const std::int32_t n = list_->hitItem(*point);
    if (n < 0)
        return false;
    // Positions past the end count as the one empty cell after the last entry.
    const std::int32_t index = std::min(n, current_->count());
    // Identifies the hint: bit 31 is set, bits 16 to 23 hold the index, bit 24 marks the zoom list
    // and bit 25 the empty cell. Entry 2 of the zoom list gives 0x81020000 before the caller's low
    // 16 bits are added.
    std::uint32_t key = 0x80000000u | (static_cast<std::uint32_t>(index & 0xFF) << 16);
    if (isZoomList())
        key |= 1u << 24;
    if (index >= current_->count())
        key |= 1u << 25;
    if (hintId != nullptr) {
        key |= *hintId & 0xFFFFu;
        // The pane already shows this hint, so the text is left alone and nothing is updated while
        // the pointer stays in one cell.
        if (frame() != nullptr && static_cast<std::uint32_t>(frame()->hintPaneId()) == key)
            return false;
        *hintId = key;
    }
    *text = hintText(index);
    return true;
}

} // namespace morvane
