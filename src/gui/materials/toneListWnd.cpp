/*
 * Runs a list window of tones for either the paper or the brush, with two constructor flags
 * choosing the tone kind and whether each kind keeps its own library. PatObjListWnd does the
 * general list work, and the overrides here add the tone dialog, imports and the brush's rules. A
 * brush window's holder can be a MatiereTone view: library tones come first, then extended tones
 * that are shown but are not part of the library. Selection therefore passes through
 * extendedToneTarget, which maps such a tone to a library one before the base class acts. The two
 * windows reach each other and the brush through the optional callbacks in toneLinks, which are
 * tested before use.
 */
#include "gui/materials/toneListWnd.h"

#include "core/app/commandIds.h"
#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "core/fileio/imageFileDib.h"
#include "core/materials/materialHolder.h"
#include "core/materials/toneView.h"
#include "gui/base/recentFileList.h"
#include "gui/dialogs/options/optionPage.h"
#include "gui/dialogs/toneWnd.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialImport_p.h"
#include "gui/materials/materialMenus.h"
#include "gui/settings/appProfile.h"

#include <QApplication>

namespace morvane {

namespace {

// Both lists are function-local statics, so the returned reference stays valid for as long as a
// window holds it. The brush list is used only for a brush window with its own library; windows on
// a shared library also share their recent files.
RecentFileList &toneRecent(bool ownBrushList) {
    static RecentFileList shared("toneFileMRU", "toneFile%d", 32, 30);
    static RecentFileList brush("penToneFileMRU", "toneFile%d", 32, 30);
    return ownBrushList ? brush : shared;
}

// The ids fill PatObjListWnd::Commands by position, so both lists must follow the field order of
// that struct. The recent-set id is the same for both kinds.
PatObjListWnd::Commands toneCommands(bool brush) {
    if (brush)
        return {cmd::kDuplicatePenTone,     cmd::kDeletePenTone,     cmd::kPenToneSettings,
                cmd::kOpenPenToneSet,       cmd::kAddPenToneSet,     cmd::kSavePenToneSet,
                cmd::kOverwritePenToneSet,  cmd::kStartupPenToneSet, cmd::kPenToneIconsSmall,
                cmd::kPenToneIconsStandard, cmd::kPenToneIconsLarge, cmd::kPenTonePopup,
                cmd::kRecentToneSet,        cmd::kPenToneFromImage,  cmd::kPenToneFromSelection};
    return {cmd::kDuplicatePaperTone,     cmd::kDeletePaperTone,     cmd::kPaperToneSettings,
            cmd::kOpenPaperToneSet,       cmd::kAddPaperToneSet,     cmd::kSavePaperToneSet,
            cmd::kOverwritePaperToneSet,  cmd::kStartupPaperToneSet, cmd::kPaperToneIconsSmall,
            cmd::kPaperToneIconsStandard, cmd::kPaperToneIconsLarge, cmd::kPaperTonePopup,
            cmd::kRecentToneSet,          cmd::kPaperToneFromImage,  cmd::kPaperToneFromSelection};
}

// The result holds pointers into the profile, so the profile must outlive its user. A brush window
// with its own library gets "default2.tns" and penToneFile; one on a shared library gets
// "default.tns", toneFile and null for the last file and last index.
PatObjListWnd::Library toneLibrary(AppProfile &p, bool brush, bool each) {
    const bool own = brush && each;
    return {brush ? ToneListWnd::kBrushIndex : ToneListWnd::kPaperIndex, ".tns",
            "Tone set (*%s)|*%s||", printfText("%s%s", own ? "default2" : "default", ".tns"),
            &p.tonePath, own ? &p.penToneFile : &p.toneFile, &p.toneFltIndex,
            // A shared library's brush tone is kept by the paper-tone window.
            brush ? (each ? &p.lastPenToneFile : nullptr) : &p.lastToneFile,
            brush ? (each ? &p.lastPenToneIndex : nullptr) : &p.lastToneIndex,
            brush ? &p.popupPenToneListWnd : &p.popupToneListWnd};
}

} // namespace

// Starting values for a tone created without a template; createTone replaces them completely when
// the template index holds a tone.
ToneParams ToneListWnd::newToneParams() {
    ToneParams p = ToneWnd::defaultParams();
    p.shape = 1; // 円(単)
    return p;
}

// The flags are turned into names, command ids and profile fields once, here, so a window cannot
// change its kind later. The kinds get distinct titles only when each has its own library.
ToneListWnd::ToneListWnd(AppProfile &profile, bool eachToneFile, MaterialObject *holder,
                         bool brushTone)
    : PatObjListWnd(profile, holder,
                    eachToneFile ? (brushTone ? "マチエールトーン" : "用紙トーン") : "トーン",
                    toneCommands(brushTone), toneLibrary(profile, brushTone, eachToneFile),
                    toneRecent(brushTone && eachToneFile)),
      brushTone_(brushTone), eachToneFile_(eachToneFile),
      create_(brushTone ? cmd::kCreatePenTone : cmd::kCreatePaperTone),
      createAtEnd_(brushTone ? cmd::kCreatePenToneAtEnd : cmd::kCreatePaperToneAtEnd),
      addCurrent_(brushTone ? cmd::kAddCurrentPenTone : cmd::kAddCurrentPaperTone) {
    setObjectName(QString::fromUtf8(brushTone ? "penToneListWnd" : "toneListWnd"));
    // The dialog works on its own copy, and params is written only on acceptance, so cancelling
    // leaves the caller's values alone. The editor is a replaceable function; runToneEditor treats
    // an empty one as a cancel.
    editor = [this](ToneParams &params) {
        ToneWnd dlg(this);
        dlg.params = params;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        params = dlg.params;
        return true;
    };
    // The paper-tone window loads the shared library; the brush-tone window shows it, or
    // loads a library of its own.
    if (brushTone && eachToneFile)
        profile.resolvePenToneFile();
    // A holder that already contains library tones is kept as it is; only an empty one is filled.
    if ((!brushTone || eachToneFile) && holder_ != nullptr && libraryCount() == 0)
        resetToStartup();
}

// Null for a paper window, for no holder, and for a brush window whose holder is not a
// MatiereTone. Callers take null to mean that there are no extended tones.
MatiereTone *ToneListWnd::brushTones() const {
    return brushTone_ ? dynamic_cast<MatiereTone *>(holder_) : nullptr;
}

// Counts only the tones that belong to the set. For a view this is also the index of the first
// extended tone, so inserting here appends to the library without landing among the extended ones.
std::int32_t ToneListWnd::libraryCount() const {
    if (const MatiereTone *view = brushTones())
        return view->libraryCount();
    return holder_ ? holder_->count() : 0;
}

// With 10 library tones and a view count of 13, indexes 10 to 12 are extended; 13 is past the end
// and is not.
bool ToneListWnd::isExtendedTone(std::int32_t index) const {
    const MatiereTone *view = brushTones();
    return view != nullptr && index >= view->libraryCount() && index < view->count();
}

// A brush window refuses the paper's own holder; a null holder is passed on to the base class.
bool ToneListWnd::setMaterial(MaterialObject *holder) {
    if (brushTone_ && holder != nullptr && holder == paperHolder)
        return false;
    return PatObjListWnd::setMaterial(holder);
}

// False can also mean that extendedToneTarget has already added and selected a copy, so a caller
// must not take it as proof that the selection is unchanged.
bool ToneListWnd::selectItem(std::int32_t index) {
    if (isExtendedTone(index)) {
        const std::int32_t library = extendedToneTarget(index);
        if (library < 0)
            return false;
        index = library;
    }
    if (!PatObjListWnd::selectItem(index))
        return false;
    if (brushTones() != nullptr)
        afterBrushToneChange();
    return true;
}

bool ToneListWnd::restorePlacement() {
    const bool ok = PatObjListWnd::restorePlacement();
    // The brush tone's index means an item of the shared library only when the library is
    // the one it was saved with.
    if (!brushTone_ && !eachToneFile_ && toneLinks.restoreBrushTone &&
        samePathText(profile_.lastToneFile, setPath_))
        toneLinks.restoreBrushTone(profile_.lastPenToneIndex);
    return ok;
}

// The paper window records the brush tone's index because toneLibrary gives a brush window on a
// shared library no field to store it in.
int ToneListWnd::savePlacement() {
    const int r = PatObjListWnd::savePlacement();
    if (!brushTone_ && toneLinks.brushToneIndex)
        profile_.lastPenToneIndex = toneLinks.brushToneIndex();
    return r;
}

// The window whose set the start-up command concerns. It is null when a shared library's paper
// window cannot be reached; runCommand then beeps and commandState disables the command.
ToneListWnd *ToneListWnd::startupOwner() {
    if (!brushTone_ || eachToneFile_)
        return this;
    return toneLinks.paperWindow ? toneLinks.paperWindow() : nullptr;
}

bool ToneListWnd::runCommand(int id) {
    // Only the start-up command is special. It counts as handled even when there is no owner, so
    // the base class never sees it.
    if (id != commands_.startup)
        return PatObjListWnd::runCommand(id);
    // A shared library is made the start-up set through the paper-tone window.
    ToneListWnd *owner = startupOwner();
    if (owner == nullptr) {
        QApplication::beep();
        return true;
    }
    Busy busy(*this);
    owner->setAsStartup();
    return true;
}

bool ToneListWnd::commandState(int id, CommandState &state) {
    if (id != commands_.startup)
        return PatObjListWnd::commandState(id, state);
    const ToneListWnd *owner = startupOwner();
    state.enabled = owner != nullptr && isExistingFile(owner->setPath());
    return true;
}

// Returns the index to select in place of an extended tone, or -1 when the caller must stop.
// Callers check isExtendedTone first, which guarantees that the view is not null.
std::int32_t ToneListWnd::extendedToneTarget(std::int32_t index) {
    MatiereTone *view = brushTones();
    // The brush's own tone stays selectable, and so does the tone already current.
    if ((toneLinks.brushOwnsTone && toneLinks.brushOwnsTone()) || index == view->currentIndex())
        return index;
    const PatternParams *tone = view->itemAt(index);
    if (tone == nullptr)
        return -1;
    // An equal tone already in the library is used without asking, which avoids adding a
    // duplicate.
    const std::int32_t equal = view->library()->indexOfEqual(*tone);
    if (equal >= 0)
        return equal;
    Busy busy(*this);
    if (threadSink().confirmWindow("ブラシトーンを指定することは出来ません。\n"
                                   "このトーンを通常トーンに追加しますか？\n",
                                   this) != BoxResult::Ok)
        return -1;
    // Inserting at libraryCount() puts the copy at the end of the library, just before the
    // extended tones.
    const std::int32_t at = view->insertCopy(view->libraryCount(), *tone);
    if (at < 0) {
        QApplication::beep();
        return -1;
    }
    // The copy now lies in the library range, so this call does not come back here for another
    // question. Returning -1 afterwards keeps the caller from selecting a second time.
    selectAndApply(at);
    return -1;
}

// One action can report more than once: when deleteItem steps down, both selectItem and
// applyCurrent end here. The callback has to tolerate repeats.
void ToneListWnd::afterBrushToneChange() {
    if (toneLinks.brushToneChanged)
        toneLinks.brushToneChanged();
}

// Extended tones are mapped as in selectItem. On -1 nothing more is applied, since the user
// declined, the insertion failed or the new copy has been applied already.
void ToneListWnd::selectAndApply(std::int32_t index) {
    if (isExtendedTone(index)) {
        index = extendedToneTarget(index);
        if (index < 0)
            return;
    }
    PatObjListWnd::selectAndApply(index);
    afterBrushToneChange();
}

void ToneListWnd::applyCurrent(bool waitCursor) {
    PatObjListWnd::applyCurrent(waitCursor);
    afterBrushToneChange();
}

// stepDown has to be worked out before the base class deletes, because the counts and the current
// index may change. With 5 library tones and index 4 current, deleting 4 leaves 4 library tones,
// so index 4 would now be the first extended tone; index 3 is selected instead.
bool ToneListWnd::deleteItem(std::int32_t index) {
    MatiereTone *view = brushTones();
    // Removing the library's last tone while it is current, for a brush without a tone of
    // its own: the library's new last tone becomes current, not the first pen tone.
    const bool stepDown = view != nullptr && index == view->libraryCount() - 1 &&
                          view->currentIndex() == index &&
                          !(toneLinks.brushOwnsTone && toneLinks.brushOwnsTone());
    if (!PatObjListWnd::deleteItem(index))
        return false;
    // Nothing is selected when the library has become empty, or when its last tone is already
    // current.
    if (stepDown && view->libraryCount() > 0 && view->currentIndex() != view->libraryCount() - 1) {
        selectItem(view->libraryCount() - 1);
        applyCurrent(false);
    }
    return true;
}

void ToneListWnd::drawItemCell(std::int32_t index, DibDC32 &target, const Box &cell) {
    PatObjListWnd::drawItemCell(index, target, cell);
    // Extended tones get two nested frames over the finished cell. For a cell 40 wide the boxes
    // start at 1 and 2 and are 38 and 36 wide, which keeps the margins equal on both sides.
    if (isExtendedTone(index)) {
        drawFrameRect(target, Box{cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2}, 0xFF0000);
        drawFrameRect(target, Box{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4}, 0xFF0000);
    }
}

// True means the file may be used. With separate libraries, a file that the other window's set
// already uses is refused with a warning; an empty path on either side is no conflict.
bool ToneListWnd::checkSetFile(const std::string &path, bool) {
    if (!eachToneFile_ || !toneLinks.otherSetPath || !toneLinks.otherKindWord)
        return true;
    const std::string other = toneLinks.otherSetPath();
    if (other.empty() || path.empty() || !samePathText(other, path))
        return true;
    threadSink().warning(printfText("このファイルは現在「%s集」として使用しています！\n"
                                    "「%s集」に同じファイルは使用できません。\n",
                                    toneLinks.otherKindWord().c_str(), kindWord_.c_str()));
    return false;
}

ToneListWnd::~ToneListWnd() = default;

std::span<const MenuTable *const> ToneListWnd::menuBarTables() const {
    return materialMenus::toneBar(brushTone_);
}

const MenuTable &ToneListWnd::tabMenuTable() const {
    return materialMenus::tonePopup(brushTone_);
}

std::vector<UIPartDesc> ToneListWnd::partTable() {
    return describeList(designParts());
}

// Does nothing while the library still has tones. If the start-up set yields no tones or fails to
// load, the holder's defaults are added instead.
void ToneListWnd::resetToStartup() {
    if (holder_ == nullptr || libraryCount() > 0)
        return;
    if (loadStartupSet(true) <= 0)
        holder_->addDefaults();
}

// The item menu opens only if the selection succeeds. An extended tone for which selectItem
// returns false therefore gets the menu for the empty area.
void ToneListWnd::contextMenu(std::int32_t index, QPoint at) {
    const bool onItem = index >= 0 && selectItem(index);
    openPopup(onItem ? materialMenus::toneItemPopup(brushTone_)
                     : materialMenus::toneEmptyPopup(brushTone_),
              at);
}

// Extended tones are numbered from 1 on their own: with 10 library tones, index 12 reads as number
// 3. An index without an item gets the text for adding a tone, whose click wording follows
// toolListAutoAppend.
QString ToneListWnd::listHint(std::int32_t index) const {
    const PatternParams *item = holder_ ? holder_->itemAt(index) : nullptr;
    if (item != nullptr && isExtendedTone(index))
        return QString::fromStdString(
            printfText("拡張トーン%d： %s", index - libraryCount() + 1, item->name.c_str()) +
            " ： [クリック]取得");
    if (item == nullptr)
        return QString::fromStdString(
            printfText("%s集 : ", holder_ ? holder_->name().c_str() : "") +
            (profile_.toolListAutoAppend ? "[クリック]新規追加" : "[Shift+クリック]新規追加"));
    return QString::fromStdString(
        printfText("トーン%d： %s", index + 1, item->name.c_str()) +
        " ： [クリック]取得、[右クリック]メニュー、[Alt+クリック]削除、[Ctrl+Shift+クリック]挿入、"
        "[Ctrl+Alt+クリック]複製、[ドラッグ]移動");
}

// False means there is no hint: no text to fill, or a list position that is missing or hits no
// cell. A part without a case still answers true, with an empty text.
bool ToneListWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                           std::uint32_t *) {
    if (text == nullptr)
        return false;
    const char *hint = nullptr;
    switch (partIndex) {
    case kList: {
        if (point == nullptr)
            return false;
        const std::int32_t n = listItemAt(*point);
        if (n < 0)
            return false;
        *text = listHint(n);
        return true;
    }
    case kItemChoice:
        *text = QString::fromStdString(
            printfText("%s ポップアップ選択", holder_ ? holder_->name().c_str() : "トーン"));
        return true;
    case kOffsetXLabel:
    case kOffsetX:
    case kOffsetXArrows:
        hint = "トーン 移動X ： トーンの描画位置を左右に移動します ： 正の値で右に移動 (pixel単位)";
        break;
    case kOffsetYLabel:
    case kOffsetY:
    case kOffsetYArrows:
        hint = "トーン 移動Y ： トーンの描画位置を上下に移動します ： 正の値で下に移動 (pixel単位)";
        break;
    case kZoomLabel:
    case kZoom:
    case kZoomArrows:
        hint = "トーン ズーム ： トーンを拡大縮小します (100=100%)";
        break;
    case kInvert:
        hint = "トーン 反転 ： トーンをネガポジ反転します";
        break;
    case kRepeat:
        hint = "トーン 反復 ： 画像トーンパターンを折り返し反転して 継ぎ目を消します";
        break;
    case kPreview:
        hint = "トーン プレビュー";
        break;
    case kBrightnessLabel:
    case kBrightness:
    case kBrightnessArrows:
        hint = "トーン 明度 ： トーンの明度を補正します";
        break;
    case kContrastLabel:
    case kContrast:
    case kContrastArrows:
        hint = "トーン コントラスト ： トーンのコントラストを補正します";
        break;
    default:
        break;
    }
    *text = hint ? QString::fromUtf8(hint) : QString();
    return true;
}

