/*
 * Manages a set of pen tips as a list of icons with a selector above it, and exchanges tips with
 * the pen through the callbacks in links. Commands work on the entry current_, while selected_
 * marks the entry taken to match the pen's tip, with -1 for none. List and Selector turn input
 * into calls such as selectShape and onListAction; edits change set_, redraw and raise changed_,
 * which offerSave checks before another set replaces this one. For painting, renderIcons first
 * fills missing grey icons, then drawCell reuses a kept cell or has drawIcon compose it.
 */
#include "gui/materials/shpListWnd.h"

#include "core/base/appException.h"
#include "core/base/greyPixels.h"
#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "core/brush/penShapeDesc.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/imageFileDib.h"
#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialImport_p.h"
#include "gui/materials/materialListGlue_p.h"
#include "gui/materials/materialMenus.h"
#include "gui/materials/tipIconKey_p.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/vectorState.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <filesystem>

namespace morvane {

namespace {

// The parts at design size: the pen-tip selector above the icon list.
const UIPartDesc kParts[] = {
    {0, kUIChoice, 12, 6, 166, 16, 0, 0, 0, 0, 0x25, 0x1, nullptr, nullptr},
    {1, kUIList, 5, 25, 182, 36, 0, 0, 0, 0, 0x6, 0x3003, nullptr, nullptr},
};

constexpr int kNibMenuFirst = PenShapeList::kMenuFirstId;
constexpr const char *kFilter = "Pen Nib set (*%s)|*%s||";

// Fills both places of kFilter with the extension, giving "Pen Nib set (*.pns)|*.pns||": the text
// shown, then the pattern.
std::string nibFilter() {
    return printfText(kFilter, ".pns", ".pns");
}

std::string errorText(std::int32_t code) {
    return std::string(blockFileErrorText(code));
}

} // namespace

// The selector above the list and the icon list.
struct ShpListWnd::List : MaterialListGlue {
    explicit List(ShpListWnd &w) : wnd(w) {}
    // icon list
    std::int32_t itemCount() override { return wnd.set_.count(); }
    std::int32_t selectedIndex() override { return wnd.current_; }
    Size iconCell(std::int32_t kind, bool onlyAsk) override {
        // A mere question about the cell size must leave the window's icon kind as it is.
        if (!onlyAsk)
            wnd.iconKind_ = std::clamp(kind, 0, 2);
        const std::int32_t side = iconCellSide(kind);
        // The 12 extra rows under the square icon hold the size label: a side of 48 gives a cell
        // of 48 x 60.
        return {side, side + 12};
    }
    void beforeCells(std::int32_t first, std::int32_t end) override { wnd.renderIcons(first, end); }
    bool paintCell(std::int32_t n, DibDC32 &target, const Box &cell) override {
        return wnd.drawCell(n, target, cell);
    }
    bool action(std::int32_t mode, std::int32_t n, std::int32_t second) override {
        return wnd.onListAction(mode, n, second);
    }
    void openItem(std::int32_t n) override { wnd.renameShape(n); }
    void contextMenu(std::int32_t n, QPoint at) override {
        // The tip under the pointer is made current before the menu opens, because the menu's
        // commands work on current_ and not on n. An index outside the set, or a refused
        // selection, leads to the menu for the empty area.
        const bool onNib = n >= 0 && n < wnd.set_.count() && wnd.selectShape(n, true);
        wnd.openPopup(onNib ? materialMenus::nibItemPopup() : materialMenus::nibEmptyPopup(), at);
    }
    ShpListWnd &wnd;
};

// The selector above the list: the current tip's name and size, a menu of every tip.
struct ShpListWnd::Selector : UIChoiceHandler {
    explicit Selector(ShpListWnd &w) : wnd(w) {}
    // Builds the menu afresh on each call, so it follows the edits made to the set. The selector
    // keeps ownership: the returned pointer holds until the next call replaces the menu.
    QMenu *getMenu() override {
        menu = std::make_unique<QMenu>();
        MenuModel model;
        model.createPopup();
        wnd.set_.buildMenu(model, wnd.current_);
        for (const auto &item : model.items()) {
            QAction *a = menu->addAction(QString::fromStdString(item.text));
            a->setData(item.id);
            // Only the checked item is made checkable, so the others show no check box.
            a->setCheckable(item.checked);
            a->setChecked(item.checked);
        }
        return menu.get();
    }
    bool select(std::int32_t index) override { return wnd.selectShape(index, false); }
    QString itemText(std::int32_t) override { return selectorText(); }
    bool getSelection(std::int32_t *index) override {
        *index = wnd.current_;
        return true;
    }
    // Gives "(---)" both without a current tip and for a tip without a name; otherwise the name is
    // followed by the size label in brackets.
    QString selectorText() const {
        const PenShapeObj *tip = wnd.set_.at(wnd.current_);
        if (tip == nullptr || tip->name.empty())
            return QStringLiteral("(---)");
        std::string size;
        tip->sizeLabel(size);
        return QString::fromStdString(printfText("%s (%s)", tip->name.c_str(), size.c_str()));
    }

