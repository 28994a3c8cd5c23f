#pragma once

#include "core/app/commandIds.h"
#include "core/brush/penIconRenderer.h"
#include "core/brush/penShapeList.h"
#include "gui/base/dibDC32.h"
#include "gui/base/recentFileList.h"
#include "gui/materials/haloText.h"
#include "gui/materials/keptCells.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialListWnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class AppProfile;

// The pen-tip set window (window 8, "ペン先集"): the user's pen tips in a ".pns" set. A click
// makes a tip the brush's and the pen-tip window's and selects the brush tool; modifier clicks
// store the pen's tip, insert, duplicate, delete or move; images from a file or the selection
// become image tips. The set is loaded at start-up and offered for saving at close.
class ShpListWnd : public MaterialListWnd, private PenIconOwner {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 8;
    static constexpr int kRecentFirst = cmd::kRecentNibSet;
    enum Command : int {
        kStore = cmd::kSaveNib,
        kAppend = cmd::kAppendNib,
        kDuplicate = cmd::kDuplicateNib,
        kDelete = cmd::kDeleteNib,
        kIconSmall = cmd::kNibIconsSmall,
        kIconStandard = cmd::kNibIconsStandard,
        kIconLarge = cmd::kNibIconsLarge,
        kImportFile = cmd::kNibImageFromFile,
        kOpen = cmd::kOpenNibSet,
        kSaveAs = cmd::kSaveNibSet,
        kRelease = cmd::kNibReleaseImage,
        kAdd = cmd::kAddNibSet,
        kImportSelection = cmd::kNibImageFromSelection,
        kRename = cmd::kRenameNib,
        kSetStartup = cmd::kStartupNibSet,
        kOverwrite = cmd::kOverwriteNibSet,
    };

    // The pen: the pen-tip window's tip (null without it), giving a tip to the brush and the
    // pen-tip window, and making the brush tool current.
    struct Links {
        std::function<const PenShapeObj *()> tip;
        std::function<bool(const PenShapeObj &)> takeTip;
        std::function<void()> useBrushTool;
    };

    ShpListWnd(AppProfile &profile, std::int32_t brushPrevSizeMax);
    ~ShpListWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool restorePlacement() override;
    int savePlacement() override;
    // The save question of a changed set: false when the user cancels.
    bool offerSave() override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // Makes tip index current: the brush and the pen-tip window take it, the brush tool is
    // selected.
    bool selectShape(std::int32_t index, bool scroll);
    // The next (+1) or previous (-1) tip, wrapping; nothing with fewer than two tips.
    bool stepShape(std::int32_t direction);
    // Re-matches the current tip with the pen's (when asked) and redraws.
    void refresh(bool rematch);
    bool storeShape(std::int32_t n);
    bool insertShape(std::int32_t n);
    bool duplicateShape(std::int32_t n);
    bool moveShape(std::int32_t from, std::int32_t to);
    bool deleteShape(std::int32_t n);
    bool renameShape(std::int32_t n);
    bool releaseImage();
    bool onListAction(std::int32_t action, std::int32_t index, std::int32_t second);
    // Turns an image into an image tip right after the current one; its index or -1.
    std::int32_t makeImageShape(const Dib32 &image);
    bool importImage(const std::string &path);
    bool loadSet(const std::string &path, bool append) override;
    bool writeSet(const std::string &path);
    void openSet(bool append);
    bool saveSetAs();
    std::int32_t loadStartupSet();
    void setIconKind(std::int32_t kind) override;
    std::int32_t iconKind() const override { return iconKind_; }
    bool drawCell(std::int32_t n, DibDC32 &target, const Box &cell);
    // Renders the icons of the tips n = first .. end - 1 that hold none at the icon size, one
    // after another, before a paint draws their cells.
    void renderIcons(std::int32_t first, std::int32_t end);
    QString hintText(std::int32_t n) const;

    PenShapeList &set() { return set_; }
    // The icons of image tips are drawn again (how they fit the icon changed); answers how
    // many valid tips kept theirs.
    std::int32_t dropImageIcons();
    // Whether a plain click on the empty cell adds a tip.
    void setAutoAppend(bool on);
    std::int32_t currentIndex() const { return current_; }
    std::int32_t selectedIndex() const { return selected_; }
    bool isChanged() const { return changed_; }
    const std::string &setPath() const { return setPath_; }
    RecentFileList &recent() { return recent_; }
    Links links;

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &tabMenuTable() const override;
    bool ownCommand(int id) override;
    bool ownState(int id, CommandState &state) override;

private:
    bool acceptsShape(const PenShapeObj &) const override { return true; }
    void addBuiltins();
    void matchBrushNib();
    void relayout();
    void updateSelector();

    AppProfile &profile_;
    std::int32_t brushPrevSizeMax_;
    bool changed_ = false;
    std::string setPath_;
    RecentFileList recent_{"pnsFileMRU", "pnsFile%d", 32, 30};
    std::int32_t iconKind_ = 1;
    std::int32_t selected_ = -1;
    std::int32_t current_ = -1;
    PenShapeList set_;
    DibDC32 canvas_;
    PenIconRenderer renderer_{this};
    KeptCells cells_;
    HaloText labels_{listLabelFont()};
    // Renders the tip's icon at side x side into the canvas and keeps its greys in the tip
    // when there is room; false when it cannot be rendered.
    bool renderIcon(PenShapeObj &tip, std::int32_t side, bool &reduced);
    // Draws the icon anew (from the tip's grey icon, or rendered, which keeps that icon).
    void drawIcon(PenShapeObj &tip, std::int32_t n, std::string label, DibDC32 &target,
                  const Box &cell);
    struct List;
    struct Selector;
    std::unique_ptr<List> list_;
    std::unique_ptr<Selector> selector_;
};

} // namespace morvane
