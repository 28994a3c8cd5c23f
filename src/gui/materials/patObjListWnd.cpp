/*
 * Runs the windows that show a list of tiled materials with their fields, toggles, preview and set
 * files. Clicks and entries arrive through small handler structs, menu commands through
 * ownCommand; they change the holder and then go through selectItem or selectAndApply, which bring
 * the holder's index, highlighted_ and the parts into line. selectItem just moves the selection,
 * while applyCurrent updates the holder, repaints the preview and tells the applied link. changed_
 * records unsaved edits: offerSave reads it before a set is replaced, and a successful save clears
 * it. Derived windows supply the parts table and may replace the drawing and the imports.
 */
#include "gui/materials/patObjListWnd.h"

#include "core/base/appException.h"
#include "core/base/menuModel.h"
#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "core/fileio/blockFileCodes.h"
#include "core/materials/materialHolder.h"
#include "gui/base/fileMruDlg.h"
#include "gui/base/recentFileList.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialImport_p.h"
#include "gui/materials/materialListGlue_p.h"
#include "gui/materials/materialMenus.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiChoicePart.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <filesystem>

namespace morvane {

namespace {

// The parts at design size, indexed by their ids (kList to kContrastArrows).
const UIPartDesc kParts[] = {
    {0, kUIList, 5, 5, 182, 36, 0, 0, 0, 0, 0x6, 0x3003, nullptr, nullptr},
    {1, kUIChoice, 6, 44, 174, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
    {2, kUILabel, 7, 66, 30, 14, 0, 0, 0, 0, 0x24, 0x20, "移動X", nullptr},
    {3, kUINumEdit, 38, 66, 30, 16, 0, 0, 0, 0, 0x10000, 0x20, nullptr, nullptr},
    {4, kUIImage, 68, 66, 12, 16, 0, 0, 0, 0, 0x0, 0x20, nullptr, nullptr},
    {5, kUILabel, 7, 84, 30, 14, 0, 0, 0, 0, 0x24, 0x20, "移動Y", nullptr},
    {6, kUINumEdit, 38, 84, 30, 16, 0, 0, 0, 0, 0x10000, 0x20, nullptr, nullptr},
    {7, kUIImage, 68, 84, 12, 16, 0, 0, 0, 0, 0x0, 0x20, nullptr, nullptr},
    {8, kUILabel, 7, 102, 30, 14, 0, 0, 0, 0, 0x24, 0x20, "ズーム", nullptr},
    {9, kUINumEdit, 38, 102, 30, 16, 0, 0, 0, 0, 0x10000, 0x20, nullptr, nullptr},
    {10, kUIImage, 68, 102, 12, 16, 0, 0, 0, 0, 0x0, 0x20, nullptr, nullptr},
    {11, kUICheck, 90, 66, 40, 14, 0, 0, 0, 0, 0x24, 0x20, "反転", nullptr},
    {12, kUICheck, 135, 66, 40, 14, 0, 0, 0, 0, 0x24, 0x20, "反復", nullptr},
    {13, kUICanvas, 8, 124, 170, 60, 0, 0, 0, 0, 0x6, 0x21, nullptr, nullptr},
    {14, kUILabel, 90, 84, 49, 14, 0, 0, 0, 0, 0x24, 0x20, "明度", nullptr},
    {15, kUINumEdit, 138, 84, 30, 16, 0, 0, 0, 0, 0x10000, 0x20, nullptr, nullptr},
    {16, kUIImage, 168, 84, 12, 16, 0, 0, 0, 0, 0x0, 0x20, nullptr, nullptr},
    {17, kUILabel, 90, 102, 49, 14, 0, 0, 0, 0, 0x24, 0x20, "コントラスト", nullptr},
    {18, kUINumEdit, 138, 102, 30, 16, 0, 0, 0, 0, 0x10000, 0x20, nullptr, nullptr},
    {19, kUIImage, 168, 102, 12, 16, 0, 0, 0, 0, 0x0, 0x20, nullptr, nullptr},
};

constexpr int kItemMenuFirst = 1180;

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for the
// negative values a plain char can hold.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

// --- the parts' handlers ---------------------------------------------------------------------

struct PatObjListWnd::List : MaterialListGlue {
    explicit List(PatObjListWnd &w) : wnd(w) {}
    std::int32_t itemCount() override { return wnd.holder_ ? wnd.holder_->count() : 0; }
    // The list marks highlighted_, which is kept apart from the holder's index; drawItemCell
    // frames the two differently when they part.
    std::int32_t selectedIndex() override { return wnd.highlighted_; }
    Size iconCell(std::int32_t kind, bool onlyAsk) override {
        // With onlyAsk the caller wants the size alone, so the window's icon kind must stay as it
        // is.
        if (!onlyAsk)
            wnd.iconKind_ = std::clamp(kind, 0, 2);
        const std::int32_t side = iconCellSide(kind);
        return {side, side};
    }
    bool paintCell(std::int32_t n, DibDC32 &target, const Box &cell) override {
        // This test is what lets drawItemCell use the holder and the index without checking them
        // again.
        if (wnd.holder_ == nullptr || !wnd.holder_->isValidIndex(n))
            return false;
        wnd.drawItemCell(n, target, cell);
        return true;
    }
    bool action(std::int32_t mode, std::int32_t n, std::int32_t second) override {
        // Clicks are refused while the window is busy, so items do not shift beneath a dialog that
        // still works with an index, as in renameItem.
        return !wnd.isBusy() && wnd.onListAction(mode, n, second);
    }
    void contextMenu(std::int32_t n, QPoint at) override { wnd.contextMenu(n, at); }
    void openItem(std::int32_t n) override { wnd.editOrRename(n); }
    PatObjListWnd &wnd;
};

// Lets the user pick the current item by name. Everything is read from the holder when asked, so
// the choice keeps no copy that could fall behind the list.
struct PatObjListWnd::ItemChoice : UIChoiceHandler {
    explicit ItemChoice(PatObjListWnd &w) : wnd(w) { params.handler = this; }
    QMenu *getMenu() override {
        // The menu is rebuilt on each call because items are added, removed and renamed between
        // openings. Without a holder or items the result is null, not an empty menu.
        menu = std::make_unique<QMenu>();
        MenuModel model;
        model.createPopup();
        if (wnd.holder_ == nullptr ||
            wnd.holder_->fillMenu(model, kItemMenuFirst, true, wnd.holder_->currentIndex()) <= 0)
            return nullptr;
        fillQMenu(*menu, model);
        return menu.get();
    }
    bool select(std::int32_t index) override { return wnd.selectItem(index); }
    QString itemText(std::int32_t) override {
        const std::string *name = wnd.holder_ ? wnd.holder_->currentName() : nullptr;
        return name ? QString::fromStdString(*name) : QString();
    }
    bool getSelection(std::int32_t *index) override {
        *index = wnd.holder_ ? wnd.holder_->currentIndex() : -1;
        return true;
    }
    PatObjListWnd &wnd;
    std::unique_ptr<QMenu> menu;
    UIChoiceParams params;
};

// One handler serves both check boxes. The inherited index tells which one is asked about: kInvert
// means inversion, and the other value means repeat, which the item stores as mirroring.
struct PatObjListWnd::Toggles : UICheckHandler {
    explicit Toggles(PatObjListWnd &w) : wnd(w) { params.handler = this; }
    PatternParams *item() const {
        return wnd.holder_ ? wnd.holder_->itemAt(wnd.holder_->currentIndex()) : nullptr;
    }
    std::int32_t currentValue(std::int32_t) override {
        PatternParams *p = item();
        if (p == nullptr)
            return 0;
        return index == kInvert ? p->isInverted() : p->isMirrored();
    }
    // The value passed in does not decide the new state: the item's own flag is flipped and then
    // read back, so the box shows what the item really holds. Without an item the value comes back
    // unchanged.
    std::int32_t toggled(std::int32_t value) override {
        PatternParams *p = item();
        if (p == nullptr)
            return value;
        if (index == kInvert)
            p->setInverted(!p->isInverted());
        else
            p->setMirrored(!p->isMirrored());
        wnd.applyCurrent(false);
        return currentValue(value);
    }
    PatObjListWnd &wnd;
    UICheckParams params;
};

struct PatObjListWnd::Preview : UICanvasHandler {
    explicit Preview(PatObjListWnd &w) : wnd(w) { params.handler = this; }
    // Painting goes through the window's drawPreview, so a derived window can put its own ground
    // behind the material, as the pattern window does.
    void paint(DibDC32 &image) override { wnd.drawPreview(image); }
    PatObjListWnd &wnd;
    UICanvasParams params;
};

// --- construction ----------------------------------------------------------------------------

PatObjListWnd::PatObjListWnd(AppProfile &profile, MaterialObject *holder, std::string kindWord,
                             Commands commands, Library library, RecentFileList &recent)
    : MaterialListWnd(kindWord,
                      {commands.iconSmall, commands.iconStandard, commands.iconLarge,
                       commands.popup, commands.recentFirst},
                      &recent),
      profile_(profile), holder_(holder), kindWord_(std::move(kindWord)), commands_(commands),
      library_(std::move(library)), list_(std::make_unique<List>(*this)),
      itemChoice_(std::make_unique<ItemChoice>(*this)), toggles_(std::make_unique<Toggles>(*this)),
      preview_(std::make_unique<Preview>(*this)) {
    paramMask = 3;
    // The smallest window that shows every part whole: lower, the item choice and everything
    // below it would move up over the list's row of icons, which keeps its height; narrower,
    // the right column of fields, which keeps its place, would be cut off at the edge.
    minTrackSize = {180, 192};
    // One block serves the number fields and another the arrows; describeList hands the same
    // pointer to each part of that kind.
    numberParams_.handler = &numbers_;
    numberParams_.baseId = 2100;
    arrowParams_.handler = &arrows_;
    if (holder_)
        setTitle(QString::fromStdString(holder_->name()));
}

// Defined here because the handler structs are complete types in this file alone, and destroying
// the unique_ptrs needs the complete types.
PatObjListWnd::~PatObjListWnd() = default;

std::span<const UIPartDesc> PatObjListWnd::designParts() {
    return kParts;
}

// Connects each part to its handler by its kind. The pointers lead into this window's members, so
// the parts must not outlive the window.
std::vector<UIPartDesc> &PatObjListWnd::describeList(std::span<const UIPartDesc> table) {
    auto &descs =
        list_->describe(table, kList, iconKind_, 0, profile_.toolListAutoAppend, true, true);
    for (UIPartDesc &d : descs) {
        switch (d.kind) {
        case kUIChoice:
            // Other choice parts are left without a handler; a derived window that adds one must
            // set its params itself, as the pattern window does for its replacement choice.
            if (d.id == kItemChoice)
                d.params = &itemChoice_->params;
            break;
        case kUINumEdit:
            d.params = &numberParams_;
            break;
        case kUIImage:
            d.params = &arrowParams_;
            break;
        case kUICheck:
            d.params = &toggles_->params;
            break;
        case kUICanvas:
            d.params = &preview_->params;
            break;
        default:
            break;
        }
    }
    return descs;
}

bool PatObjListWnd::createWindow(ToolWndFrame *frame, QWidget *owner,
                                 const DockWndDefault &defaults) {
    // partTable is virtual, so it cannot give the derived window's table during the base
    // constructor; that is why the parts are created in this separate step.
    const std::vector<UIPartDesc> descs = partTable();
    if (!create(frame, owner, defaults, descs.data(), static_cast<int>(descs.size())))
        return false;
    // The list has to be attached before the selection below, since refreshParts asks it to lay
    // itself out again.
    list_->attach(*this);
    if (holder_) {
        setTitle(QString::fromStdString(holder_->name()));
        // Without a current item the parts still follow: no repeat toggle, empty fields.
        if (!selectItem(holder_->currentIndex()))
            refreshParts(true);
    }
    return true;
}

// --- selection and applying ------------------------------------------------------------------

bool PatObjListWnd::setMaterial(MaterialObject *holder) {
    holder_ = holder;
    if (holder_ == nullptr)
        return false;
    // The holder hears about the replaced list before its current index is read, so the selection
    // below starts from the index it settled on.
    holder_->onListChanged(MaterialObject::kListReplaced, -1);
    setTitle(QString::fromStdString(holder_->name()));
    // Without a valid current item selectItem changes nothing, so the highlight is dropped, the
    // fields are emptied and the empty state is applied here.
    if (!selectItem(holder_->currentIndex())) {
        refreshParts(true);
        applyCurrent(false);
    }
    list_->ensureVisible(highlighted_);
    return true;
}

// Moves the selection without applying the item or touching changed_. An invalid index returns
// false and leaves holder, highlight and parts as they were.
bool PatObjListWnd::selectItem(std::int32_t index) {
    if (holder_ == nullptr || !holder_->isValidIndex(index))
        return false;
    holder_->select(index);
    highlighted_ = index;
    refreshParts(false);
    return true;
}

void PatObjListWnd::selectAndApply(std::int32_t index) {
    if (holder_ == nullptr)
        return;
    holder_->select(index);
    // The highlight is read back from the holder and not taken from index, so the two agree even
    // if the holder settles on another item.
    highlighted_ = holder_->currentIndex();
    refreshParts(false);
    applyCurrent(true);
    changed_ = true;
}

void PatObjListWnd::afterApply() {
    if (links.applied)
        links.applied(holder_);
}

void PatObjListWnd::applyCurrent(bool waitCursor) {
    if (holder_ == nullptr)
        return;
    if (waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // The holder must be updated before the preview is repainted, because the preview draws from
    // the holder.
    holder_->update();
    if (waitCursor)
        QApplication::restoreOverrideCursor();
    // The part can be null, for instance while the window has not been created, so the repaint is
    // skipped then.
    if (UIPart *p = parts.part(kPreview))
        p->update();
    afterApply();
    update();
}

void PatObjListWnd::refreshParts(bool syncHighlight) {
    // With syncHighlight the highlight follows the holder and becomes -1 when nothing valid is
    // current. Callers that have just set the highlight pass false.
    if (holder_ && syncHighlight)
        highlighted_ =
            holder_->isValidIndex(holder_->currentIndex()) ? holder_->currentIndex() : -1;
    if (UIPart *repeat = parts.part(kRepeat)) {
        const std::int32_t kind = holder_ ? holder_->kindAt(holder_->currentIndex()) : 0;
        // Repeat is offered for textures and patterns; for other kinds, such as tones, the check
        // box is hidden.
        repeat->setShown(kind == PatternParams::kTexture || kind == PatternParams::kPattern);
    }
    refresh(false);
    list_->relayout();
}

// --- fields ----------------------------------------------------------------------------------

bool PatObjListWnd::fieldNumber(std::int32_t part, FieldNumber &out) {
    // Gives a field its value and its lowest and highest entry. False means the field has nothing
    // to show, and fieldEntered uses the same answer to refuse an entry.
    PatternParams *item = holder_ ? holder_->itemAt(holder_->currentIndex()) : nullptr;
    if (item == nullptr)
        return false;
    std::int32_t w = 0, h = 0;
    item->getSize(w, h);
    switch (part) {
    case kOffsetX:
        // Offsets stay inside one tile: a width of 64 allows 0 to 63. The max keeps the range at 0
        // to 0 when the size is zero, where it would otherwise end at -1.
        out = {item->offsetX, 0, std::max(w - 1, 0), 0};
        return true;
    case kOffsetY:
        out = {item->offsetY, 0, std::max(h - 1, 0), 0};
        return true;
    case kZoom: {
        std::int32_t lo = 1, hi = 500;
        item->getZoomRange(lo, hi);
        out = {item->zoom, lo, hi, 0};
        return true;
    }
    case kBrightness:
    case kContrast: {
        // Brightness and contrast exist on grey items alone. This test has to come before the cast
        // to TextureItem.
        if (!item->isGrey())
            return false;
        auto &tile = static_cast<TextureItem *>(item)->grayTile;
        out = {part == kBrightness ? tile.brightness : tile.contrast, -100, 100, 0};
        return true;
    }
    default:
        return false;
    }
}

void PatObjListWnd::fieldEntered(std::int32_t part, std::int32_t value) {
    PatternParams *item = holder_ ? holder_->itemAt(holder_->currentIndex()) : nullptr;
    FieldNumber range;
    // Asking fieldNumber first turns away unknown parts and brightness on items that are not grey,
    // which the casts below depend on. It also gives the range for the clamp.
    if (item == nullptr || !fieldNumber(part, range))
        return;
    value = std::clamp(value, range.min, range.max);
    switch (part) {
    case kOffsetX:
        item->offsetX = value;
        break;
    case kOffsetY:
        item->offsetY = value;
        break;
    case kZoom:
        item->setZoomAndOffsets(value, nullptr);
        break;
    case kBrightness:
        static_cast<TextureItem *>(item)->grayTile.brightness = value;
        // The tile's number is written directly, so the item has to be told to refresh before it
        // is applied.
        item->refresh();
        break;
    case kContrast:
        static_cast<TextureItem *>(item)->grayTile.contrast = value;
        item->refresh();
        break;
    default:
        return;
    }
    // The wait cursor is shown for a zoom change, not for the other fields.
    applyCurrent(part == kZoom);
}

// --- list clicks and item commands -----------------------------------------------------------

bool PatObjListWnd::onListAction(std::int32_t mode, std::int32_t index, std::int32_t second) {
    if (holder_ == nullptr)
        return false;
    // An index equal to count stands for the place after the last item, so several clicks below
    // treat it as a request to append.
    const std::int32_t count = holder_->count();
    const PatternParams *current = holder_->itemAt(holder_->currentIndex());
    switch (mode) {
    case UIListHandler::kClickPlain:
        return index < count && selectItem(index);
    case UIListHandler::kClickShift:
        // Shift on an item selects and applies it. Past the end it appends a copy of the current
        // item: with 5 items the copy gets index 5 and becomes current.
        if (index < count) {
            if (!holder_->isValidIndex(index))
                return false;
            selectAndApply(index);
            return true;
        }
        if (current == nullptr || holder_->insertCopy(count, *current) < 0)
            return false;
        selectAndApply(count);
        return true;
    case UIListHandler::kClickShiftCtrl: {
        // An index equal to count is allowed here, because inserting there appends the copy.
        if (current == nullptr || index > count)
            return false;
        const std::int32_t at = holder_->insertCopy(index, *current);
        if (at < 0)
            return false;
        selectAndApply(at);
        return true;
    }
    case UIListHandler::kClickCtrlAlt: {
        const std::int32_t at = holder_->duplicateAt(index);
        if (at < 0)
            return false;
        selectAndApply(at);
        return true;
    }
    case UIListHandler::kClickCtrlOrAlt:
        return deleteItem(index);
    case UIListHandler::kClickMove: {
        // A drop beyond the end counts as a drop at the end. The item's new index comes from the
        // holder, since taking it out of its old place can shift the target.
        const std::int32_t at = holder_->moveItem(index, std::min(second, count));
        if (at < 0)
            return false;
        selectAndApply(at);
        return true;
    }
    default:
        return false;
    }
}

// Removes an item and picks the new current one before anyone is told. When links.listChanged is
// set, it stands in for the direct call to the holder's onListChanged.
bool PatObjListWnd::deleteItem(std::int32_t index) {
    if (holder_ == nullptr)
        return false;
    // The item after which the current one lay keeps it current: its index moves down.
    std::int32_t current = holder_->currentIndex();
    if (!holder_->removeAt(index))
        return false;
    // With 4 current, removing item 1 makes 3 current. Removing 4 itself keeps the number, which
    // now means the following item, or 3 if 4 was the last of five.
    if (index < current)
        --current;
    holder_->select(std::clamp(current, 0, holder_->count() - 1));
    // Told as a removal past the current item: the holder keeps the index chosen here.
    if (links.listChanged)
        links.listChanged(holder_, MaterialObject::kItemRemoved, holder_->count());
    else
        holder_->onListChanged(MaterialObject::kItemRemoved, holder_->count());
    highlighted_ = holder_->currentIndex();
    refreshParts(false);
    applyCurrent(true);
    changed_ = true;
    return true;
}

bool PatObjListWnd::renameItem(std::int32_t index) {
    PatternParams *item = holder_ ? holder_->itemAt(index) : nullptr;
    if (item == nullptr)
        return false;
    // The index is used again after the dialog closes, so the window stays busy meanwhile to keep
    // list clicks from moving the items.
    Busy busy(*this);
    TextInputDlg dlg(this, "名前の変更", item->name);
    dlg.caption = item->kind() == PatternParams::kTone      ? "トーンの名前変更"
                  : item->kind() == PatternParams::kPattern ? "パターンの名前変更"
                                                            : "テクスチャの名前変更";
    if (dlg.exec() != QDialog::Accepted)
        return false;
    holder_->renameAt(index, dlg.text);
    // A rename does not go through refreshParts, so the item choice that shows the name is
    // repainted here.
    if (UIPart *p = parts.part(kItemChoice))
        p->update();
    changed_ = true;
    update();
    return true;
}

// Opening an item from the list and the rename command both come here, and both end in the name
// dialog.
bool PatObjListWnd::editOrRename(std::int32_t index) {
    return renameItem(index);
}

std::int32_t PatObjListWnd::listItemAt(Point client) const {
    return list_->hitItem(client);
}

// --- drawing ---------------------------------------------------------------------------------

void PatObjListWnd::drawPreview(DibDC32 &image) {
    image.fillAll(0xFFFFFFFF);
    if (holder_)
        holder_->fillImage(image);
}

void PatObjListWnd::drawItemCell(std::int32_t index, DibDC32 &target, const Box &cell) {
    const PatternParams *item = holder_->itemAt(index);
    Dib32 picture;
    if (item != nullptr && picture.create(cell.w, cell.h, true)) {
        picture.fillAll(0xFFFFFFFF);
        // The item's own offsets are passed on, so the icon shows the tile shifted as the user set
        // it.
        item->tileInto(picture, Box{0, 0, cell.w, cell.h}, item->offsetX, item->offsetY);
        // Clips the picture at the target's right and bottom edges: a cell at x 90 that is 32 wide
        // in a target of 100 gets 10 columns. A cell starting left of or above the target gets no
        // picture, just the frame.
        Box src{0, 0, std::min(cell.w, target.width - cell.x),
                std::min(cell.h, target.height - cell.y)};
        if (src.w > 0 && src.h > 0 && cell.x >= 0 && cell.y >= 0) {
            // Patterns keep their alpha: lay them over what the cell shows (a checkerboard).
            for (std::int32_t y = 0; y < src.h; ++y)
                for (std::int32_t x = 0; x < src.w; ++x) {
                    const std::uint8_t *s = picture.getPixelPtr(x, y);
                    std::uint8_t *d = target.getPixelPtr(cell.x + x, cell.y + y);
                    // Items without colour count as fully opaque, so they cover the ground; for
                    // colour items the picture's alpha decides how much shows through.
                    const std::uint32_t a = item->isColour() ? s[3] : 255;
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
                    d[3] = 255;
                }
        }
    }
    // The highlight is tested first, so an item that is both highlighted and current gets the
    // highlight's frame.
    const ListColour frame = index == highlighted_              ? 0x0000FF
                             : index == holder_->currentIndex() ? 0x0000AA
                                                                : 0x333333;
    drawFrameRect(target, cell, frame);
}

// --- sets ------------------------------------------------------------------------------------

bool PatObjListWnd::loadSet(const std::string &path, bool add) {
    if (holder_ == nullptr || !checkSetFile(path, false))
        return false;
    // When replacing, the old items go before the file is read, so a failed read leaves the list
    // empty and ends in the startup set below. When adding, the items stay and the set counts as
    // altered.
    if (add) {
        changed_ = true;
    } else {
        holder_->clear();
        changed_ = false;
    }
    std::int32_t count = 0;
    const std::int32_t code = holder_->loadSetFile(path, count);
    if (code != 0) {
        threadSink().warning(std::string(blockFileErrorText(code)) +
                             printfText("\n%s集を開けませんでした！\n", kindWord_.c_str()));
    } else {
        const std::string line =
            printfText("%d個の%sを読み込みました. (%s)\n", count, kindWord_.c_str(), path.c_str());
        logTrace(line);
        if (links.status)
            links.status(line);
        // An added file leaves setPath_ alone, so overwriting still goes to the set that was
        // opened, not to the one merged into it.
        if (!add)
            setPath_ = path;
        recentList_->add(path);
        afterSetLoaded();
    }
    // Reached after a failed read and also after a set that held no items, so the user is not left
    // with an empty list.
    if (holder_->count() == 0) {
        threadSink().warning(
            printfText("%sが1つもないため、起動時の状態に戻します...\n", kindWord_.c_str()));
        resetToStartup();
    }
    if (links.listChanged)
        links.listChanged(holder_, MaterialObject::kListReplaced, -1);
    const std::int32_t current = holder_->currentIndex();
    // After adding, the earlier item stays current. After replacing, the holder's index is kept if
    // it is valid, and otherwise the first item is taken.
    if (add || holder_->isValidIndex(current))
        holder_->select(current);
    else
        holder_->select(0);
    highlighted_ = holder_->currentIndex();
    refreshParts(false);
    // These steps resemble selectAndApply but leave changed_ alone, so a set just opened is not
    // reported as altered.
    applyCurrent(true);
    return code == 0;
}

// Writes the set and clears changed_ after success alone. It leaves setPath_ and the recent files
// alone; saveSetAs updates those.
bool PatObjListWnd::saveSetTo(const std::string &path) {
    if (holder_ == nullptr || holder_->count() == 0)
        return false;
    // More than 65535 items are refused before the file is written.
    if (holder_->count() > 0xFFFF) {
        threadSink().warning(printfText("%sが多すぎるため保存できません！ (%d)\n",
                                        kindWord_.c_str(), holder_->count()));
        return false;
    }
    const std::int32_t code = holder_->saveSetFile(path);
    if (code != 0) {
        threadSink().warning(std::string(blockFileErrorText(code)) +
                             printfText("\n%s集の保存に失敗しました！\n", kindWord_.c_str()));
        return false;
    }
    changed_ = false;
    const std::string line =
        printfText("%s集を保存しました. (%s)\n", kindWord_.c_str(), path.c_str());
    logTrace(line);
    if (links.status)
        links.status(line);
    return true;
}

bool PatObjListWnd::saveSetAs() {
    if (holder_ == nullptr || holder_->count() == 0)
        return false;
    Busy busy(*this);
    // The present file's title is suggested if that file still exists; otherwise the name starts
    // empty.
    const std::string suggested = isExistingFile(setPath_) ? fileTitle(setPath_) : std::string();
    // The format takes the extension twice, for the label and for the mask: with \".pts\" the
    // pattern window gets \"Pattern set (*.pts)|*.pts||\".
    const std::string filter = printfText(library_.filterFormat.c_str(), library_.extension.c_str(),
                                          library_.extension.c_str());
    std::string path;
    if (!runFileMruDialog(this, false, printfText("%s集の保存", kindWord_.c_str()),
                          library_.extension, filter, *library_.folder, path, suggested))
        return false;
    if (!checkSetFile(path, true) || !saveSetTo(path))
        return false;
    // The new path is taken over after the save has succeeded, so a failed save leaves the window
    // tied to its earlier file.
    setPath_ = path;
    recentList_->add(path);
    return true;
}

bool PatObjListWnd::offerSave() {
    // True means the caller may go on. An unchanged or empty list has nothing to save, so no
    // question is asked.
    if (!changed_ || holder_ == nullptr || holder_->count() == 0)
        return true;
    Busy busy(*this);
    const BoxResult answer = threadSink().confirmExecute(
        printfText("%s集は変更されています。\n保存しますか？\n", kindWord_.c_str()), this);
    if (answer == BoxResult::Cancel)
        return false;
    // A save that fails or is cancelled keeps the changes: it counts as Cancel.
    return answer != BoxResult::Yes || saveSetAs();
}

bool PatObjListWnd::setAsStartup() {
    // Just the path is stored as the setting, so the set has to exist as a file that passes the
    // check.
    if (!isExistingFile(setPath_) || !checkSetFile(setPath_, false))
        return false;
    Busy busy(*this);
    if (threadSink().confirmWindow(
            printfText("このファイルを起動%s集に設定しますか？\n    path = %s\n", kindWord_.c_str(),
                       setPath_.c_str()),
            this) != BoxResult::Ok)
        return false;
    *library_.startup = setPath_;
    return true;
}

// Returns the number of items read, 0 when there is nothing to load and -1 when reading failed;
// callers treat a result above 0 as success.
std::int32_t PatObjListWnd::loadStartupSet(bool reportErrors) {
    if (holder_ == nullptr)
        return 0;
    // This refers to the profile's own string, so clearing it also forgets the missing file for
    // later starts.
    std::string &setting = *library_.startup;
    if (!setting.empty() && !isExistingFile(setting)) {
        threadSink().warning(printfText("起動%s集が見つかりません！\n   path = %s\n",
                                        kindWord_.c_str(), setting.c_str()));
        setting.clear();
    }
    // Work goes on with a copy, so the default file's path does not enter the settings unless it
    // loads.
    std::string path = setting;
    if (path.empty()) {
        if (profile_.userPath.empty())
            return 0;
        path = (std::filesystem::path(profile_.userPath) / library_.defaultFile).string();
        profile_.resolveMaterialFile(path);
        if (!isExistingFile(path))
            return 0;
    }
    std::int32_t count = 0;
    if (holder_->loadSetFile(path, count) != 0)
        count = -1;
    // A file that reads without error but holds no items counts as a failure too.
    if (count <= 0) {
        if (reportErrors)
            threadSink().warning(
                printfText("起動%s集の読み込みに失敗しました！ (%d)\n   path = %s\n",
                           kindWord_.c_str(), count, path.c_str()));
        return count;
    }
    // The set becomes both the startup setting and the open file, so overwriting and the startup
    // command refer to it at once.
    setting = setPath_ = path;
    return count;
}

void PatObjListWnd::resetToStartup() {
    // If no startup set gives items, the holder's built-in defaults are used.
    if (loadStartupSet(true) <= 0 && holder_ != nullptr)
        holder_->addDefaults();
}

void PatObjListWnd::openSetCommand(bool add) {
    Busy busy(*this);
    // Opening discards the present items, so unsaved changes are offered for saving first and
    // Cancel ends the command. Adding discards nothing and skips the question.
    if (!add && !offerSave())
        return;
    const std::string filter = printfText(library_.filterFormat.c_str(), library_.extension.c_str(),
                                          library_.extension.c_str());
    std::string path;
    if (!runFileMruDialog(this, true, printfText("%s集を開く", kindWord_.c_str()),
                          library_.extension, filter, *library_.folder, path))
        return;
    loadSet(path, add);
}

// --- commands --------------------------------------------------------------------------------

void PatObjListWnd::setIconKind(std::int32_t kind) {
    kind = std::clamp(kind, 0, 2);
    iconKind_ = kind;
    list_->setIconKind(kind);
}

void PatObjListWnd::setAutoAppend(bool on) {
    list_->setAutoAppend(on);
}

// Returns true once the id is one of this window's commands, even if the action failed or was
// cancelled; other ids go to extraCommand. Without a holder the current index is -1.
bool PatObjListWnd::ownCommand(int id) {
    const Commands &c = commands_;
    const std::int32_t current = holder_ ? holder_->currentIndex() : -1;
    if (id == c.duplicate) {
        const std::int32_t at = holder_ ? holder_->duplicateAt(current) : -1;
        if (at < 0)
            showAppError(58);
        else
            selectAndApply(at);
    } else if (id == c.remove) {
        if (!deleteItem(current))
            showAppError(59);
    } else if (id == c.rename) {
        editOrRename(current);
    } else if (id == c.open || id == c.add) {
        openSetCommand(id == c.add);
    } else if (id == c.save) {
        saveSetAs();
    } else if (id == c.overwrite) {
        // Overwriting needs a file that is still there. Otherwise the command beeps and counts as
        // handled, without falling back to the save dialog.
        if (holder_ == nullptr || holder_->count() == 0 || !isExistingFile(setPath_)) {
            QApplication::beep();
            return true;
        }
        Busy busy(*this);
        // The question is asked when the profile's setting wants it; with the setting off the file
        // is written at once.
        if (profile_.checkOvwtPack &&
            threadSink().confirmWindow(
                printfText("%s集を上書き保存してよろしいですか？\n    file=%s\n", kindWord_.c_str(),
                           setPath_.c_str()),
                this) != BoxResult::Ok)
            return true;
        saveSetTo(setPath_);
    } else if (id == c.startup) {
        setAsStartup();
    } else if (id == c.importFile) {
        Busy busy(*this);
        std::string path;
        if (openFileWithPreview(this, importTitle(), kImportImageFilter, *library_.filterIndex,
                                *library_.folder, path))
            importImageFile(path);
    } else if (id == c.importSelection) {
        // shiftHeld is an optional callback, so it is tested before the call. Its answer becomes
        // the activeLayer argument, and without a callback that is false.
        importSelection(shiftHeld && shiftHeld());
    } else {
        return extraCommand(id);
    }
    return true;
}

// Decides which menu entries are enabled. Its ids should be kept in step with ownCommand, because
// an id not listed here goes to extraState.
bool PatObjListWnd::ownState(int id, CommandState &state) {
    const Commands &c = commands_;
    const bool any = holder_ && holder_->count() > 0;
    const bool current = holder_ && holder_->isValidIndex(holder_->currentIndex());
    if (id == c.duplicate || id == c.remove || id == c.rename)
        state.enabled = current;
    else if (id == c.add || id == c.save)
        state.enabled = any;
    else if (id == c.overwrite)
        state.enabled = any && changed_ && isExistingFile(setPath_);
    else if (id == c.startup)
        state.enabled = isExistingFile(setPath_);
    else if (id == c.importSelection)
        state.enabled = canImportSelection(*this);
    else if (id == c.open || id == c.importFile)
        state.enabled = true;
    else
        return extraState(id, state);
    return true;
}

bool PatObjListWnd::setPopupMode(bool on, bool force) {
    // The profile stores the mode read back from the window and not the one requested, so it
    // records what actually took effect.
    const bool changed = MaterialListWnd::setPopupMode(on, force);
    *library_.popup = isPopupMode();
    return changed;
}

// --- placement -------------------------------------------------------------------------------

bool PatObjListWnd::restorePlacement() {
    const bool ok = MaterialListWnd::restorePlacement();
    // The stored index belongs to one set file, so it is used when that same file is open; in
    // another set, index 7 would pick an unrelated item. Letter case is ignored in the comparison.
    if (holder_ && library_.lastFile && lowerCase(*library_.lastFile) == lowerCase(setPath_) &&
        holder_->isValidIndex(*library_.lastIndex)) {
        holder_->select(*library_.lastIndex);
        // Selecting on the holder does not move the highlight, so the parts are refreshed with the
        // highlight following.
        refreshParts(true);
    }
    // The pop-up mode is saved with the placement. Without a stored placement the window keeps
    // what the docking layout chose (a first start, or settings that never held it); a docked
    // window stays docked, as a pop-up cannot be.
    if (ok && !docked)
        setPopupMode(*library_.popup, true);
    return ok;
}

int PatObjListWnd::savePlacement() {
    const int r = MaterialListWnd::savePlacement();
    // File and index are written as a pair, because restorePlacement uses the index when the file
    // matches. The test on lastFile covers both pointers, so a library must set both or neither.
    if (library_.lastFile) {
        *library_.lastFile = setPath_;
        *library_.lastIndex = holder_ ? holder_->currentIndex() : -1;
    }
    *library_.popup = isPopupMode();
    return r;
}

} // namespace morvane