// --- tones -----------------------------------------------------------------------------------

bool ToneListWnd::runToneEditor(ToneParams &params) {
    Busy busy(*this);
    // Editing happens on a clamped copy, so a cancelled dialog leaves params untouched, including
    // values that the clamping would have changed.
    ToneParams edited;
    edited.assignClamped(params);
    if (!editor || !editor(edited))
        return false;
    params = edited;
    return true;
}

// The template only supplies starting values; when toneAt finds no tone there, the defaults from
// newToneParams remain.
bool ToneListWnd::createTone(std::int32_t templateIndex, std::int32_t insertIndex) {
    if (holder_ == nullptr)
        return false;
    ToneParams params = newToneParams();
    if (const ToneItem *tone = holder_->toneAt(templateIndex))
        params = tone->tone;
    if (!runToneEditor(params))
        return false;
    // The clamp keeps a new tone inside the library. If extended tone 12 is current and the
    // library holds 10, the requested index 13 becomes 10.
    const std::int32_t at =
        holder_->insertTone(std::clamp(insertIndex, 0, libraryCount()), params, 100, nullptr);
    if (at < 0) {
        showAppError(56);
        return false;
    }
    // The dialog's text doubles as the item's name; an empty text leaves the name given at
    // insertion.
    if (!params.text.empty())
        holder_->renameAt(at, params.text);
    selectAndApply(at);
    return true;
}