    ShpListWnd &wnd;
    std::unique_ptr<QMenu> menu;
    UIChoiceParams params;
};

ShpListWnd::ShpListWnd(AppProfile &profile, std::int32_t brushPrevSizeMax)
    : MaterialListWnd("ペン先集", {kIconSmall, kIconStandard, kIconLarge, 0, kRecentFirst},
                      &recent_),
      profile_(profile), brushPrevSizeMax_(brushPrevSizeMax), list_(std::make_unique<List>(*this)),
      selector_(std::make_unique<Selector>(*this)) {
    setObjectName(QStringLiteral("shpListWnd"));
    paramMask = 3;
    // Zero (nothing to load) and -1 (failed load) both end in the built-in tips, so the window
    // does not start empty just because a file is missing.
    if (loadStartupSet() <= 0)
        addBuiltins();
}

ShpListWnd::~ShpListWnd() = default;

// Appends the built-in tips to whatever the set holds, without clearing it. A missing description
// is skipped and a refused insertion is not counted; current_ moves to the first entry only when
// at least one tip went in.
void ShpListWnd::addBuiltins() {
    std::int32_t added = 0;
    for (std::int32_t i = 0; i < 7; ++i) {
        std::string name;
        if (const PenShapeDesc *desc = getDefaultPenShape(i, &name))
            added += set_.insertNew(set_.count(), *desc, name.c_str()) >= 0;
    }
    if (added > 0)
        current_ = 0;
}

bool ShpListWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults) {
    recent_.readList(nullptr);
    auto &descs =
        list_->describe(kParts, 1, iconKind_, 904, profile_.toolListAutoAppend, true, false);
    // The selector's parameters are filled in and hung on the first part before create() receives
    // the descriptions.
    selector_->params.commandBase = kNibMenuFirst;
    selector_->params.handler = selector_.get();
    descs[0].params = &selector_->params;
    if (!create(frame, owner, defaults, descs.data(), static_cast<int>(descs.size())) ||
        !canvas_.create(48, 48, true)) {
        threadSink().warning("ShpListWnd::create: failed to initialize interfaces!");
        return false;
    }
    // Attached only once the window and the canvas exist; the match after it then decides whether
    // the current entry is marked as the pen's tip.
    list_->attach(*this);
    matchBrushNib();
    return true;
}

std::span<const MenuTable *const> ShpListWnd::menuBarTables() const {
    return materialMenus::nibBar();
}

const MenuTable &ShpListWnd::tabMenuTable() const {
    return materialMenus::nibPopup();
}

void ShpListWnd::relayout() {
    list_->relayout();
    updateSelector();
}

void ShpListWnd::updateSelector() {
    // The part can be null, in which case only the window itself is updated.
    if (UIPart *selector = parts.part(0))
        selector->update();
    update();
}

void ShpListWnd::setIconKind(std::int32_t kind) {
    kind = std::clamp(kind, 0, 2);
    // Both values are compared because List::iconCell can change iconKind_ on its own: the early
    // return is right only when the list shows that kind too.
    if (kind == iconKind_ && list_->iconKind() == kind)
        return;
    iconKind_ = kind;
    list_->setIconKind(kind);
    relayout();
}

// --- selection -------------------------------------------------------------------------------

bool ShpListWnd::selectShape(std::int32_t index, bool scroll) {
    // An index without an entry is refused before anything changes, so callers may pass a current_
    // of -1. Otherwise the pen takes the tip first, then the entry becomes current and marked, the
    // list is redrawn and the brush tool is chosen.
    const PenShapeObj *tip = set_.at(index);
    if (tip == nullptr)
        return false;
    if (links.takeTip)
        links.takeTip(*tip);
    current_ = selected_ = index;
    if (scroll)
        list_->ensureVisible(index);
    // No new match is needed: the pen has just been given this very tip.
    refresh(false);
    if (links.useBrushTool)
        links.useBrushTool();
    return true;
}

bool ShpListWnd::stepShape(std::int32_t direction) {
    const std::int32_t count = set_.count();
    if (count < 2)
        return false;
    // Wraps at both ends. With five tips, +1 from 4 goes to 0 and -1 from 0 goes to 4. Without a
    // current tip (-1), a step forward starts at 0 and a step back at 4.
    std::int32_t next = 0;
    if (direction > 0)
        next = current_ < 0 || current_ + 1 >= count ? 0 : current_ + 1;
    else
        next = current_ - 1 < 0 ? count - 1 : current_ - 1;
    return selectShape(next, true);
}

