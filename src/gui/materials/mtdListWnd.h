#pragma once

#include "core/app/brushEnds.h"
#include "core/app/commandIds.h"
#include "core/brush/penMethodSet.h"
#include "core/fileio/penMethodSetFiles.h"
#include "gui/base/dibDC32.h"
#include "gui/materials/brushIconPainter.h"
#include "gui/materials/haloText.h"
#include "gui/materials/keptCells.h"
#include "gui/materials/materialListWnd.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiImagePart.h"
#include "gui/uiframe/uiListPart.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace morvane {

class AppProfile;

// What the brush-set window needs of the frame: the brushes of the pen's two ends, the
// settings, the brush window's edited brush, the tool and the status bar.
class BrushSetHost {
public:
    virtual ~BrushSetHost() = default;
    virtual BrushEnds &brushEnds() = 0;
    virtual AppProfile &profile() = 0;
    // The brush window's brush with the pen-tip window's tip copied in; null without the
    // brush window.
    virtual PenMethodObj *editedBrush() = 0;
    // Makes the brush the current tool unless it is.
    virtual void useBrushTool() = 0;
    // The tool box shows the active brush slot.
    virtual void toolBoxChanged() {}
    // Pane 4 of the status bar (its hint forgotten first).
    virtual void showStatus(const std::string &text) = 0;
    // The file dialogs, starting in folder and storing the chosen folder back; the chosen path,
    // empty when cancelled.
    virtual std::string chooseFile(bool open, const char *title, const char *extension,
                                   const std::string &filter, std::string &folder,
                                   const std::string &initialName);
    // The rename dialog: false when cancelled.
    virtual bool askName(QWidget *owner, std::string &name);
};

// The brush-set window "ブラシ集": the brush set every brush comes from, shown as icons. A
// click takes a brush into the brush window, the keys with it save, insert, duplicate and
// delete; a drag reorders. The brush window's edits go into the current entry at once
// (auto-save) or on an explicit save; five slots switch between brushes; the set is read
// from and written to ".pbs" files.
class MtdListWnd : public MaterialListWnd {
public:
    static constexpr std::int32_t kWindowIndex = 6;
    enum Command : int {
        kSave = cmd::kSaveBrush,
        kAppend = cmd::kAppendBrush,
        kDelete = cmd::kDeleteBrush,
        kIconSmall = cmd::kBrushIconsSmall,
        kIconStandard = cmd::kBrushIconsStandard,
        kDuplicate = cmd::kDuplicateBrush,
        kSaveAs = cmd::kSaveBrushSet,
        kOpen = cmd::kOpenBrushSet,
        kAdd = cmd::kAddBrushSet,
        kImportIcon = cmd::kImportBrushIcon,
        kClearIcon = cmd::kClearBrushIcon,
        kIconLarge = cmd::kBrushIconsLarge,
        kRename = cmd::kRenameBrush,
        kStartupSet = cmd::kStartupBrushSet,
        kAutoSave = cmd::kBrushAutoSave,
        kRevert = cmd::kRevertBrush,
        kOverwrite = cmd::kOverwriteBrushSet,
        kRecentFirst = cmd::kRecentBrushSet,
        kMenuFirst = 1300,
    };
    // Height of the label strip of each cell.
    static constexpr std::int32_t kLabelHeight = 12;

    explicit MtdListWnd(BrushSetHost &host);
    ~MtdListWnd() override;

