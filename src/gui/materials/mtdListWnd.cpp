/*
 * Runs the brush set window: a chooser, a save and a revert button and an icon list, all showing
 * one PenMethodSet. The handler classes turn part events into calls on MtdListWnd, SetLink brings
 * in edits made at the brush ends, and FilesHost serves the set file code. Loading copies an entry
 * to the brush ends; storeIntoEntry copies the edited brush back and can keep the entry's earlier
 * state in savedCopy for reverting. The current entry depends on whether the pen or the eraser end
 * is in use, and match_ names the entry the edited brush is held to agree with, or -1. The drawing
 * code reads both to choose the cell frames.
 */
#include "gui/materials/mtdListWnd.h"

#include "core/base/drawPrim.h"
#include "core/base/messageSink.h"
#include "core/brush/penMethodIcon.h"
#include "gui/base/fileMruDlg.h"
#include "gui/base/menuTable.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialListMenus.h"
#include "gui/materials/recentSets_p.h"
#include "gui/materials/tipIconKey_p.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <filesystem>

namespace morvane {

namespace {

// The parts at design size: the set selector with its two buttons above the icon list.
const UIPartDesc kParts[] = {
    {0, kUIChoice, 12, 6, 137, 16, 0, 0, 0, 0, 0x25, 0x400001, nullptr, nullptr},
    {1, kUIImage, 150, 6, 16, 16, 0, 0, 0, 0, 0x0, 0x110, nullptr, nullptr},
    {2, kUIImage, 166, 6, 16, 16, 0, 0, 0, 0, 0x0, 0x110, nullptr, nullptr},
    {3, kUIList, 5, 25, 182, 36, 0, 0, 0, 0, 0x6, 0x3003, nullptr, nullptr},
};

// The pictures of the shared set the two buttons and the cells use.
constexpr int kSavePicture = UiBitmaps::kArrowOntoTray;
constexpr int kRevertPicture = UiBitmaps::kReturnArrow;
constexpr int kOverflowPicture = 10;
// Indexed by icon kind; iconKind turns a side back into its kind and must keep the same limits.
constexpr std::int32_t kIconSides[3] = {24, 32, 48};

constexpr ColorRef kMatchFrame = 0x0000FF;
constexpr ColorRef kCurrentFrame = 0x0000AA;
constexpr ColorRef kPlainFrame = 0x333333;

std::string sizeText(const PenMethodObj &brush) {
    std::string text;
    brush.tip.sizeLabel(text);
    return text;
}

// One icon per brush mode side by side (mode n at x = n * side), each outlined when asked.
bool buildKindStrip(DibDC32 &strip, std::int32_t side, bool outline) {
    if (!strip.create(side * kPenMethodModeCount, side, true))
        return false;
    strip.fillAll(0);
    // The lambda lets the drawing function fetch the pictures it needs by number from the shared
    // bitmap set.
    for (std::int32_t m = 0; m < kPenMethodModeCount; ++m)
        drawPenMethodIcon(strip, {side, side}, m,
                          [](std::int32_t n) { return &UiBitmaps::entry(n).image; });
    if (outline) {
        QPainter p(&strip.surface());
        p.setPen(QColor(0x66, 0x66, 0x66));
        // Qt's one-pixel outline covers one pixel more than the width and height given, so side -
        // 1 fills the square exactly: 13 paints 14 pixels.
        for (std::int32_t m = 0; m < kPenMethodModeCount; ++m)
            p.drawRect(m * side, 0, side - 1, side - 1);
    }
    return true;
}

QFont labelFont() {
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    // Given in pixels, so the labels keep their height in the fixed cell layout whatever the
    // screen's resolution.
    f.setPixelSize(9);
    return f;
}

} // namespace

std::string BrushSetHost::chooseFile(bool open, const char *title, const char *extension,
                                     const std::string &filter, std::string &folder,
                                     const std::string &initialName) {
    std::string path;
    // folder is passed on by reference, so the dialog can update the caller's copy. A dialog that
    // does not succeed yields an empty path.
    if (!runFileMruDialog(QApplication::activeWindow(), open, title, extension, filter, folder,
                          path, initialName))
        return {};
    return path;
}

// name goes in as the suggestion and comes back as the answer; it stays as it was unless the
// dialog is accepted.
bool BrushSetHost::askName(QWidget *owner, std::string &name) {
    TextInputDlg dlg(owner, "名前(&N)", name);
    dlg.caption = "名前の変更";
    if (dlg.exec() != QDialog::Accepted)
        return false;
    name = dlg.text;
    return true;
}

// --- the handlers -------------------------------------------------------------------------

class MtdListWnd::ListHandler : public UIListHandler {
public:
    explicit ListHandler(MtdListWnd &w) : w_(w) {}
    std::int32_t itemCount() override { return w_.set_.count(); }
    std::int32_t rowHeight() override { return w_.iconSide_ + kLabelHeight; }
    // Also records the side in iconSide_, which the row height, icon rendering and drawing read
    // afterwards. A kind out of range is clamped: 5 gives 48.
    Size cellSize(std::int32_t kind) override {
        const std::int32_t side = kIconSides[std::clamp(kind, 0, 2)];
        w_.iconSide_ = side;
        return {side, side};
    }
    void beforeCells(std::int32_t first, std::int32_t end) override { w_.renderIcons(first, end); }
    bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect, std::int32_t) override {
        return w_.drawCell(index, cache, rect);
    }
    // An entry without a usable brush gets the base class's label.
    const QString &labelText(std::int32_t index, DibDC32 &cache, const Box &rect) override {
        const PenMethodObj *b = w_.brushAt(index);
        return b ? w_.nameText(index, b->name) : UIListHandler::labelText(index, cache, rect);
    }
    std::int32_t selectedIndex() override { return w_.currentIndex(); }
    bool rightPress(std::int32_t index, const Point &inRow) override {
        w_.showItemMenu(index, inRow);
        return true;
    }
    bool pressOutside(const UIMouse &mouse) override {
        // A right press on the blank area opens the append menu.
        if (mouse.held(Qt::RightButton))
            w_.showItemMenu(-1, mouse.pos);
        return false;
    }
    void doubleClick(std::int32_t index, const Point &) override { w_.renameBrush(index); }
    bool doAction(std::int32_t mode, std::int32_t index, std::int32_t second,
                  const Point &) override {
        switch (mode) {
        case kClickPlain:
            w_.activateEntry(index, false, true);
            break;
        // On an entry the edited brush overwrites it; past the last entry the same click appends
        // instead.
        case kClickShift:
            if (index < w_.set_.count())
                w_.storeClicked(index);
            else
                w_.insertBrush(w_.set_.count());
            break;
        case kClickShiftCtrl:
            // Capped at the count, so a click far behind the last item appends: with 4 entries,
            // index 9 inserts at 4.
            w_.insertBrush(std::min(index, w_.set_.count()));
            break;
        case kClickCtrlAlt:
            w_.duplicateBrush(index);
            break;
        case kClickCtrlOrAlt:
            w_.deleteBrush(index);
            break;
        case kClickMove:
            w_.moveBrush(index, second);
            break;
        default:
            // Tells the caller that the mode has no action here.
            return false;
        }
        return true;
    }
    bool isItemAt(std::int32_t index, const Point &, const void *) override {
        return index >= 0 && index < w_.set_.count();
    }

private:
    MtdListWnd &w_;
};