void ShpListWnd::matchBrushNib() {
    // Compares the current entry with the pen's tip and changes only selected_. After the pen's
    // tip was edited, current_ still names the entry it came from, while selected_ becomes -1. A
    // missing entry, link or tip counts as no match.
    const PenShapeObj *entry = set_.at(current_);
    const PenShapeObj *tip = links.tip ? links.tip() : nullptr;
    selected_ = entry != nullptr && tip != nullptr && entry->equals(*tip) ? current_ : -1;
}

void ShpListWnd::refresh(bool rematch) {
    // Pass true when the pen or the entry may have changed, so the mark is worked out again; false
    // keeps the mark the caller has just set.
    if (rematch)
        matchBrushNib();
    list_->redraw();
    updateSelector();
}

void ShpListWnd::setAutoAppend(bool on) {
    list_->setAutoAppend(on);
}

// Clears the cached icons of image tips so that the next paint renders them anew. The result
// counts the valid tips left alone, either generated ones or image tips without an icon; invalid
// tips are not counted.
std::int32_t ShpListWnd::dropImageIcons() {
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < set_.count(); ++i) {
        PenShapeObj *tip = set_.at(i);
        if (tip == nullptr || !tip->valid)
            continue;
        if (tip->hasImage() && tip->iconImage.isValid())
            tip->clearIconCache();
        else
            ++kept;
    }
    // Repainting also when every tip was dropped: the list shows the new icons at once.
    list_->redraw();
    return kept;
}

// --- edits -----------------------------------------------------------------------------------

bool ShpListWnd::storeShape(std::int32_t n) {
    // Overwrites entry n with the pen's tip. It neither raises changed_ nor redraws: both callers,
    // the shift click and the store command, do that after success.
    PenShapeObj *entry = set_.at(n);
    const PenShapeObj *tip = links.tip ? links.tip() : nullptr;
    if (entry == nullptr || tip == nullptr)
        return false;
    // Saved first, as the entry keeps its own name and takes only the rest from the pen's tip.
    const std::string name = entry->name;
    if (!entry->assign(*tip))
        return false;
    entry->name = name;
    // The cached icon still shows the former shape, and renderIcons would skip the tip while an
    // icon of the right size is there.
    entry->clearIconCache();
    return true;
}

bool ShpListWnd::insertShape(std::int32_t n) {
    // Inserts a copy of the pen's tip at n; n equal to the count appends it. A tip without a name
    // gets a default one, so the new entry can be told apart in the selector.
    const PenShapeObj *tip = links.tip ? links.tip() : nullptr;
    if (tip == nullptr)
        return false;
    std::string name = tip->name;
    if (name.empty())
        tip->defaultName(name);
    const std::int32_t at = set_.insertCopy(n, tip, name.c_str());
    if (at < 0)
        return false;
    // The pen already holds this tip, so the entry is only marked and not handed back through
    // selectShape.
    current_ = selected_ = at;
    relayout();
    changed_ = true;
    return true;
}

bool ShpListWnd::duplicateShape(std::int32_t n) {
    const PenShapeObj *tip = set_.at(n);
    if (tip == nullptr)
        return false;
    // The copy is made from the set's entry, not from the pen's tip, and goes right behind its
    // source: duplicating entry 2 asks for place 3.
    const std::int32_t at = set_.insertCopy(n + 1, tip, tip->name.c_str());
    if (at < 0)
        return false;
    current_ = selected_ = at;
    relayout();
    changed_ = true;
    return true;
}

bool ShpListWnd::moveShape(std::int32_t from, std::int32_t to) {
    // The target is a gap between entries, so the gaps on either side of the moved entry change
    // nothing. For entry 2, the targets 2 and 3 are both refused, and the set is not marked as
    // changed.
    if (set_.at(from) == nullptr || to < 0 || to == from || to == from + 1)
        return false;
    const std::int32_t at = set_.move(from, to);
    if (at < 0)
        return false;
    // The index returned by the move is used rather than the target, since taking the entry out
    // shifts those behind it.
    current_ = selected_ = at;
    relayout();
    changed_ = true;
    return true;
}

bool ShpListWnd::deleteShape(std::int32_t n) {
    if (n < 0 || n >= set_.count())
        return false;
    set_.removeAt(n);
    // Keeps current_ on the same tip where possible. With five tips, deleting 2 turns a current 3
    // into 2. Deleting the current 2 leaves 2, now the tip that followed it. Deleting the last one
    // while it is current turns 4 into 3, and an emptied set gives -1.
    if (current_ >= set_.count())
        current_ = set_.count() - 1;
    else if (current_ > n)
        --current_;
    // Hands the pen the tip that is current now; with -1 this does nothing.
    selectShape(current_, false);
    relayout();
    changed_ = true;
    return true;
}

