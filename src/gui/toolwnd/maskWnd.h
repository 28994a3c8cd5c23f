#pragma once

#include "gui/uiframe/dockUICtrlWnd.h"

#include "gui/toolwnd/layerWnd.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiToolBarPart.h"

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class MaskWnd;
class PaperIF;

// The list of the mask window: row 0 the selection, rows 1 and up the masks. A click chooses
// the row the window's commands act on (Ctrl+click takes a mask into the selection), the
// preview is dragged onto a row to copy or combine into it or between rows to insert a copy,
// a row is dragged to reorder the masks, and a double click opens the properties.
class MaskListHandler : public UICanvasHandler {
public:
    static constexpr std::int32_t kRowHeight = 34;
    static constexpr std::int32_t kEdgeZone = 12;

    explicit MaskListHandler(MaskWnd &wnd) : wnd_(wnd) {}
    void leftDown(const Point &point, bool *capture) override;
    void leftDoubleClick(const Point &point) override;
    void rightDown(const Point &point, bool *capture) override;
    void drag(const Point &point) override;
    void buttonUp(const Point &point) override;
    void dragCancelled() override;
    void paint(DibDC32 &image) override;

    std::int32_t rowCount() const;
    std::int32_t rowAt(const Point &point) const;
    // The zone of a point in row coordinates: 0 preview, 1 eye and 2 off icon (the current
    // mask's row only), 3 name, 4 the rest of the text; -1 none.
    std::int32_t zoneAt(std::int32_t row, const Point &inRow) const;
    std::int32_t topRow() const { return topRow_; }
    void scrollTo(std::int32_t row);

private:
    void drawRow(DibDC32 &image, std::int32_t row, const Box &box);

    MaskWnd &wnd_;
    std::int32_t topRow_ = 0;
    std::int32_t source_ = -1;  // the mask whose preview is dragged
    std::int32_t dragRow_ = -1; // the row dragged to reorder
    Point start_;
    Point now_;
    bool moved_ = false;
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
    static constexpr int kInvert = 33243;
    static constexpr int kDelete = 33242;
    static constexpr int kSelectionToMaskKey = 33240;

    explicit MaskWnd(ListWndSettings settings = ListWndSettings(), QWidget *parent = nullptr);
    ~MaskWnd() override;

    static std::span<const UIPartDesc> partTable();
    static std::span<const UIToolButton> defaultToolButtons();
    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);

    std::int32_t windowIndex() const override { return kIndex; }
    void refresh(bool deferred) override;
    // The tool bar's buttons by the commands' rules.
    std::int32_t updateCmdUI(CommandTarget *target, bool disableIfNoHandler) override;
    bool onWindowCommand(int id) override;
    bool ownCommandState(int id, CommandState &state) override;
    bool partHint(int partIndex, Point *point, std::uint32_t keys, QString *text,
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
    bool filterClientMouse(UIMouseMsg msg, std::uint32_t keys, const Point &point) override;

private:
    ListWndSettings settings_;
    MaskListHandler list_{*this};
    UIPartHandler toolBarHandler_;
    UICanvasParams listParams_;
    UIToolBarParams toolBarParams_;
    std::vector<UIPartDesc> descs_;
    std::vector<UIToolButton> buttons_;
    QImage toolImages_;
};

} // namespace morvane
