#pragma once

#include "core/materials/toneParams.h"
#include "gui/materials/materialListWnd.h"
#include "gui/toolwnd/brushFieldRows.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace morvane {

class AppProfile;
class MaterialObject;
class PatternParams;

// The base of the pattern, paper-tone and brush-tone list windows: an icon list of the items
// of one material holder with the current item's name, offsets, zoom (and brightness and
// contrast of grey items), invert and repeat toggles and a preview; items are selected, named,
// duplicated, reordered and removed; the library is a set file that is opened, added, saved,
// overwritten and made the start-up set, with a recent list and a "changed" prompt.
class PatObjListWnd : public MaterialListWnd, public FieldOwner {
    Q_OBJECT
public:
    enum Part : std::int32_t {
        kList = 0,
        kItemChoice = 1,
        kOffsetXLabel = 2,
        kOffsetX = 3,
        kOffsetXArrows = 4,
        kOffsetYLabel = 5,
        kOffsetY = 6,
        kOffsetYArrows = 7,
        kZoomLabel = 8,
        kZoom = 9,
        kZoomArrows = 10,
        kInvert = 11,
        kRepeat = 12,
        kPreview = 13,
        kBrightnessLabel = 14,
        kBrightness = 15,
        kBrightnessArrows = 16,
        kContrastLabel = 17,
        kContrast = 18,
        kContrastArrows = 19,
    };
    // The window's commands; each library has its own ids.
    struct Commands {
        int duplicate, remove, rename, open, add, save, overwrite, startup;
        int iconSmall, iconStandard, iconLarge, popup, recentFirst;
        int importFile, importSelection;
    };
    // The library's files and settings.
    struct Library {
        std::int32_t windowIndex;
        std::string extension;     // ".pts" or ".tns"
        std::string filterFormat;  // "Pattern set (*%s)|*%s||"
        std::string defaultFile;   // file name in the user folder
        std::string *folder;       // where the dialogs start
        std::string *startup;      // the start-up set
        std::int32_t *filterIndex; // of the image import dialog
        // The set and current index kept with the placement; null: another window keeps them.
        std::string *lastFile;
        std::int32_t *lastIndex;
        bool *popup;
    };
    // The rest of the program the window tells of its changes.
    struct Links {
        // The list changed (kind 1 removed, 2 replaced) at index.
        std::function<void(MaterialObject *, std::int32_t, std::int32_t)> listChanged;
        // The current item was applied: the tool box and the pen windows follow.
        std::function<void(MaterialObject *)> applied;
        // Shows or hides the status text of a load or save.
        std::function<void(const std::string &)> status;
    };

    PatObjListWnd(AppProfile &profile, MaterialObject *holder, std::string kindWord,
                  Commands commands, Library library, RecentFileList &recent);
    ~PatObjListWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return library_.windowIndex; }
    // The pop-up mode is kept in the settings.
    bool setPopupMode(bool on, bool force) override;
    bool restorePlacement() override;
    int savePlacement() override;

    // FieldOwner: the numeric fields of the current item.
    bool fieldNumber(std::int32_t part, FieldNumber &out) override;
    void fieldEntered(std::int32_t part, std::int32_t value) override;

    MaterialObject *material() const { return holder_; }
    virtual bool setMaterial(MaterialObject *holder);
    virtual bool selectItem(std::int32_t index);
    virtual void selectAndApply(std::int32_t index);
    virtual void applyCurrent(bool waitCursor);
    virtual void refreshParts(bool syncHighlight);
    virtual bool deleteItem(std::int32_t index);
    virtual void drawPreview(DibDC32 &image);
    virtual void drawItemCell(std::int32_t index, DibDC32 &target, const Box &cell);
    virtual bool editOrRename(std::int32_t index);
    virtual void contextMenu(std::int32_t index, QPoint at) = 0;
    virtual QString listHint(std::int32_t index) const = 0;
    bool renameItem(std::int32_t index);
    bool onListAction(std::int32_t mode, std::int32_t index, std::int32_t second);

    // The library as a set file.
    bool loadSet(const std::string &path, bool add) override;
    bool saveSetTo(const std::string &path);
    bool saveSetAs();
    bool offerSave() override;
    bool setAsStartup();
    std::int32_t loadStartupSet(bool reportErrors);
    virtual void resetToStartup();
    void openSetCommand(bool add);
    // The items of an image file, or of the selection (activeLayer: Shift held).
    virtual bool importImageFile(const std::string &path) = 0;
    virtual bool importSelection(bool activeLayer) = 0;
    // The title of the import dialog.
    virtual const char *importTitle() const = 0;

    void setIconKind(std::int32_t kind) override;
    // Whether a plain click on the empty cell adds an item.
    void setAutoAppend(bool on);
    std::int32_t iconKind() const override { return iconKind_; }
    bool isChanged() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    const std::string &setPath() const { return setPath_; }
    const std::string &kindWord() const { return kindWord_; }

    Links links;

protected:
    // The part table and how many records the window builds.
    virtual std::vector<UIPartDesc> partTable() = 0;
    // The parts at design size, indexed by their ids: the tone windows show them all; the
    // pattern window keeps those before kBrightnessLabel and ends with its colour-replacement
    // selector.
    static std::span<const UIPartDesc> designParts();
    // The library's commands.
    bool ownCommand(int id) override;
    bool ownState(int id, CommandState &state) override;
    // The window's own commands beyond the library's.
    virtual bool extraCommand(int id) {
        (void)id;
        return false;
    }
    virtual bool extraState(int id, CommandState &state) {
        (void)id;
        (void)state;
        return false;
    }
    virtual bool checkSetFile(const std::string &, bool) { return true; }
    // After a set was read successfully.
    virtual void afterSetLoaded() {}
    // The item under a client point of the list: -1 outside, the count past the last item.
    std::int32_t listItemAt(Point client) const;
    std::vector<UIPartDesc> &describeList(std::span<const UIPartDesc> table);
    void afterApply();

    AppProfile &profile_;
    MaterialObject *holder_;
    std::string kindWord_;
    Commands commands_;
    Library library_;
    bool changed_ = false;
    std::string setPath_;
    std::int32_t highlighted_ = -1;

private:
    struct List;
    struct ItemChoice;
    struct Toggles;
    struct Preview;
    std::int32_t iconKind_ = 1;
    std::unique_ptr<List> list_;
    std::unique_ptr<ItemChoice> itemChoice_;
    std::unique_ptr<Toggles> toggles_;
    std::unique_ptr<Preview> preview_;
    FieldNumbers numbers_{*this};
    FieldArrows arrows_{*this, *this};
    UINumEditParams numberParams_;
    UIImageParams arrowParams_;
};

} // namespace morvane