// Supplies the set selector's menu, caption and picture. A menu row carries kMenuFirst plus the
// entry's index, matching the commandBase that buildParts sets.
class MtdListWnd::ChooserHandler : public UIChoiceHandler {
public:
    explicit ChooserHandler(MtdListWnd &w) : w_(w) {}
    QMenu *getMenu() override {
        // Rebuilt at each request, since names, sizes and the number of entries may have changed
        // since the last one.
        delete w_.chooserMenu_;
        w_.chooserMenu_ = new QMenu(&w_);
        for (std::int32_t i = 0; i < w_.set_.count(); ++i) {
            const PenMethodObj *b = w_.brushAt(i);
            // An entry without a usable brush still gets a row, so that row i keeps standing for
            // entry i.
            const QString text =
                b ? QString::fromStdString(b->name + " (" + sizeText(*b) + ")") : "---";
            QAction *a = w_.chooserMenu_->addAction(text);
            a->setData(kMenuFirst + i);
            a->setCheckable(true);
            a->setChecked(i == w_.currentIndex());
        }
        return w_.chooserMenu_;
    }
    bool select(std::int32_t index) override { return w_.activateEntry(index, false, true); }
    QString itemText(std::int32_t) override { return w_.chooserText(); }
    bool getSelection(std::int32_t *index) override {
        *index = w_.currentIndex();
        return *index >= 0;
    }
    bool drawPart(DibDC32 &buffer, const Box &) override {
        return sender && w_.drawChooser(*sender, buffer);
    }

private:
    MtdListWnd &w_;
};

// Serves both buttons: part id 1 is save, the other is revert. Opacity 255 shows a button as
// usable and 80 dims it; revert needs a valid saved copy to go back to.
class MtdListWnd::ButtonHandler : public UIImageHandler {
public:
    explicit ButtonHandler(MtdListWnd &w) : w_(w) {}
    std::int32_t getOpacity(std::int32_t id) override {
        if (id == 1)
            return w_.canSave() ? 255 : 80;
        const PenMethodObj *b = w_.brushAt(w_.currentIndex());
        return b && b->savedCopy && b->savedCopy->valid ? 255 : 80;
    }
    const Dib32 *getImageAt(std::int32_t id, Point *offset) override {
        *offset = {0, 0};
        const UiBitmapEntry &e = UiBitmaps::entry(id == 1 ? kSavePicture : kRevertPicture);
        return e.image.isValid() ? &e.image : nullptr;
    }
    // A press on the button: the image part reports a release wherever the button comes up,
    // after a click on the list as well.
    void mouseDown(const UIMouse &) override {
        // Goes through runCommand like a menu choice, so the enabled check in ownCommand applies
        // to the buttons too.
        w_.runCommand(sender && sender->desc().id == 1 ? kSave : kRevert);
    }

private:
    MtdListWnd &w_;
};

// The brush ends reach the set through this.
class MtdListWnd::SetLink : public BrushSetLink {
public:
    explicit SetLink(MtdListWnd &w) : w_(w) {}
    void refresh(bool keepRead) override { w_.refreshList(keepRead); }
    void commitEdits(bool store, bool refresh) override { w_.commitEdits(store, refresh); }
    // The end comes from the argument, not from the one in use, so the caller can ask about
    // either.
    const PenMethodObj *activeSetBrush(bool isPenEnd, std::int32_t &setIndex) override {
        setIndex = isPenEnd ? w_.set_.brushIndex : w_.set_.eraserIndex;
        return w_.brushAt(setIndex);
    }

private:
    MtdListWnd &w_;
};

// The set files' view of the desktop.
class MtdListWnd::FilesHost : public PenMethodSetHost {
public:
    explicit FilesHost(MtdListWnd &w) : w_(w) {}
    std::string startupSetPath() const override { return w_.host_.profile().methodFile; }
    void setStartupSetPath(const std::string &path) override {
        w_.host_.profile().methodFile = path;
    }
    bool askBeforeOverwrite() const override { return w_.host_.profile().checkOvwtPack; }
    std::string defaultSetPath() override {
        AppProfile &p = w_.host_.profile();
        // Tries default.pbs in the user folder; an empty result means it could not be resolved.
        std::string path =
            (std::filesystem::path(p.userPath) / (std::string("default") + ".pbs")).string();
        return p.resolveMaterialFile(path) ? path : std::string();
    }
    std::string chooseFileToOpen(const char *title, const std::string &filter) override {
        // The open, save and icon dialogs all pass the profile's methodPath as their folder, so a
        // folder one of them writes back is where the next one starts.
        return w_.host_.chooseFile(true, title, ".pbs", filter, w_.host_.profile().methodPath, {});
    }
    std::string chooseFileToSave(const char *title, const std::string &filter,
                                 const std::string &initialName) override {
        return w_.host_.chooseFile(false, title, ".pbs", filter, w_.host_.profile().methodPath,
                                   initialName);
    }
    std::string chooseIconFile(const char *title, const std::string &filter) override {
        return w_.host_.chooseFile(true, title, ".bmp", filter, w_.host_.profile().methodPath, {});
    }
    void showStatus(const std::string &text) override { w_.host_.showStatus(text); }
    void beep() override { QApplication::beep(); }
    std::int32_t iconSide() const override { return w_.iconSide_; }
    void setReloaded() override { w_.loadSetEntry(); }
    void iconsChanged() override {
        if (UIListPart *l = w_.listPart())
            l->refresh();
    }

private:
    MtdListWnd &w_;
};

