#pragma once

#include "gui/uiframe/uiPart.h"

#include <QString>

class QMenu;

namespace morvane {

// Pop-up menu placement flags of a choice part.
namespace uitpm {
inline constexpr std::uint32_t kCenterAlign = 0x0004;
inline constexpr std::uint32_t kRightAlign = 0x0008;
inline constexpr std::uint32_t kBottomAlign = 0x0020;
} // namespace uitpm

class UIChoiceHandler : public UIPartHandler {
public:
    // The menu of choices; its actions carry the command ids commandBase + index as data.
    virtual QMenu *getMenu() = 0;
    // The window that also receives the chosen command; null: only the part hears of it.
    virtual QWidget *menuOwner() { return nullptr; }
    // The part may open its menu now.
    virtual bool canOpen() { return true; }
    // The user chose this index (also the current one again); true = redraw.
    virtual bool select(std::int32_t index) = 0;
    virtual QString itemText(std::int32_t index) = 0;
    // The current index; false keeps the part's.
    virtual bool getSelection(std::int32_t *) { return false; }
};

struct UIChoiceParams : UIPartParams {
    std::int32_t initialIndex = -1;
    std::int32_t commandBase = 0;
    std::int32_t textDx = 0;
    std::int32_t textDy = 0;
    std::int32_t menuDx = 0;
    std::int32_t menuDy = 0;
    std::uint32_t menuFlags = uitpm::kCenterAlign;
    ColorRef fillColor = 0xFFFFFF;
    ColorRef frameColor = 0x000000;
    UIChoiceHandler *handler = nullptr;
};

// Where a choice menu opens: the top-left anchor in screen pixels and the flags in force.
struct ChoiceMenuPlace {
    Point point;
    std::uint32_t flags = 0;
};

// The menu's anchor for a part at rect (screen), opened with offset and flags, for a menu
// menuHeight pixels high (0: an empty menu, counted as 160) on a desktop whose bottom is at
// desktopBottom: below the part, or above its top when the menu would not fit below it; a menu
// asked to open above opens below when there is no room above.
ChoiceMenuPlace choiceMenuPlace(const Box &rect, Point offset, std::uint32_t flags, int menuHeight,
                                int desktopBottom);

// Shows the menu for a part of window at rect (client) and returns the chosen command id, 0
// when nothing was chosen. With an owner the command also reaches it.
std::int32_t showChoiceMenu(QWidget *window, QMenu *menu, std::uint32_t flags, const Box &rect,
                            Point offset, QWidget *owner);

// A framed field with the text of the current choice (kind 7) that opens the menu of choices
// beside itself when clicked.
class UIChoicePart : public UIPart {
public:
    std::int32_t kind() const override { return kUIChoice; }
    bool createImpl() override;
    bool update() override;
    bool onButtonDown(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    // The command id of the current choice (commandBase + index).
    std::int32_t current() const { return current_; }

private:
    UIChoiceParams *params_ = nullptr;
    UIChoiceHandler *handler_ = nullptr;
    std::int32_t current_ = 0;
};

} // namespace morvane