    // The window with its four parts; the set was loaded when the window was made.
    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &record);

    std::int32_t windowIndex() const override { return kWindowIndex; }
    bool offerSave() override { return files_.queryClose(); }
    bool openRecent(std::int32_t index, bool add) override { return files_.openRecent(index, add); }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    bool restorePlacement() override;
    int savePlacement() override;

    PenMethodSet &set() { return set_; }
    PenMethodSetFiles &files() { return files_; }
    UIListPart *listPart() const;
    // The entry the active end of the pen uses: the brush index for the pen end, the eraser
    // index for the eraser end.
    std::int32_t currentIndex() const;
    // The current index while the brush window holds that entry's brush unchanged; -1 else.
    std::int32_t matchIndex() const { return match_; }
    // The brush of entry i, or null.
    PenMethodObj *brushAt(std::int32_t i) const;
    // The label text of entry i's brush, named name; made again only when the name changed.
    // Empty below entry 0. The reference holds until the next call: the list part compares the
    // kept text with its label's without a copy, which would write the text's shared count.
    const QString &nameText(std::int32_t i, const std::string &name);

    // --- the brush operations -----------------------------------------------------------
    bool setCurrentIndex(std::int32_t index);
    bool activateEntry(std::int32_t index, bool scroll, bool autoSaveFirst);
    bool storeIntoEntry(std::int32_t index, bool keepBackup);
    // When both ends share the current entry and the pen end is active, the held eraser
    // brush takes that entry as it is before the pen end's edit is stored into it.
    bool storeCurrent();
    bool hasToggleInForce() const;
    // The edit protocol: store true stores an edit at once when auto-save is on.
    bool commitEdits(bool store, bool flag);
    // Redraws the window; reread first tests whether the brush window holds the current
    // entry's brush unchanged.
    void refreshList(bool reread);
    bool loadIntoBrushWindow();
    bool selectSlot(std::int32_t slot);
    // Direction 0 the next entry, 1 the previous one, wrapping.
    bool stepBrush(std::int32_t direction);
    bool storeClicked(std::int32_t i);
    bool insertBrush(std::int32_t i);
    bool appendBrush() { return insertBrush(set_.count()); }
    bool duplicateBrush(std::int32_t i);
    bool deleteBrush(std::int32_t i);
    bool moveBrush(std::int32_t from, std::int32_t to);
    // With a name given, no dialog is shown.
    bool renameBrush(std::int32_t i, const std::string *name = nullptr);
    bool canSave();
    bool saveCurrent();
    bool revertBrush();
    bool setAutoSave(bool on);
    // Icon size kind 0 small (24), 1 standard (32), 2 large (48).
    std::int32_t iconKind() const override;
    void setIconKind(std::int32_t kind) override { setPartIconKind(listPart(), kind); }
    std::int32_t iconSide() const { return iconSide_; }
    // The kind icons of the cells (14 pixels) and of the chooser (16), one per brush mode.
    static constexpr std::int32_t kKindIconSide = 14;
    static constexpr std::int32_t kChooserIconSide = 16;
    const DibDC32 &kindIcons() const { return kindIcons_; }
    // The caption of the brush chooser: "(---)" without a current brush or name.
    QString chooserText() const;
    // Applies the state stored at the last close when it belongs to the set that was loaded.
    bool applyLastState();
    // The frame's repaint of the list after the options sheet dropped image icons.
    std::int32_t dropImageIcons();
    // Whether a plain click on the empty cell adds a brush.
    void setAutoAppend(bool on) { listParams_.shiftBeyondItems = on; }
    // Forgets every drawn icon, the tips' and the cells', so that the next paint draws them
    // all again.
    void forgetIcons();

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &tabMenuTable() const override;
    bool ownCommand(int id) override;
    bool ownState(int id, CommandState &state) override;
    std::vector<QString> recentTexts() const override;
    void readRecent() override;
    void writeRecent() const override;

private:
    class ListHandler;
    class ChooserHandler;
    class ButtonHandler;
    class SetLink;
    class FilesHost;
    void buildParts();
    void setChanged() { files_.changed = true; }
    void redrawParts();
    void loadSetEntry();
    // Renders the icons of the brushes index first .. end - 1 that are not cached at the icon
    // size, one after another, before a paint draws their cells, and marks them rendered now.
    void renderIcons(std::int32_t first, std::int32_t end);
    bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect);
    // The brush's icon with its size label and overflow mark into rect of the cache, copied
    // from entry index's cell picture when that still holds, else drawn, and kept unless this
    // paint rendered the icon.
    void drawBrushIcon(std::int32_t index, const PenMethodObj &brush, DibDC32 &cache,
                       const Box &rect);
    // The brush's kind icon at the cell's bottom right; on the current cell a kind toggled
    // by the shortcut keys on this brush shows the new kind, framed.
    void drawKindMark(std::int32_t index, const PenMethodObj &brush, DibDC32 &cache,
                      const Box &rect);
    // The chooser: the current brush's kind icon left of its caption.
    bool drawChooser(UIPart &part, DibDC32 &buffer);
    void showItemMenu(std::int32_t index, const Point &inCell);

    BrushSetHost &host_;
    PenMethodSet set_;
    std::unique_ptr<FilesHost> filesHost_;
    PenMethodSetFiles files_;
    std::unique_ptr<SetLink> link_;
    std::unique_ptr<ListHandler> list_;
    std::unique_ptr<ChooserHandler> chooser_;
    std::unique_ptr<ButtonHandler> buttons_;
    UIListParams listParams_;
    UIChoiceParams chooserParams_;
    UIImageParams buttonParams_;
    std::vector<UIPartDesc> descs_;
    std::int32_t match_ = -1;
    std::int32_t iconSide_ = 32;
    BrushIconPainter icons_;
    HaloText labels_;
    // What a cell shows that depends on its brush alone: the icon with its size label and
    // overflow mark.
    KeptCells cells_;
    // By index, whether the paint under way rendered the cell's icon: such a cell is drawn, not
    // kept, until a later paint draws it again from the cached icon.
    std::vector<std::uint8_t> renderedNow_;
    // Each entry's name as the list's label text, with the name it was made from: a paint asks
    // for every label, and making each anew costs a conversion and an allocation.
    struct NameText {
        std::string name;
        QString text;
    };
    std::vector<NameText> nameTexts_;
    DibDC32 kindIcons_;
    DibDC32 chooserIcons_;
    QMenu *chooserMenu_ = nullptr;
};

} // namespace morvane