// --- the window -----------------------------------------------------------------------------

MtdListWnd::MtdListWnd(BrushSetHost &host)
    : MaterialListWnd("ブラシ集", {kIconSmall, kIconStandard, kIconLarge, 0, kRecentFirst}),
      host_(host), filesHost_(std::make_unique<FilesHost>(*this)), files_(set_, *filesHost_),
      link_(std::make_unique<SetLink>(*this)), list_(std::make_unique<ListHandler>(*this)),
      chooser_(std::make_unique<ChooserHandler>(*this)),
      buttons_(std::make_unique<ButtonHandler>(*this)), labels_(labelFont()) {
    // The set is read before the link is registered and the parts are described, so both start
    // from loaded brushes. No window exists yet, which is why redrawParts tests isReady.
    files_.loadInitialSet();
    host_.brushEnds().setBrushSet(link_.get());
    buildParts();
}

MtdListWnd::~MtdListWnd() {
    // The link dies with this window, so the brush ends must let go of it first.
    host_.brushEnds().setBrushSet(nullptr);
}

// The descriptions point at the parameter members, and those at the handlers, so all of them have
// to live as long as the parts do.
void MtdListWnd::buildParts() {
    descs_.assign(std::begin(kParts), std::end(kParts));
    chooserParams_.handler = chooser_.get();
    chooserParams_.commandBase = kMenuFirst;
    buttonParams_.handler = buttons_.get();
    buttonParams_.keyColor = 0x01000000u | colorOfPixel(UiBitmaps::kYellowKey);
    listParams_.handler = list_.get();
    listParams_.scrollBarId = 905;
    listParams_.labelHeight = kLabelHeight;
    listParams_.font.height = 10;
    listParams_.cellWidth = listParams_.cellHeight = iconSide_;
    // The same setting picks the hint text in partHint: a plain click on the free place adds a
    // brush when it is on, and Shift+click does when it is off.
    listParams_.shiftBeyondItems = host_.profile().toolListAutoAppend;
    descs_[0].params = &chooserParams_;
    // Both buttons share one parameter block and one handler, which tells them apart by the part
    // id.
    descs_[1].params = &buttonParams_;
    descs_[2].params = &buttonParams_;
    descs_[3].params = &listParams_;
}