bool ShpListWnd::renameShape(std::int32_t n) {
    PenShapeObj *tip = set_.at(n);
    if (tip == nullptr)
        return false;
    TextInputDlg dlg(this, "名前(&N)", tip->name);
    dlg.caption = "名前の変更";
    if (dlg.exec() != QDialog::Accepted)
        return false;
    tip->name = dlg.text;
    // The pen's tip takes the name too, also when it was edited since it was taken from the set:
    // a tip appended next is stored under the new name.
    if (links.tip && links.takeTip) {
        if (const PenShapeObj *pen = links.tip()) {
            // The link gives the pen's tip as const, so a renamed copy is made and handed back. If
            // the copy fails, the pen keeps its old name while the entry has the new one.
            PenShapeObj renamed;
            if (renamed.assign(*pen)) {
                renamed.name = dlg.text;
                links.takeTip(renamed);
            }
        }
    }
    refresh(false);
    changed_ = true;
    return true;
}

bool ShpListWnd::releaseImage() {
    PenShapeObj *tip = set_.at(current_);
    if (tip == nullptr || !tip->hasImage()) {
        showAppError(60);
        return false;
    }
    // Turns the image tip into a generated one: the image goes, and the zoom values, the larger
    // side and the checksum that described it are reset with it. The entry's name and place in the
    // set stay.
    tip->type = PenShapeObj::Generated;
    tip->image.release();
    tip->zoomMin = tip->zoomMax = tip->zoom = 100;
    tip->largerSide = 0;
    tip->checksum = 0;
    tip->clearIconCache();
    changed_ = true;
    // Gives the changed tip to the pen, which would otherwise keep drawing with the image.
    selectShape(current_, false);
    return true;
}

bool ShpListWnd::onListAction(std::int32_t action, std::int32_t index, std::int32_t second) {
    switch (action) {
    case UIListHandler::kClickPlain:
        return selectShape(index, false);
    case UIListHandler::kClickShift:
        // A shift click on the empty area appends the pen's tip; on an entry it overwrites that
        // entry.
        if (index >= set_.count())
            return insertShape(set_.count());
        if (!storeShape(index))
            return false;
        // storeShape leaves the selection and changed_ to its caller, so they are brought up to
        // date here.
        current_ = selected_ = index;
        refresh(true);
        changed_ = true;
        return true;
    case UIListHandler::kClickShiftCtrl:
        return insertShape(index);
    case UIListHandler::kClickCtrlAlt:
        return duplicateShape(index);
    case UIListHandler::kClickCtrlOrAlt:
        return deleteShape(index);
    case UIListHandler::kClickMove:
        return moveShape(index, second);
    default:
        return false;
    }
}

// --- images ----------------------------------------------------------------------------------

std::int32_t ShpListWnd::makeImageShape(const Dib32 &image) {
    // The new tip starts as a copy of the current one, put right behind it, and so takes over its
    // settings; the image is set on the copy afterwards. Without a current tip there is nothing to
    // copy and the result is -1. On success the caller gets the index and still has to name and
    // select the tip.
    if (const PenShapeObj *tip = set_.at(current_)) {
        const std::int32_t at = set_.insertCopy(current_ + 1, tip, tip->name.c_str());
        if (at < 0) {
            showAppError(58);
            return -1;
        }
        current_ = selected_ = at;
    }
    relayout();
    changed_ = true;
    PenShapeObj *tip = set_.at(current_);
    if (tip == nullptr) {
        showAppError(60);
        return -1;
    }
    if (!tip->setImageFromDib32(image)) {
        showAppError(61);
        return -1;
    }
    // An icon taken over from the copied tip would show the old shape instead of the image.
    tip->clearIconCache();
    return current_;
}

bool ShpListWnd::importImage(const std::string &path) {
    Dib32 image;
    if (!loadImageFile(image, path, false)) {
        showAppError(56);
        return false;
    }
    const std::int32_t at = makeImageShape(image);
    if (at < 0)
        return false;
    // Until here the new tip bears the name of the tip it was copied from. It is renamed before
    // the selection, so the pen receives the image together with its final name.
    set_.at(at)->name = fileTitle(path);
    selectShape(at, false);
    changed_ = true;
    return true;
}

// --- sets ------------------------------------------------------------------------------------

