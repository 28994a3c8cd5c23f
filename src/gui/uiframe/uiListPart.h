#pragma once

#include "gui/uiframe/keptLabels.h"
#include "gui/uiframe/uiRowListPart.h"

#include <QCursor>
#include <QFont>
#include <QString>
#include <Qt>

namespace morvane {

// A list of icons (kind 11): a grid of equal cells, each with an optional text label above its
// icon, or rows as in a row list. The icon operations of the handler draw the cells; presses
// become click modes read from the keys (clickModeFromKeys).
class UIListPart : public UIRowListPart {
public:
    std::int32_t kind() const override { return kUIList; }
    bool createImpl() override;
    void refresh() override;
    bool onMouseMove(const UIMouse &mouse) override;
    // Over the list: the handler's cursor, the click mode's by default (the move's while a
    // drag runs).
    bool onSetCursor(const Point &point) override;
    bool redrawItem(std::int32_t index) override;
    bool ensureVisible(std::int32_t index) override;
    std::int32_t hitTest(const Point &point, Point *inRow) const override;
    void computeListArea() override;
    bool recount() override;
    void fillListBackground(DibDC32 &buffer) override;
    void drawItems(DibDC32 &buffer) override;
    std::int32_t dropIndexAt(const Point &point, std::int32_t current) override;
    void drawDropMark(DibDC32 &buffer, std::int32_t from, std::int32_t to) override;

    // A new icon size kind from the user: the cell takes the handler's size for it. The window
    // refreshes afterwards.
    void setIconSize(std::int32_t iconSizeKind);
    // The click mode of a press on index with the keys held now (UIListHandler::ClickMode).
    std::int32_t clickModeFromKeys(std::int32_t index, const Point &point, const void *data);
    // The same from given facts: a drag is captured, the press is on an item, the index is
    // below the count, the list counts Shift below the items as a click.
    static std::int32_t clickMode(bool dragging, bool onItem, bool belowCount,
                                  Qt::KeyboardModifiers keys, bool shiftBeyond);
    // The click mode a press on index would get with the keys held now (the last press's keys
    // not counted): what the cursor over the list shows.
    std::int32_t hoverMode(std::int32_t index, const Point &inCell);
    // The cursor of a click mode (UIListHandler::ClickMode): an arrow with the mode's mark;
    // the plain arrow for mode 0 and any unknown mode.
    static QCursor clickCursor(std::int32_t mode);
    // Shows the cursor of a click mode over the owner window.
    void showClickCursor(std::int32_t mode);

    UIListHandler *iconHandler() const { return icons_; }
    bool grid() const { return layout_ == 1; }
    bool shared() const { return grid() && sharedBorders_; }
    std::int32_t iconSizeKind() const { return iconSize_; }
    std::int32_t cellWidth() const { return cellWidth_; }
    // The cell height, label included.
    std::int32_t cellHeight() const { return cellHeight_; }
    std::int32_t labelHeight() const { return labelHeight_; }
    // The width the cells take (grid), else the list area's.
    std::int32_t listWidth() const { return listWidth_; }
    // The cell of index in client pixels (scrolling counted), label included.
    Box cellBox(std::int32_t index) const;

protected:
    std::int32_t wheelStep() const override;

private:
    // The distance from one cell's start to the next along a side of this size.
    std::int32_t pitch(std::int32_t size) const { return shared() ? size - 1 : size; }
    // The cells drawItems draws, first to end - 1 (grid); false when it draws none.
    bool drawnCells(std::int32_t &first, std::int32_t &end) const;
    void drawCell(DibDC32 &buffer, std::int32_t index, std::int32_t selected);
    void drawBuiltInLabel(DibDC32 &buffer, std::int32_t index, const Box &box, const QString &text);
    bool sizeLabelCache();

    UIListHandler *icons_ = nullptr;
    std::int32_t layout_ = 1;
    std::int32_t iconSize_ = 1;
    std::int32_t cellWidth_ = 32;
    std::int32_t cellHeight_ = 32;
    std::int32_t labelHeight_ = 0;
    std::int32_t labelScale_ = 1;
    bool sharedBorders_ = true;
    std::int32_t listWidth_ = 0;
    DibDC32 labelCache_;
    // The built-in label of each item as last drawn, copied again while its text, size and
    // font stay.
    KeptLabels labels_;
};

} // namespace morvane