bool MtdListWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &record) {
    if (!create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    // The cell strip has outlines drawn in; the chooser strip has none because drawChooser
    // outlines its icon itself.
    if (!buildKindStrip(kindIcons_, kKindIconSide, true) ||
        !buildKindStrip(chooserIcons_, kChooserIconSide, false)) {
        threadSink().warning("MtdListWnd::create: failed to initialize interfaces!");
        return false;
    }
    // The result is not used: a set with nothing to load still gets its window.
    loadIntoBrushWindow();
    return true;
}

UIListPart *MtdListWnd::listPart() const {
    // Null when part 3 is absent or not a list, so callers test the result.
    return dynamic_cast<UIListPart *>(parts.part(3));
}

// The two ends keep separate indexes into the same set. An index may point at no entry, so use
// brushAt to reach the brush.
std::int32_t MtdListWnd::currentIndex() const {
    return host_.brushEnds().isPenEnd() ? set_.brushIndex : set_.eraserIndex;
}

// One null result covers a missing entry, an entry without a brush and a brush not marked valid,
// so callers need a single test.
PenMethodObj *MtdListWnd::brushAt(std::int32_t i) const {
    const PenMethodEntry *e = set_.at(i);
    PenMethodObj *b = e ? e->current() : nullptr;
    return b && b->valid ? b : nullptr;
}

// Keeps a converted name for each index and converts again only when the name differs, which
// spares a conversion per label at every paint. The returned reference may dangle after a call
// with a higher index, since that can resize the vector.
const QString &MtdListWnd::nameText(std::int32_t i, const std::string &name) {
    static const QString none;
    if (i < 0)
        return none;
    const auto at = static_cast<std::size_t>(i);
    if (nameTexts_.size() <= at)
        nameTexts_.resize(at + 1);
    NameText &kept = nameTexts_[at];
    // A paint asks for the labels in index order: the next one is fetched while this cell is
    // drawn.
    if (at + 1 < nameTexts_.size())
        __builtin_prefetch(&nameTexts_[at + 1]);
    // A new slot has an empty name and a null text; the null test makes sure it is filled even
    // when the brush's name is empty too.
    if (kept.text.isNull() || kept.name != name) {
        kept.name = name;
        kept.text = QString::fromStdString(name);
    }
    return kept.text;
}

std::int32_t MtdListWnd::iconKind() const {
    return iconSide_ <= 24 ? 0 : iconSide_ <= 32 ? 1 : 2;
}

// --- selection and the edit protocol ------------------------------------------------------

bool MtdListWnd::setCurrentIndex(std::int32_t index) {
    // The ends treat a bad index differently. With 5 entries, index 7 is refused at the pen end
    // and leaves everything unchanged, while the eraser end takes 4.
    if (host_.brushEnds().isPenEnd()) {
        if (index < 0 || index >= set_.count())
            return false;
        set_.brushIndex = index;
        // The active slot follows the pen end's selection, so returning to that slot later brings
        // this entry back.
        if (set_.slotIndex >= 0 && set_.slotIndex < PenMethodSet::kSlotCount)
            set_.places[set_.slotIndex].entry = index;
        return true;
    }
    if (set_.count() == 0)
        return false;
    set_.eraserIndex = std::clamp(index, 0, set_.count() - 1);
    return true;
}

bool MtdListWnd::activateEntry(std::int32_t index, bool scroll, bool autoSaveFirst) {
    PenMethodObj *brush = brushAt(index);
    if (!brush)
        return false;
    // Edits are stored while currentIndex still names the old entry; after setCurrentIndex they
    // would land in the new one. storeCurrent comes first because it needs the entry's brush as it
    // was before the overwrite.
    if (autoSaveFirst && host_.profile().methodAutoSave && !hasToggleInForce()) {
        storeCurrent();
        storeIntoEntry(currentIndex(), true);
    }
    setCurrentIndex(index);
    host_.brushEnds().setCurrentBrush(*brush);
    // The brush has just been loaded from this entry, so the match is set without comparing, and
    // refreshList(false) leaves it alone.
    match_ = index;
    if (scroll)
        if (UIListPart *l = listPart())
            l->ensureVisible(index);
    refreshList(false);
    host_.useBrushTool();
    return true;
}

// Copies the edited brush into entry index. With keepBackup the entry's old state is saved first,
// otherwise any saved copy is dropped and the stored state becomes the new starting point.
bool MtdListWnd::storeIntoEntry(std::int32_t index, bool keepBackup) {
    PenMethodObj *p = brushAt(index);
    const PenMethodObj *edited = host_.editedBrush();
    // With no brush under edit the current one of the brush ends stands in; other methods here
    // choose their source the same way.
    if (!edited)
        edited = &host_.brushEnds().current();
    if (!p || !edited->valid)
        return false;
    if (p == edited)
        return true;
    if (keepBackup) {
        // A backup is made at the first differing store and kept through later ones. After three
        // automatic stores, reverting therefore goes back to the state before the first, not the
        // third.
        if (!(p->savedCopy && p->savedCopy->valid) && !p->equals(*edited))
            p->makeSavedCopy();
    } else {
        p->savedCopy.reset();
    }
    // Held aside while the brush is copied over, so the copy cannot replace or clear it, and put
    // back whether or not the copy worked.
    std::unique_ptr<PenMethodObj> backup = std::move(p->savedCopy);
    const bool copied = copyBrush(*p, *edited);
    p->savedCopy = std::move(backup);
    return copied;
}

bool MtdListWnd::storeCurrent() {
    BrushEnds &ends = host_.brushEnds();
    // Matters when both ends use one entry and the pen end is active. The entry's brush is then
    // handed to the eraser end before the pen's edits overwrite it.
    if (set_.eraserIndex != set_.brushIndex || !ends.isPenEnd())
        return false;
    const PenMethodObj *shared = brushAt(set_.brushIndex);
    return shared && ends.holdEraserBrush(*shared);
}

bool MtdListWnd::hasToggleInForce() const {
    const PenMethodObj *b = brushAt(currentIndex());
    if (!b)
        return false;
    // A toggle counts when it belongs to the current entry's brush, matched by id; one started on
    // another brush does not block storing here.
    const BrushEnds &ends = host_.brushEnds();
    return (ends.modeToggle().inForce() &&
            ends.modeToggle().brushId == static_cast<std::int32_t>(b->id)) ||
           (ends.blendToggle().inForce() &&
            ends.blendToggle().brushId == static_cast<std::int32_t>(b->id));
}

// Returns true only when the current match is given up. With automatic saving and no toggle in
// force, a store writes the edits and keeps match_. With it off, a match_ of 3 becomes -1 and the
// result is true; the next call finds -1 and returns false without a redraw.
bool MtdListWnd::commitEdits(bool store, bool flag) {
    const bool autoSave = host_.profile().methodAutoSave;
    if (store && autoSave && !hasToggleInForce()) {
        storeCurrent();
        storeIntoEntry(currentIndex(), true);
        refreshList(false);
        return false;
    }
    // With automatic saving on, a call that stores nothing goes further only if flag is set and a
    // toggle is in force.
    if (!store && autoSave && (!flag || !hasToggleInForce()))
        return false;
    if (match_ == -1)
        return false;
    match_ = -1;
    refreshList(false);
    return true;
}

// With reread the match is worked out by comparing the edited brush with the current entry;
// without it the caller's match_ stands and the parts are just redrawn.
void MtdListWnd::refreshList(bool reread) {
    if (reread) {
        const PenMethodObj *p = brushAt(currentIndex());
        const PenMethodObj *edited = host_.editedBrush();
        if (!edited)
            edited = &host_.brushEnds().current();
        match_ = p && edited->valid && p->equals(*edited) ? currentIndex() : -1;
    }
    redrawParts();
}

void MtdListWnd::redrawParts() {
    // Brush changes can arrive before the window is created, when there are no parts to redraw.
    if (!isReady())
        return;
    for (int i = 0; i < 3; ++i)
        parts.invalidatePart(i);
    if (UIListPart *l = listPart())
        l->refresh();
}

bool MtdListWnd::loadIntoBrushWindow() {
    BrushEnds &ends = host_.brushEnds();
    if (!ends.loadBrushPair(set_))
        return false;
    if (UIListPart *l = listPart())
        l->ensureVisible(currentIndex());
    // Compares afresh, because the brushes just loaded may or may not equal the entry.
    refreshList(true);
    return true;
}

void MtdListWnd::loadSetEntry() {
    const std::int32_t current = currentIndex();
    if (PenMethodObj *b = brushAt(current)) {
        // Looks redundant, but at the pen end it also writes the index into the active slot, which
        // may differ after a reload.
        setCurrentIndex(current);
        host_.brushEnds().setCurrentBrush(*b);
        match_ = current;
        host_.useBrushTool();
    }
    loadIntoBrushWindow();
    host_.toolBoxChanged();
}

// --- slots and steps ------------------------------------------------------------------------

bool MtdListWnd::selectSlot(std::int32_t slot) {
    // A negative slotIndex means the set uses no slots, and a negative entry means the slot is
    // empty.
    if (set_.slotIndex < 0 || slot < 0 || slot >= PenMethodSet::kSlotCount ||
        set_.places[slot].entry < 0)
        return false;
    bool changed = false;
    if (slot != set_.slotIndex) {
        // Must precede activateEntry: setCurrentIndex writes the new entry into the active slot,
        // which would still be the old one. Choosing the active slot again loads nothing and
        // returns false, but does switch to the brush tool.
        set_.slotIndex = slot;
        changed = activateEntry(set_.places[slot].entry, true, true);
    }
    host_.useBrushTool();
    host_.toolBoxChanged();
    return changed;
}

bool MtdListWnd::stepBrush(std::int32_t direction) {
    const std::int32_t n = set_.count();
    if (n < 2)
        return false;
    const std::int32_t c = currentIndex();
    // Direction 0 steps forward and any other value back, wrapping at the ends: with 5 entries,
    // forward from 4 gives 0 and back from 0 gives 4.
    const std::int32_t next =
        direction == 0 ? (c + 1 >= n ? 0 : c + 1) : (c - 1 < 0 ? n - 1 : c - 1);
    if (!activateEntry(next, true, true))
        return false;
    host_.useBrushTool();
    return true;
}

// --- list commands --------------------------------------------------------------------------

bool MtdListWnd::storeClicked(std::int32_t i) {
    if (!storeIntoEntry(i, false))
        return false;
    // The entry becomes current first, since refreshList(true) compares against the current entry.
    setCurrentIndex(i);
    match_ = i;
    refreshList(true);
    setChanged();
    return true;
}

bool MtdListWnd::insertBrush(std::int32_t i) {
    const PenMethodObj *edited = host_.editedBrush();
    if (!edited)
        edited = &host_.brushEnds().current();
    // The set reports where the brush went, or a negative number on failure; that position is used
    // from here on, not i.
    const std::int32_t added = set_.insertNew(i, edited);
    if (added < 0)
        return false;
    setCurrentIndex(added);
    match_ = added;
    setChanged();
    redrawParts();
    return true;
}

bool MtdListWnd::duplicateBrush(std::int32_t i) {
    // An entry without a brush duplicates nothing and changes nothing.
    const PenMethodObj *b = brushAt(i);
    if (!b)
        return false;
    // The copy goes directly behind its original: duplicating entry 2 asks for position 3.
    const std::int32_t added = set_.insertNew(i + 1, b);
    if (added < 0)
        return false;
    setCurrentIndex(added);
    match_ = added;
    setChanged();
    redrawParts();
    return true;
}

bool MtdListWnd::deleteBrush(std::int32_t i) {
    const std::int32_t c = currentIndex();
    if (!set_.remove(i))
        return false;
    // Removing an earlier entry shifts the rest down: with 4 current and 2 removed, the same brush
    // is now at 3.
    if (i < c)
        setCurrentIndex(c - 1);
    // Removing the current last entry leaves the index one too high: with 3 entries left, 3
    // becomes 2. The inner max keeps the upper bound from dropping to -1 when the set is empty, as
    // clamp requires bounds in order.
    const std::int32_t now = std::clamp(currentIndex(), 0, std::max(0, set_.count() - 1));
    if (PenMethodObj *b = brushAt(now)) {
        setCurrentIndex(now);
        host_.brushEnds().setCurrentBrush(*b);
        match_ = now;
        host_.useBrushTool();
    }
    setChanged();
    redrawParts();
    return true;
}

bool MtdListWnd::moveBrush(std::int32_t from, std::int32_t to) {
    // The moved entry becomes current at the position the set reports; a negative one means that
    // nothing moved.
    const std::int32_t at = set_.move(from, to);
    if (at < 0)
        return false;
    setCurrentIndex(at);
    match_ = at;
    setChanged();
    redrawParts();
    return true;
}

// A given name is used as it is; with a null pointer the user is asked, and cancelling leaves the
// brush unchanged.
bool MtdListWnd::renameBrush(std::int32_t i, const std::string *name) {
    PenMethodObj *b = brushAt(i);
    if (!b)
        return false;
    std::string text = b->name;
    if (name)
        text = *name;
    else if (!host_.askName(this, text))
        return false;
    b->setName(text.c_str());
    // The brush under edit is a separate object, so it is renamed along with its entry to keep the
    // two names alike.
    if (i == currentIndex())
        if (PenMethodObj *edited = host_.editedBrush())
            edited->setName(text.c_str());
    refreshList(false);
    setChanged();
    return true;
}

bool MtdListWnd::canSave() {
    const PenMethodObj *p = brushAt(currentIndex());
    if (!p || hasToggleInForce())
        return false;
    const PenMethodObj *edited = host_.editedBrush();
    if (!edited)
        edited = &host_.brushEnds().current();
    // An entry equal to the edited brush can still be saved while it has a valid saved copy:
    // automatic storing made them equal, and saving confirms that state by dropping the copy.
    return !(p->equals(*edited) && !(p->savedCopy && p->savedCopy->valid));
}

bool MtdListWnd::saveCurrent() {
    const std::int32_t c = currentIndex();
    // Passing false drops the saved copy, so after a save there is nothing to revert to until a
    // later store makes a new one.
    if (!storeIntoEntry(c, false)) {
        threadSink().warning("アイテムの構成に失敗しました！ (61)\n");
        return false;
    }
    setCurrentIndex(c);
    match_ = c;
    refreshList(true);
    setChanged();
    return true;
}

bool MtdListWnd::revertBrush() {
    const std::int32_t c = currentIndex();
    PenMethodObj *p = brushAt(c);
    if (!p || !p->savedCopy || !p->savedCopy->valid)
        return false;
    // Taken out of the entry before the entry is overwritten, because it is the source of the
    // copy. If the copy fails it is put back, so reverting can be tried again.
    std::unique_ptr<PenMethodObj> backup = std::move(p->savedCopy);
    if (!copyBrush(*p, *backup)) {
        p->savedCopy = std::move(backup);
        return false;
    }
    // Automatic saving is switched off for this call; it would write the edited brush back over
    // the entry just reverted.
    return activateEntry(c, true, false);
}

bool MtdListWnd::setAutoSave(bool on) {
    AppProfile &profile = host_.profile();
    const bool was = profile.methodAutoSave;
    profile.methodAutoSave = on;
    // Turning the setting on stores the pending edits at once instead of waiting for the next
    // change. While a toggle is in force this is skipped.
    if (on && !was && !hasToggleInForce()) {
        storeCurrent();
        storeIntoEntry(currentIndex(), true);
        refreshList(false);
    }
    return on != was;
}

QString MtdListWnd::chooserText() const {
    const PenMethodObj *b = brushAt(currentIndex());
    if (!b || b->name.empty())
        return QStringLiteral("(---)");
    return QString::fromStdString(b->name + " (" + sizeText(*b) + ")");
}

std::int32_t MtdListWnd::dropImageIcons() {
    const std::int32_t kept = set_.dropTipCaches();
    if (kept > 0)
        if (UIListPart *l = listPart())
            l->refresh();
    return kept;
}

// --- drawing --------------------------------------------------------------------------------

void MtdListWnd::forgetIcons() {
    // Clearing the flags makes the tips' icons count as missing, and the kept cells go as well
    // because they were drawn from those icons.
    for (std::int32_t i = 0; i < set_.count(); ++i)
        if (PenMethodObj *b = brushAt(i))
            b->tip.iconFlag = 0;
    cells_.clear();
}

void MtdListWnd::renderIcons(std::int32_t first, std::int32_t end) {
    // A cell is kept the second time it is drawn. A first paint (a new icon size, a new set)
    // renders every icon; copying each cell aside as well made it slower by as much as the
    // copies of the cells into the window, for a picture that a later paint may never ask for.
    renderedNow_.assign(static_cast<std::size_t>(std::max(set_.count(), 0)), 0);
    bool keeps = false;
    // The range is cut to the entries that exist: a request for -2 to 40 in a set of 12 covers 0
    // to 11.
    for (std::int32_t i = std::max(first, 0); i < std::min(end, set_.count()); ++i) {
        const PenMethodEntry *entry = set_.at(i);
        const PenMethodObj *brush = brushAt(i);
        // An entry with an icon of its own shows that instead.
        if (!entry || !brush || entry->storedIcon.isValid())
            continue;
        if (BrushIconPainter::cached(brush->tip, iconSide_)) {
            keeps = true;
            continue;
        }
        icons_.icon(*brush, iconSide_, nullptr);
        // Marks the icon as new so that drawBrushIcon does not keep its cell yet. The first paint
        // sets this mark, the second finds the icon cached and keeps the cell, and the third can
        // reuse it.
        renderedNow_[static_cast<std::size_t>(i)] = 1;
    }
    // Room for every brush's cell at once, when this paint keeps any.
    if (keeps)
        cells_.reserve(set_.count(), iconSide_);
}

void MtdListWnd::drawBrushIcon(std::int32_t index, const PenMethodObj &brush, DibDC32 &cache,
                               const Box &rect) {
    bool clipped = false;
    std::string label = sizeText(brush);
    // A kept cell is shown again only while the icon it was drawn from is cached (the paint
    // rendered the missing icons before its first cell).
    if (BrushIconPainter::cached(brush.tip, iconSide_)) {
        const Channel *icon = icons_.icon(brush, iconSide_, &clipped);
        // Reuse depends on the icon, the side, the clipped state and the label together, so a
        // brush whose size text changed is drawn again.
        if (icon && cells_.reuse(index, *icon, iconSide_, tipIconKey(iconSide_, clipped), label,
                                 cache, rect))
            return;
    }
    // The icon covers its side x side corner of the cell; the background shows only beyond.
    if (rect.w > iconSide_ || rect.h > iconSide_)
        cache.fillBox(rect, 0xFFF8F8F8);
    // Without an icon the cell is left as plain background, with no label, and is not kept.
    if (!icons_.draw(brush, iconSide_, cache, rect, &clipped)) {
        cache.fillBox(rect, 0xFFF8F8F8);
        return;
    }
    const Channel &icon = brush.tip.iconImage;
    const std::int32_t key = tipIconKey(iconSide_, clipped);
    // The size label is digits, a point, spaces and a percent sign (a dozen at most): widened
    // on the stack, as UTF-8 and Latin-1 read them, without a QString's allocation a cell.
    std::array<char16_t, 32> wide{};
    const std::size_t count = std::min(label.size(), wide.size());
    std::transform(label.begin(), label.begin() + static_cast<std::ptrdiff_t>(count), wide.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    const QStringView size(wide.data(), static_cast<qsizetype>(count));
    // In cells of 24 the label sits along the top, in larger ones along the bottom: 11 high, so at
    // y + 21 in a cell of 32.
    if (iconSide_ <= 24)
        labels_.draw(cache, {rect.x + 2, rect.y, rect.w - 4, 11}, size, true, 0);
    else
        labels_.draw(cache, {rect.x + 2, rect.y + rect.h - 11, rect.w - 4, 11}, size, false, 0);
    // The mark goes to the edge opposite the label: bottom left in small cells, top right in
    // larger ones.
    if (clipped)
        UiBitmaps::draw(cache,
                        iconSide_ <= 24 ? Point{rect.x, rect.y + rect.h - 7}
                                        : Point{rect.x + rect.w - 9, rect.y},
                        kOverflowPicture);
    // An index outside renderedNow_ counts as not new, so its cell is kept.
    if (static_cast<std::size_t>(index) >= renderedNow_.size() ||
        !renderedNow_[static_cast<std::size_t>(index)])
        cells_.keep(index, icon, iconSide_, key, std::move(label), cache, rect);
}

bool MtdListWnd::drawCell(std::int32_t index, DibDC32 &cache, const Box &rect) {
    PenMethodEntry *entry = set_.at(index);
    const PenMethodObj *brush = brushAt(index);
    if (!entry || !brush)
        return false;
    // An icon stored with the entry wins if it can be made ready for the cell's size; otherwise
    // the cell shows the brush's own icon.
    if (entry->storedIcon.isValid() && entry->ensureIcon(rect.w, rect.h) &&
        entry->displayIcon.isValid()) {
        cache.fillBox(rect, 0xFFF8F8F8);
        // Limited to the smaller of cell and icon, so a small icon leaves background around it and
        // a large one does not write outside the cell. The copied pixels are made fully opaque.
        Box src{0, 0, std::min(rect.w, entry->displayIcon.width),
                std::min(rect.h, entry->displayIcon.height)};
        for (std::int32_t y = 0; y < src.h; ++y)
            for (std::int32_t x = 0; x < src.w; ++x)
                *cache.pixel32(rect.x + x, rect.y + y) =
                    *entry->displayIcon.pixel32(x, y) | 0xFF000000u;
    } else {
        drawBrushIcon(index, *brush, cache, rect);
        // Comes after drawBrushIcon has kept the cell, so the mark and the frame, which change
        // with the selection and toggles, are not part of the kept picture.
        drawKindMark(index, *brush, cache, rect);
    }
    // The match is tested first, so the current entry shows kCurrentFrame only while the edited
    // brush is not held to agree with it.
    drawFrameRect(cache, rect,
                  index == match_           ? kMatchFrame
                  : index == currentIndex() ? kCurrentFrame
                                            : kPlainFrame);
    return true;
}

void MtdListWnd::drawKindMark(std::int32_t index, const PenMethodObj &brush, DibDC32 &cache,
                              const Box &rect) {
    std::int32_t n = brush.modeIndex();
    if (n < 0 || !kindIcons_.isValid())
        return;
    const ModeToggle &t = host_.brushEnds().modeToggle();
    // While a mode toggle is active on the current brush, the cell shows the requested mode
    // instead of the entry's own, with an outline to set it apart: an entry of mode 2 toggled to 5
    // shows 5. Comparing priorMode with n makes sure the toggle started from the mode this entry
    // has.
    const bool toggled = index == currentIndex() && t.active && !t.undoing &&
                         t.brushId == static_cast<std::int32_t>(brush.id) && t.priorMode == n &&
                         t.requestedMode >= 0 && t.requestedMode < kPenMethodModeCount;
    if (toggled)
        n = t.requestedMode;
    const std::int32_t x = rect.x + rect.w - kKindIconSide, y = rect.y + rect.h - kKindIconSide;
    pasteStripIcon(cache, kindIcons_, n, x, y, rect);
    if (toggled)
        drawRectOutline(cache, {x + 1, y + 1, 12, 12}, 0xFFFF00FFu, 0xFFFF00FFu);
}

bool MtdListWnd::drawChooser(UIPart &part, DibDC32 &buffer) {
    const PenMethodObj *b = brushAt(currentIndex());
    const std::int32_t n = b ? b->modeIndex() : -1;
    if (n < 0 || n >= kPenMethodModeCount || !chooserIcons_.isValid())
        return false;
    // The part draws its caption in what is left right of the icon.
    const Box whole = part.rect();
    // The part is narrowed just for its own drawing and gets its full rectangle back right after;
    // left narrowed, it would shrink again at every paint.
    part.setRect({whole.x + kKindIconSide, whole.y, whole.w - kKindIconSide, whole.h});
    part.draw(buffer, part.rect());
    part.setRect(whole);
    const std::int32_t x = whole.x - 3, y = whole.y;
    pasteStripIcon(buffer, chooserIcons_, n, x, y, {0, 0, buffer.width, buffer.height});
    QPainter painter(&buffer.surface());
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x, y, kChooserIconSide - 1, kChooserIconSide - 1);
    return true;
}

// --- menus, hints, commands ------------------------------------------------------------------

std::span<const MenuTable *const> MtdListWnd::menuBarTables() const {
    return brushSetMenuBar();
}

const MenuTable &MtdListWnd::tabMenuTable() const {
    return brushSetPaneMenu();
}

// The constructor gives the base class no RecentFileList, so this override and the two below work
// on files_.recent instead.
std::vector<QString> MtdListWnd::recentTexts() const {
    return pathTails(files_.recent);
}

void MtdListWnd::readRecent() {
    files_.recent = readRecentSets("pbsFileMRU", "pbsFile%d");
}

void MtdListWnd::writeRecent() const {
    // Must use the same two key names as readRecent, or the list would not be found again.
    writeRecentSets("pbsFileMRU", "pbsFile%d", files_.recent);
}

void MtdListWnd::showItemMenu(std::int32_t index, const Point &) {
    // The item is made current first because the menu's commands act on the current entry. If that
    // fails, as on the blank area, the blank menu opens instead.
    const bool onItem = activateEntry(index, true, false);
    const MenuTable &table = !onItem                          ? brushSetBlankMenu()
                             : host_.profile().methodAutoSave ? brushSetItemMenuAutoSave()
                                                              : brushSetItemMenu();
    std::unique_ptr<QMenu> menu(makeMenu(table));
    menu->exec(QCursor::pos());
}

bool MtdListWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                          std::uint32_t *hintId) {
    static const char *const kFixed[] = {
        "ブラシ設定 ポップアップ選択",
        "ブラシ設定 保存 ： 変更されたブラシ設定を上書き保存します",
        "ブラシ設定 元に戻す ：変更されたブラシ設定を最初の状態に戻します ",
    };
    // The fixed parts use their own index as hint id, which keeps them apart from the list's ids
    // with the top bit set.
    if (partIndex >= 0 && partIndex < 3) {
        *text = QString::fromUtf8(kFixed[partIndex]);
        *hintId = static_cast<std::uint32_t>(partIndex);
        return true;
    }
    UIListPart *l = listPart();
    if (partIndex != 3 || !l || !point)
        return false;
    const std::int32_t hit = l->hitTest(*point, nullptr);
    if (hit < 0)
        return false;
    // A hit past the last item counts as the free place behind it, which has no brush and so gets
    // the text about adding. The hint id holds the item's low 12 bits above the part number, so
    // that it changes from item to item: item 2 gives 0x80020003.
    const std::int32_t item = std::min(hit, set_.count());
    *hintId = 0x80000000u | (static_cast<std::uint32_t>(item & 0xFFF) << 16) | 3u;
    const PenMethodObj *b = brushAt(item);
    if (!b) {
        *text = QString::fromUtf8(host_.profile().toolListAutoAppend
                                      ? "ブラシ集 : [クリック]新規追加"
                                      : "ブラシ集 : [Shift+クリック]新規追加");
        return true;
    }
    *text = QStringLiteral("ブラシ%1： %2 (r=%3)")
                .arg(item + 1)
                .arg(QString::fromStdString(b->name), QString::fromStdString(sizeText(*b))) +
            QString::fromUtf8(" ： [クリック]取得、[Alt+クリック]削除、[Shift+クリック]保存、"
                              "[Ctrl+Shift+クリック]挿入、[Ctrl+Alt+クリック]複製、[ドラッグ]移動");
    return true;
}