std::int32_t ShpListWnd::loadStartupSet() {
    // Reads the startup set and returns the number of tips, 0 for none or -1 for a failed read. A
    // configured file that no longer exists is dropped from the profile, and "default.pns" in the
    // user folder is tried instead.
    std::string path = profile_.shapeFile;
    if (!path.empty() && !isExistingFile(path)) {
        threadSink().warning(
            printfText("起動ペン先集が見つかりません！\n   path = %s\n", path.c_str()));
        profile_.shapeFile.clear();
        path.clear();
    }
    if (path.empty()) {
        if (profile_.userPath.empty())
            return 0;
        path = (std::filesystem::path(profile_.userPath) / "default.pns").string();
        profile_.resolveMaterialFile(path);
        if (!isExistingFile(path))
            return 0;
    }
    // Stays -1 when the file cannot be opened, which keeps a failure apart from a pack that was
    // read but held no tips.
    std::int32_t read = -1;
    File file;
    if (file.open(path, File::ModeRead | File::ShareDenyWrite)) {
        std::int32_t tips = 0;
        read = set_.loadPack(file, tips) == 0 ? tips : -1;
    }
    if (read > 0) {
        // The file becomes both the startup set of the profile and the target of the overwrite
        // command.
        profile_.shapeFile = setPath_ = path;
        // A current index that is already set is kept, as loadSet relies on it when it falls back
        // to the startup set.
        if (current_ < 0)
            current_ = 0;
        return read;
    }
    threadSink().warning(printfText("起動ペン先集の読み込みに失敗しました！ (%d)\n   path = %s\n",
                                    read < 0 ? -1 : 0, path.c_str()));
    return read < 0 ? -1 : 0;
}

bool ShpListWnd::loadSet(const std::string &path, bool append) {
    // Appending changes the set in memory against its file. Replacing empties the set before the
    // new file is even opened, so offerSave has to come first, as openSet does.
    if (append) {
        changed_ = true;
    } else {
        set_.clear();
        changed_ = false;
    }
    // Stands when the file cannot be opened; otherwise loadPack's own result replaces it, with 0
    // for success.
    std::int32_t code = 10;
    std::int32_t tips = 0;
    File file;
    if (file.open(path, File::ModeRead | File::ShareDenyWrite))
        code = set_.loadPack(file, tips);
    const bool ok = code == 0;
    if (ok) {
        const std::string line =
            printfText("%d個のペン先を読み込みました. (%s)\n", tips, path.c_str());
        logTrace(line);
        if (frame() != nullptr)
            frame()->setMessageText(QString::fromStdString(line));
        // After appending, the path stays that of the first set, so the overwrite command does not
        // write the combined set over the added file.
        if (!append)
            setPath_ = path;
        recent_.add(path);
    } else {
        threadSink().warning(errorText(code) + "\nペン先集を開けませんでした！\n");
    }
    // Reached after a replacing load that failed or found no tips, since the old set is already
    // gone by then.
    if (set_.count() == 0) {
        threadSink().warning("ペン先が1つもないため、起動時の状態に戻します...\n");
        if (loadStartupSet() <= 0)
            addBuiltins();
    }
    // The current index stays: a set too short for it leaves the pen's tip as it was and no
    // tip current, rather than handing the pen a tip the user did not choose.
    selectShape(current_, false);
    relayout();
    return ok;
}

bool ShpListWnd::writeSet(const std::string &path) {
    // Works out which error to report. An empty set keeps 3 and touches no file. An error from
    // savePack is kept as it is. When replaceFile fails, the code is 10 if the callback never ran
    // and 6 if the tips were written without error but the replacement did not succeed.
    std::int32_t code = 3;
    if (set_.count() > 0) {
        bool ran = false;
        const bool done = replaceFile(path, [&](File &file) {
            ran = true;
            code = set_.savePack(file);
            return code == 0;
        });
        if (!done && (!ran || code == 0))
            code = ran ? 6 : 10;
    }
    if (code != 0) {
        threadSink().warning(errorText(code) + "\nペン先集の保存に失敗しました！\n");
        return false;
    }
    // Cleared only after a successful write, so a failed one still leads to the question in
    // offerSave.
    changed_ = false;
    const std::string line = printfText("ペン先集を保存しました. (%s)\n", path.c_str());
    logTrace(line);
    if (frame() != nullptr)
        frame()->setMessageText(QString::fromStdString(line));
    return true;
}

bool ShpListWnd::offerSave() {
    if (!changed_)
        return true;
    const BoxResult answer =
        threadSink().confirmExecute("ペン先集は変更されています。\n保存しますか？\n", this);
    if (answer == BoxResult::Cancel)
        return false;
    // A save that fails or is cancelled keeps the changes: it counts as Cancel.
    return answer != BoxResult::Yes || saveSetAs();
}

