#pragma once

#include "core/app/commandIds.h"
#include "gui/uiframe/dockUICtrlWnd.h"

#include "gui/toolwnd/layerList.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiToolBarPart.h"

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

class QMenu;
class QMenuBar;

namespace morvane {

class MaskWnd;
class PaperIF;
struct MaskInfo;

// The list of the mask window: row 0 the selection, rows 1 and up the masks. A click chooses
// the row the window's commands act on (Ctrl+click takes a mask into the selection), the
// preview is dragged onto a row to copy or combine into it or between rows to insert a copy,
// a row is dragged to reorder the masks, and a double click opens the properties.
class MaskListHandler : public UIListHandler {
public:
    static constexpr std::int32_t kRowHeight = 34;

    explicit MaskListHandler(MaskWnd &wnd) : wnd_(wnd) {}
    std::int32_t itemCount() override { return rowCount(); }
    std::int32_t rowHeight() override { return kRowHeight; }
    void widthChanged(std::int32_t listWidth) override { width_ = listWidth; }
    bool press(std::int32_t index, const Point &inRow, bool *startDrag) override;
    bool rightPress(std::int32_t index, const Point &inRow) override;
    bool pressOutside(const UIMouse &mouse) override;
    void doubleClick(std::int32_t index, const Point &inRow) override;
    bool beginDrag(std::int32_t index, const Point &point) override;
    bool dragMove(std::int32_t dropItem, const Point &point, bool *autoScroll) override;
    bool backOnItself(std::int32_t index, const Point &point) override;
    bool canInsertAt(std::int32_t from, std::int32_t to, const Point &point) override;
    bool canDropOnItem(std::int32_t from, std::int32_t to, const Point &point) override;
    bool drop(std::int32_t from, std::int32_t to, const UIMouse &mouse) override;
    void move(std::int32_t from, std::int32_t to) override;
    bool showDropMark(std::int32_t from, std::int32_t to) override;
    bool drawItem(std::int32_t index, DibDC32 &cache, const Box &rect,
                  std::int32_t pressed) override;
    // With Ctrl over a mask's row, or while a preview is dragged, the combination the keys
    // choose; elsewhere the arrow (false).
    bool setCursor(std::int32_t index, const Point &inRow) override;

    std::int32_t rowCount() const;
    // The row under a client point and the point in that row; -1 outside the rows.
    std::int32_t rowAt(const Point &client, Point *inRow) const;
    // The zone of a point in row coordinates: 0 preview, 1 eye and 2 off icon (the current
    // mask's row only), 3 name, 4 the rest of the text; -1 none.
    std::int32_t zoneAt(std::int32_t row, const Point &inRow) const;
    // The tool-bar entry a row drag holds pressed; -1 for none.
    int pressedButton() const { return pressedButton_; }

private:
    // The combination cursor of the keys held (Ctrl, with Shift and Alt; the selection's
    // content not counted), or the arrow without Ctrl (false).
    bool showKeysCursor(QWidget &client) const;
    // A menu at a point of the list part.
    void openMenu(std::int32_t row, const Point &client);
    void drawRow(DibDC32 &image, PaperIF &paper, std::int32_t row, const MaskInfo &info,
                 const Box &box, bool dragged);

    MaskWnd &wnd_;
    std::int32_t width_ = 183;
    std::int32_t source_ = -1; // the mask whose preview is dragged
    Point start_;
    Point now_;
    bool buttonDrop_ = false;
    int pressedButton_ = -1;
};

// The mask window: the selection and the masks of the active document's paper, with the
// selection and mask commands in its tool bar. It keeps no data: it asks the paper and sends
// document commands after the can-edit-now test.
class MaskWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 3;
    static constexpr std::int32_t kToolBarId = 921;
    static constexpr int kListPart = 0;
    static constexpr int kToolBarPart = 1;
    static constexpr int kNewMask = cmd::kSelectionToNewMask;
    static constexpr int kInvert = cmd::kMaskWindowInvert;
    static constexpr int kDelete = cmd::kMaskWindowDelete;
    static constexpr int kSelectionToMaskKey = cmd::kSelectionToMaskKey;

    explicit MaskWnd(ListWndSettings settings = ListWndSettings(), QWidget *parent = nullptr);
    ~MaskWnd() override;

    static std::span<const UIPartDesc> partTable();
    static std::span<const UIToolButton> defaultToolButtons();
    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);

    std::int32_t windowIndex() const override { return kIndex; }
    // The menu bar of the floating window and the docked tab's menu: the mask commands.
    QMenuBar *windowMenu() override;
    QMenu *tabMenu() override;
    void refresh(bool deferred) override;
    // The tool bar's buttons by the commands' rules.
    std::int32_t updateCmdUI(CommandTarget *target, bool disableIfNoHandler) override;
    bool onWindowCommand(int id) override;
    bool ownCommandState(int id, CommandState &state) override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    PaperIF *paper() const;
    // The can-edit-now test (no flags); beeps on a refusal.
    bool canEdit();
    // The row the commands act on, clamped to the rows; the new panel.
    std::int32_t selectPanel(std::int32_t row);
    std::int32_t panel() const;
    bool maskToSelection(std::int32_t row, std::int32_t operation);
    // The properties of a row (0 the selection).
    void showProperties(std::int32_t row);
    std::function<Qt::KeyboardModifiers()> modifiers;
    MaskListHandler &listHandler() { return list_; }
    const std::vector<UIToolButton> &toolButtons() const { return buttons_; }
    UIToolBarCtrl *toolBar() const;
    const ListWndSettings &settings() const { return settings_; }

protected:
    bool filterClientMouse(const UIMouse &mouse) override;

private:
    ListWndSettings settings_;
    MaskListHandler list_{*this};
    UIPartHandler toolBarHandler_;
    UIListParams listParams_;
    UIToolBarParams toolBarParams_;
    std::vector<UIPartDesc> descs_;
    std::vector<UIToolButton> buttons_;
    QImage toolImages_;
    QMenuBar *menuBar_ = nullptr;
    QMenu *tabMenu_ = nullptr;
};

} // namespace morvane