bool MtdListWnd::ownCommand(int id) {
    CommandState state;
    // ownState both recognises the id and decides whether it may run. An unknown id returns false;
    // a known but disabled one returns true without doing anything, so it counts as handled.
    if (!ownState(id, state))
        return false;
    if (!state.enabled)
        return true;
    const std::int32_t c = currentIndex();
    switch (id) {
    case kSave:
        saveCurrent();
        break;
    case kRename:
        renameBrush(c);
        break;
    case kAppend:
        if (!appendBrush())
            threadSink().warning("アイテムの追加に失敗しました！ (57)\n");
        break;
    case kDuplicate:
        if (!duplicateBrush(c))
            threadSink().warning("アイテムの複製に失敗しました！ (58)\n");
        break;
    case kDelete:
        if (!deleteBrush(c))
            threadSink().warning("アイテムの削除に失敗しました！ (59)\n");
        break;
    case kRevert:
        revertBrush();
        break;
    case kAutoSave:
        setAutoSave(!host_.profile().methodAutoSave);
        break;
    case kOpen:
    case kAdd:
        // Opening and adding share one chooser; the flag tells it whether the chosen set is added.
        files_.chooseSetFile(id == kAdd);
        break;
    case kSaveAs:
        files_.saveSetAs();
        break;
    case kOverwrite:
        files_.overwriteSet();
        break;
    case kStartupSet:
        files_.setStartupSet();
        break;
    case kImportIcon:
        files_.importIcon();
        break;
    case kClearIcon:
        files_.clearIcon();
        break;
    default:
        break;
    }
    return true;
}