bool ToneListWnd::editToneItem(std::int32_t index) {
    ToneItem *tone = holder_ ? holder_->toneAt(index) : nullptr;
    if (tone == nullptr)
        return false;
    ToneParams params = tone->tone;
    // The item's name travels to the dialog in the text field and comes back the same way below,
    // so the dialog opens with the present name.
    params.text = tone->name;
    if (!runToneEditor(params))
        return false;
    // The rebuilt tone is a new image: with a new serial the working copies, the pen tone and
    // the strokes' recorded tone take it instead of keeping the one they hold.
    tone->setTone(params, nullptr, true);
    if (!params.text.empty())
        holder_->renameAt(index, params.text);
    refreshParts(false);
    applyCurrent(true);
    changed_ = true;
    return true;
}

// Only items that hold tone parameters can open the tone dialog; others can just be renamed.
bool ToneListWnd::editOrRename(std::int32_t index) {
    if (holder_ && holder_->isToneAt(index))
        return editToneItem(index);
    return renameItem(index);
}

bool ToneListWnd::importImageFile(const std::string &path) {
    Dib32 image;
    if (holder_ == nullptr || !loadImageFile(image, path, true)) {
        showAppError(56);
        return false;
    }
    const std::int32_t at = holder_->insertColourTexture(libraryCount(), image, true, 100, nullptr);
    if (at < 0) {
        showAppError(56);
        return false;
    }
    selectAndApply(at);
    holder_->renameAt(at, fileTitle(path));
    // The item is renamed after it was selected, so the choice part is redrawn to show the file
    // title.
    if (UIPart *p = parts.part(kItemChoice))
        p->update();
    return true;
}

