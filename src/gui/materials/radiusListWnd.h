#pragma once

#include "core/app/commandIds.h"
#include "core/brush/penIconRenderer.h"
#include "core/brush/penShapeObj.h"
#include "core/materials/penValueList.h"
#include "gui/base/dibDC32.h"
#include "gui/materials/haloText.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialListWnd.h"

#include <functional>
#include <memory>
#include <string>

namespace morvane {

class AppProfile;

// The pen radius list window (window 16, "半径リスト"): favourite pen sizes as icons, a list
// of radii (tenths of a pixel) while the pen tip is generated and a list of zooms (percent)
// while it is an image tip. A click sets the pen tip's size and selects the brush tool;
// modifier clicks store, insert, duplicate, delete or move entries. Both lists live in
// "default.prl" and "default.pzl" of the profile folder.
class RadiusListWnd : public MaterialListWnd, private PenIconOwner {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 16;
    enum Command : int {
        kIconSmall = cmd::kRadiusIconsSmall,
        kIconStandard = cmd::kRadiusIconsStandard,
        kIconLarge = cmd::kRadiusIconsLarge,
        kStore = cmd::kSaveRadius,
        kAppend = cmd::kAppendRadius,
        kDuplicate = cmd::kDuplicateRadius,
        kDelete = cmd::kDeleteRadius,
        kAutoSave = cmd::kRadiusAutoSave,
        kSaveAs = cmd::kSaveRadiusFile,
        kOpen = cmd::kOpenRadiusFile,
        kAutoSort = cmd::kRadiusAutoSort,
    };

    // What the window reaches of the pen: the pen-tip window's tip (null without the window),
    // setting its size (radius in hundredths or zoom; false when refused) and making the
    // brush tool current.
    struct Links {
        std::function<const PenShapeObj *()> tip;
        std::function<bool(std::int32_t)> setSize;
        std::function<void()> useBrushTool;
    };

    // profileFolder holds the default list files; brushPrevSizeMax is the ini limit of drawn
    // icon radii (pixels).
    RadiusListWnd(AppProfile &profile, std::string profileFolder, std::int32_t brushPrevSizeMax);
    ~RadiusListWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool queryClose() override { return autoSave(); }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // Re-reads the pen; optionally selects the entry nearest to its size and scrolls to it.
    bool syncFromPen(bool selectNearest, bool scroll);
    // Makes entry index of the current list the pen's size and selects the brush tool.
    bool applyEntry(std::int32_t index, bool scroll);
    bool storeEntry(std::int32_t n);
    bool insertEntry(std::int32_t n);
    bool duplicateEntry(std::int32_t n);
    bool moveEntry(std::int32_t from, std::int32_t to);
    bool deleteEntry(std::int32_t n);
    // A click of the icon list (UIListHandler::ClickMode) on entry index (second: the drop place
    // of a move).
    bool onListAction(std::int32_t action, std::int32_t index, std::int32_t second);
    // Sorts the current list while auto-sort is on; whether anything was sorted.
    bool sortCurrent();
    // The next (+1) or previous (-1) entry, wrapping; nothing with fewer than two entries.
    bool stepEntry(std::int32_t direction);
    // The menu's file commands: the number of values read, and the save.
    std::int32_t openList();
    bool saveListAs();
    // Writes both lists to their default files while auto-save is on; always true.
    bool autoSave();
    void dropZoomIcons();
    void setIconKind(std::int32_t kind) override;
    std::int32_t iconKind() const override { return iconKind_; }

    // Draws entry n into the cell of the target (an icon list's image cache).
    bool drawCell(std::int32_t n, DibDC32 &target, const Box &cell);
    // The label of entry n: the working tip's size prepared for it.
    std::string labelText(std::int32_t n);
    // The status text over entry n (count: the empty area).
    QString hintText(std::int32_t n) const;

    PenValueList &radii() { return radii_; }
    PenValueList &zooms() { return zooms_; }
    PenValueList &currentList() { return *current_; }
    bool isZoomList() const { return current_ == &zooms_; }
    Links links;

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &tabMenuTable() const override;
    bool ownCommand(int id) override;
    bool ownState(int id, CommandState &state) override;
    // The icons are drawn from the pen tip of the moment: a base shown again redraws them, as
    // the tip may have changed while it was hidden.
    void onBaseShow(bool shown) override;

private:
    struct CacheKey {
        std::int32_t side = 0;
        PenDensityCurve curve;
        std::int32_t flattening = 0, angle = 0, minRadius = 0;
        PenTipOptions options;
        std::uint32_t crc = 0;
        bool operator==(const CacheKey &) const = default;
    };

    bool acceptsShape(const PenShapeObj &) const override { return true; }
    bool readPen();
    void loadStartupLists();
    bool prepareWorkingTip(std::int32_t value);
    bool renderIcon(DibDC32 &target, const Box &cell, std::int32_t n);
    void drawFallback(DibDC32 &target, const Box &cell, std::int32_t n);
    std::string defaultPath(const PenValueList &list) const;
    // The icon list's side: re-lay out after the count changed, redraw, scroll to an entry.
    void relayoutList();
    void redrawList();
    void ensureVisible(std::int32_t index);

    AppProfile &profile_;
    std::string profileFolder_;
    std::int32_t brushPrevSizeMax_;
    PenValueList radii_{PenValueList::kRadius};
    PenValueList zooms_{PenValueList::kZoom};
    PenValueList *current_ = &radii_;
    PenShapeObj work_;
    std::uint32_t fingerprint_ = 0;
    DibDC32 canvas_;
    PenIconRenderer renderer_{this};
    HaloText labels_{listLabelFont()};
    CacheKey radiusKey_, zoomKey_;
    bool radiusKeyValid_ = false, zoomKeyValid_ = false;
    std::int32_t iconKind_ = 1;
    struct List;
    std::unique_ptr<List> list_;
};

} // namespace morvane