bool MtdListWnd::ownState(int id, CommandState &state) {
    const std::int32_t c = currentIndex();
    const bool inSet = c >= 0 && c < set_.count();
    auto exists = [](const std::string &path) {
        // The error_code overload reports a path that cannot be examined as missing instead of
        // throwing while a menu opens.
        std::error_code error;
        return !path.empty() && std::filesystem::exists(path, error);
    };
    switch (id) {
    case kSave:
        // Wider than canSave, which also asks for a difference or a saved copy; the menu item
        // stays enabled for an unchanged brush.
        state.enabled = brushAt(c) && !hasToggleInForce();
        return true;
    case kRename:
    case kDuplicate:
    case kDelete:
        // A valid index is enough here, so an entry without a usable brush can still be deleted.
        state.enabled = inSet;
        return true;
    case kAppend:
    case kOpen:
    case kAdd:
        // These leave the state as the caller's fresh CommandState has it.
        return true;
    case kRevert: {
        const PenMethodObj *b = brushAt(c);
        state.enabled = b && b->savedCopy && b->savedCopy->valid;
        return true;
    }
    case kAutoSave:
        state.checked = host_.profile().methodAutoSave;
        return true;
    case kSaveAs:
        state.enabled = set_.count() > 0;
        return true;
    case kOverwrite:
        // Overwriting needs something to write, a change since the file was read or written, and a
        // file that is still there.
        state.enabled = set_.count() > 0 && files_.changed && exists(files_.currentPath);
        return true;
    case kStartupSet:
        state.enabled = exists(files_.currentPath);
        return true;
    case kImportIcon:
        // The icon commands go by the pen end's index, even while the eraser end is in use.
        state.enabled = set_.at(set_.brushIndex) != nullptr;
        return true;
    case kClearIcon: {
        const PenMethodEntry *e = set_.at(set_.brushIndex);
        state.enabled = e && e->storedIcon.isValid() && e->displayIcon.isValid();
        return true;
    }
    default:
        return false;
    }
}