bool ToneListWnd::importSelection(bool activeLayer) {
    Dib32 image;
    if (holder_ == nullptr || !importSelectionImage(*this, activeLayer, image))
        return false;
    // The image goes directly after the current item, whereas importImageFile appends to the
    // library.
    const std::int32_t at =
        holder_->insertColourTexture(holder_->currentIndex() + 1, image, false, 100, nullptr);
    if (at < 0)
        return false;
    holder_->renameAt(at, nextImportName());
    selectItem(at);
    changed_ = true;
    return true;
}

// True means the id was recognised, even if the user cancelled or the insertion failed. Without a
// holder current is -1, and createTone then returns at once.
bool ToneListWnd::extraCommand(int id) {
    const std::int32_t current = holder_ ? holder_->currentIndex() : -1;
    if (id == create_) {
        createTone(current, current + 1);
    } else if (id == createAtEnd_) {
        createTone(current, libraryCount());
    } else if (id == addCurrent_) {
        const PatternParams *item = holder_ ? holder_->itemAt(current) : nullptr;
        // The copy is appended to the library even if the current item is an extended tone, which
        // makes it an ordinary one.
        const std::int32_t at = item ? holder_->insertCopy(libraryCount(), *item) : -1;
        if (at < 0)
            showAppError(57);
        else
            selectAndApply(at);
    } else {
        return false;
    }
    return true;
}

bool ToneListWnd::extraState(int id, CommandState &state) {
    // Both create commands leave the state as the caller set it up; only adding the current tone
    // depends on a valid current index.
    if (id == create_ || id == createAtEnd_)
        return true;
    if (id == addCurrent_) {
        state.enabled = holder_ && holder_->isValidIndex(holder_->currentIndex());
        return true;
    }
    return false;
}

} // namespace morvane