void ShpListWnd::openSet(bool append) {
    // Only replacing would discard unsaved changes; appending keeps them and so asks nothing.
    if (!append && !offerSave())
        return;
    std::string path;
    if (!runFileMruDialog(this, true, "ペン先集を開く", ".pns", nibFilter(), profile_.shapePath,
                          path))
        return;
    loadSet(path, append);
}

bool ShpListWnd::saveSetAs() {
    if (set_.count() == 0)
        return false;
    std::string path;
    // The present file name is offered only while that file exists; otherwise the dialog starts
    // without a suggestion.
    const std::string suggested = isExistingFile(setPath_) ? fileTitle(setPath_) : std::string();
    if (!runFileMruDialog(this, false, "ペン先集の保存", ".pns", nibFilter(), profile_.shapePath,
                          path, suggested))
        return false;
    if (!writeSet(path))
        return false;
    // Set after the write, so a failed save leaves the overwrite command on the former file.
    setPath_ = path;
    recent_.add(path);
    return true;
}

bool ShpListWnd::restorePlacement() {
    const bool ok = MaterialListWnd::restorePlacement();
    // The saved index means something only for the set it was taken from. It is used when the
    // loaded file is the one of the last session, compared without regard to case, and when the
    // index still has an entry. The pen is not given the tip; the entry is only made current and
    // matched.
    std::string a = setPath_, b = profile_.lastShapeFile;
    auto lower = [](std::string &s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    if (a == b && set_.at(profile_.lastShapeIndex) != nullptr) {
        current_ = profile_.lastShapeIndex;
        refresh(true);
    }
    return ok;
}

int ShpListWnd::savePlacement() {
    const int r = MaterialListWnd::savePlacement();
    // The path and the index are stored together, as restorePlacement trusts the index only with
    // the same path.
    profile_.lastShapeFile = setPath_;
    profile_.lastShapeIndex = current_;
    profile_.lastShapeIndex2 = -1;
    return r;
}

// --- commands --------------------------------------------------------------------------------

bool ShpListWnd::ownCommand(int id) {
    // The result tells whether the id belongs to this window, not whether the command succeeded:
    // failures and cancelled dialogs also return true.
    switch (id) {
    case kStore:
        if (!storeShape(current_)) {
            showAppError(61);
        } else {
            selected_ = current_;
            refresh(true);
            changed_ = true;
        }
        return true;
    case kRename:
        renameShape(current_);
        return true;
    case kAppend:
        if (!insertShape(set_.count()))
            showAppError(57);
        return true;
    case kDuplicate:
        if (!duplicateShape(current_))
            showAppError(58);
        return true;
    case kDelete:
        if (!deleteShape(current_))
            showAppError(59);
        return true;
    case kOpen:
    case kAdd:
        openSet(id == kAdd);
        return true;
    case kSaveAs:
        saveSetAs();
        return true;
    case kOverwrite:
        // A set without tips, or without an existing file to replace, is refused with a beep and
        // no question.
        if (set_.count() == 0 || !isExistingFile(setPath_)) {
            QApplication::beep();
            return true;
        }
        // The question comes only when the profile asks for it; any answer but Ok leaves the file
        // alone.
        if (profile_.checkOvwtPack &&
            threadSink().confirmWindow(
                printfText("ペン先集を上書き保存してよろしいですか？\n    file=%s\n",
                           setPath_.c_str()),
                this) != BoxResult::Ok)
            return true;
        writeSet(setPath_);
        return true;
    case kSetStartup:
        if (isExistingFile(setPath_) &&
            threadSink().confirmWindow(
                printfText("このファイルを起動ペン先集に設定しますか？\n    path = %s\n",
                           setPath_.c_str()),
                this) == BoxResult::Ok)
            profile_.shapeFile = setPath_;
        return true;
    case kImportFile: {
        std::string path;
        if (openFileWithPreview(this, "ペン先画像の取り込み", kImportImageFilter,
                                profile_.shapeFltIndex, profile_.shapePath, path))
            importImage(path);
        return true;
    }
    case kImportSelection: {
        Dib32 image;
        if (importSelectionImage(*this, shiftHeld && shiftHeld(), image)) {
            const std::int32_t at = makeImageShape(image);
            if (at >= 0) {
                // Counts on over the whole run of the program, so imports get the names "取り込み 1",
                // "取り込み 2" and so on, whichever set is loaded. Failed imports use up no number.
                static std::int32_t imported = 0;
                set_.at(at)->name = printfText("取り込み %d", ++imported);
                selectShape(at, false);
                changed_ = true;
            }
        }
        return true;
    }
    case kRelease:
        releaseImage();
        return true;
    default:
        return false;
    }
}

bool ShpListWnd::ownState(int id, CommandState &state) {
    // Commands that work on the current entry need it to exist. This includes both image imports,
    // because makeImageShape copies the current tip.
    const bool current = set_.at(current_) != nullptr;
    switch (id) {
    case kStore:
    case kRename:
    case kDuplicate:
    case kDelete:
    case kImportFile:
        state.enabled = current;
        return true;
    case kImportSelection:
        state.enabled = current && canImportSelection(*this);
        return true;
    case kRelease:
        state.enabled = current && set_.at(current_)->hasImage();
        return true;
    case kAppend:
    case kOpen:
    case kAdd:
        // These are handled without touching state.enabled, as they need neither a current tip nor
        // a filled set.
        return true;
    case kSaveAs:
        state.enabled = set_.count() > 0;
        return true;
    case kOverwrite:
        // Enabled only when there are changes to write and a file to write them to.
        state.enabled = set_.count() > 0 && changed_ && isExistingFile(setPath_);
        return true;
    case kSetStartup:
        state.enabled = isExistingFile(setPath_);
        return true;
    default:
        return false;
    }
}

// --- drawing and hints -----------------------------------------------------------------------

bool ShpListWnd::drawCell(std::int32_t n, DibDC32 &target, const Box &cell) {
    PenShapeObj *tip = set_.at(n);
    if (tip == nullptr)
        return false;
    std::string label;
    tip->sizeLabel(label);
    // A cell kept earlier is used again when the icon, side, flag and label still fit; otherwise
    // it is drawn anew.
    if (!cells_.reuse(n, tip->iconImage, iconCellSide(iconKind_), tip->iconFlag, label, target,
                      cell))
        drawIcon(*tip, n, std::move(label), target, cell);
    // Drawn last and on both paths, as the colour depends on the selection, which is not among the
    // values given to reuse. The test for selected_ comes first: an entry that is both matched and
    // current gets 0x0000FF, a current one the pen no longer matches 0x0000AA.
    drawFrameRect(target, cell, n == selected_ ? 0x0000FF : n == current_ ? 0x0000AA : 0x333333);
    return true;
}

namespace {

// Whether the tip holds its grey icon at side x side.
bool hasGreyIcon(const PenShapeObj &tip, std::int32_t side) {
    return tip.iconImage.isValid() && tipIconWidth(tip.iconFlag) == side &&
           tipIconHeight(tip.iconFlag) == side;
}

} // namespace

// Draws the tip into the shared canvas_ and stores a grey copy in the tip for later paints. The
// picture in canvas_ lasts only until the next icon, so drawIcon copies it out at once.
bool ShpListWnd::renderIcon(PenShapeObj &tip, std::int32_t side, bool &reduced) {
    if (!canvas_.create(side, side, true))
        return false;
    canvas_.fillAll(0xFFF8F8F8);
    // The limits are radii with 16 fraction bits. A side of 48 gives 48 / 2 - 2 = 22 pixels,
    // leaving a small margin; a side of 16 would give 6 and is raised to 8.
    renderer_.firstLimit = std::max(side / 2 - 2, 8) << 16;
    renderer_.fit = profile_.penImgPrevClip ? 1 : 0;
    renderer_.secondLimit = (brushPrevSizeMax_ / 2) << 16;
    if (!renderer_.setTarget(&canvas_) || !renderer_.setShape(tip, 0x000000))
        return false;
    reduced = renderer_.limited != 0;
    // Without memory for the grey copy the call still succeeds, as the picture is in canvas_; the
    // tip is then rendered again at the next paint.
    if (tip.iconImage.create(side, side, true)) {
        greysOfPixelRows(canvas_.pixel32(0, 0), canvas_.stride, tip.iconImage.getPixelPtr(0, 0),
                         tip.iconImage.stride, side, side);
        // Packs the side and the reduced mark into one value, so a later paint can tell whether
        // the icon fits and needs the mark without rendering it.
        tip.iconFlag = tipIconKey(side, reduced);
    }
    return true;
}

void ShpListWnd::renderIcons(std::int32_t first, std::int32_t end) {
    const std::int32_t side = iconCellSide(iconKind_);
    // The list paints labels through Qt between paints: the engine's loops must not follow
    // them in a slow state.
    clearUpperVectorState();
    // The range is cut to the entries there are: -2 to 50 with seven tips runs from 0 to 6. Tips
    // that already have a grey icon of this side are skipped. The reduced result can be dropped
    // here, since the tip's iconFlag holds it.
    for (std::int32_t n = std::max(first, 0); n < std::min(end, set_.count()); ++n) {
        PenShapeObj *tip = set_.at(n);
        bool reduced = false;
        if (tip != nullptr && !hasGreyIcon(*tip, side))
            renderIcon(*tip, side, reduced);
    }
}

void ShpListWnd::drawIcon(PenShapeObj &tip, std::int32_t n, std::string label, DibDC32 &target,
                          const Box &cell) {
    const std::int32_t side = iconCellSide(iconKind_);
    bool reduced = false;
    bool drawn = false;
    if (hasGreyIcon(tip, side)) {
        if (canvas_.create(side, side, true)) {
            canvas_.fillAll(0xFFF8F8F8);
            // The smaller of both sizes bounds the copy, so it stays inside the icon and the
            // canvas alike.
            const std::int32_t cw = std::min(side, tip.iconImage.width);
            const std::int32_t ch = std::min(side, tip.iconImage.height);
            pixelsOfGreyRows(tip.iconImage.getPixelPtr(0, 0), tip.iconImage.stride,
                             canvas_.pixel32(0, 0), canvas_.stride, cw, ch);
            reduced = tipIconReduced(tip.iconFlag);
            drawn = true;
        }
    } else {
        drawn = renderIcon(tip, side, reduced);
    }
    // The cell is as wide as the icon and taller: the strip under it, where the size label
    // goes, shows the canvas's background, not what the target held before (the list's cache
    // keeps the last cell drawn there). A cell whose icon cannot be drawn is all background.
    Box rest = drawn ? Box{cell.x, cell.y + side, cell.w, cell.h - side} : cell;
    if (!rest.isEmpty())
        target.fillBoxClipped(rest, 0xFFF8F8F8);
    if (!drawn)
        return;
    // Cuts the icon at the right and bottom edges of the target: with a width of 100, a cell at x
    // 70 and a side of 48, 30 columns are copied. A cell that begins left of or above the target
    // gets no icon copied.
    Box box{0, 0, std::min(side, target.width - cell.x), std::min(side, target.height - cell.y)};
    if (box.w > 0 && box.h > 0 && cell.x >= 0 && cell.y >= 0)
        target.copyRect(Point{cell.x, cell.y}, canvas_, box);
    labels_.draw(target, Box{cell.x + 2, cell.y + cell.h - 10, cell.w - 4, 11},
                 QString::fromStdString(label), false, 0x000000);
    if (reduced)
        drawReducedMark(target, cell, iconKind_);
    // Only cells drawn from a grey icon of their size are kept.
    if (tipIconWidth(tip.iconFlag) == side)
        cells_.keep(n, tip.iconImage, side, tip.iconFlag, std::move(label), target, cell);
}

QString ShpListWnd::hintText(std::int32_t n) const {
    const PenShapeObj *tip = set_.at(n);
    // The number of tips stands for the empty area and leads here. The text names the plain click
    // while auto-append is on and the shift click otherwise.
    if (tip == nullptr)
        return QString::fromStdString(
            std::string("ペン先集 : ") +
            (profile_.toolListAutoAppend ? "[クリック]新規追加" : "[Shift+クリック]新規追加"));
    std::string size;
    tip->sizeLabel(size);
    // Entries are counted from 1 for the user, so index 0 reads as number 1.
    return QString::fromStdString(
        printfText("ペン先%d： %s (r=%s)", n + 1, tip->name.c_str(), size.c_str()) +
        " ： [クリック]取得、[Alt+クリック]削除、[Shift+クリック]保存、[Ctrl+Shift+クリック]挿入、"
        "[Ctrl+Alt+クリック]複製、[ドラッグ]移動");
}

bool ShpListWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                          std::uint32_t *hintId) {
    if (text == nullptr)
        return false;
    if (partIndex == 0) {
        *text = QStringLiteral("ペン先 ポップアップ選択");
        return true;
    }
    if (partIndex != 1 || point == nullptr) {
        text->clear();
        return true;
    }
    const std::int32_t n = list_->hitItem(*point);
    if (n < 0)
        return false;
    // A hit behind the last entry becomes the count, for which hintText describes the empty area.
    const std::int32_t index = std::min(n, set_.count());
    // The key holds the entry in bits 16 to 27 and the caller's low 16 bits below, with the top
    // bit set. Entry 3 with a low part of 0x0021 gives 0x80030021.
    const std::uint32_t key = 0x80000000u | (static_cast<std::uint32_t>(index & 0xFFF) << 16) |
                              (hintId != nullptr ? (*hintId & 0xFFFFu) : 0u);
    if (hintId != nullptr) {
        // The pane already shows this entry's hint, so false is returned before the text is built
        // again.
        if (frame() != nullptr && static_cast<std::uint32_t>(frame()->hintPaneId()) == key)
            return false;
        *hintId = key;
    }
    *text = hintText(index);
    return true;
}

} // namespace morvane