// --- placement ------------------------------------------------------------------------------

bool MtdListWnd::restorePlacement() {
    // The base class reads the recent sets and the icon size first; the last selection is then
    // applied on top.
    const bool placed = MaterialListWnd::restorePlacement();
    applyLastState();
    return placed;
}

bool MtdListWnd::applyLastState() {
    const AppProfile &p = host_.profile();
    // The stored indexes mean something only for the set they were taken from, so they are used
    // only if that file is the one loaded, compared without regard to case.
    if (p.lastMethodFile.empty() ||
        QString::fromStdString(p.lastMethodFile)
                .compare(QString::fromStdString(files_.currentPath), Qt::CaseInsensitive) != 0)
        return false;
    const std::int32_t n = set_.count();
    if (n == 0)
        return false;
    // A pen index out of range is ignored and the eraser index is clamped: with 10 entries and 12
    // stored for both, the pen end keeps its index and the eraser end gets 9.
    if (p.lastMethodIndex >= 0 && p.lastMethodIndex < n)
        set_.brushIndex = p.lastMethodIndex;
    set_.eraserIndex = std::clamp(p.lastMethodIndex2, 0, n - 1);
    // A count of 0 is how savePlacement records a set without slots; a count above the slots
    // available is cut down.
    if (p.lastMethodCntPlace > 0)
        set_.setSlots(p.lastMethodActPlace, p.lastMethodPlace.data(),
                      std::min(p.lastMethodCntPlace, PenMethodSet::kSlotCount));
    loadIntoBrushWindow();
    return true;
}

int MtdListWnd::savePlacement() {
    const int saved = MaterialListWnd::savePlacement();
    AppProfile &p = host_.profile();
    // With unsaved changes the indexes may not fit the file on disk, so the profile keeps what it
    // had before.
    if (files_.changed)
        return saved;
    p.lastMethodFile = files_.currentPath;
    p.lastMethodIndex = set_.brushIndex;
    p.lastMethodIndex2 = set_.eraserIndex;
    if (set_.slotIndex >= 0) {
        p.lastMethodActPlace = set_.slotIndex;
        p.lastMethodCntPlace = PenMethodSet::kSlotCount;
        // The slots are stored as entry indexes, in the order applyLastState hands them to
        // setSlots.
        for (std::int32_t i = 0; i < PenMethodSet::kSlotCount; ++i)
            p.lastMethodPlace[static_cast<std::size_t>(i)] = set_.places[i].entry;
    } else {
        p.lastMethodActPlace = -1;
        p.lastMethodCntPlace = 0;
    }
    return saved;
}

} // namespace morvane
