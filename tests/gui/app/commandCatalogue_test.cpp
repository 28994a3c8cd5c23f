// The menus take their words from the command catalogue: each menu item's command has a row
// holding the words the item shows, and every menu shows what it showed when the tables
// wrote their own texts.
#include "core/app/commandCatalogue.h"
#include "core/app/commandIds.h"
#include "gui/app/menuTables_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuBuilder.h"
#include "gui/materials/materialListMenus.h"
#include "gui/materials/materialMenus.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/maskWndMenus.h"
#include "support/textDigest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Every menu table of the program with where it shows, the menu bar's first.
std::vector<std::pair<const MenuTable *, std::string>> allTables() {
    std::vector<std::pair<const MenuTable *, std::string>> tables;
    auto bar = [&tables](std::span<const MenuTable *const> menus, const char *where) {
        for (const MenuTable *m : menus)
            tables.emplace_back(m, where);
    };
    bar(documentMenuBar(), "menu bar");
    bar(frameMenuBar(), "menu bar without a paper");
    bar(layerWndMenuBar(), "layer window");
    tables.emplace_back(&layerWndTabMenu(), "layer tab");
    tables.emplace_back(&layerRowMenu(), "layer row");
    tables.emplace_back(&folderRowMenu(), "folder row");
    tables.emplace_back(&singleColorRowMenu(), "single-colour row");
    bar(maskWndMenuBar(), "mask window");
    tables.emplace_back(&maskWndTabMenu(), "mask tab");
    tables.emplace_back(&selectionRowMenu(), "selection row");
    tables.emplace_back(&maskRowMenu(), "mask row");
    tables.emplace_back(&newMaskMenu(), "outside the masks");
    bar(brushSetMenuBar(), "brush set");
    tables.emplace_back(&brushSetPaneMenu(), "brush set pane");
    tables.emplace_back(&brushSetItemMenu(), "brush set item");
    tables.emplace_back(&brushSetItemMenuAutoSave(), "brush set item");
    tables.emplace_back(&brushSetBlankMenu(), "brush set blank");
    bar(gradientMenuBar(), "gradients");
    tables.emplace_back(&gradientPaneMenu(), "gradient pane");
    tables.emplace_back(&gradientItemMenu(), "gradient item");
    tables.emplace_back(&gradientBlankMenu(), "gradient blank");
    bar(materialMenus::radiusBar(), "radius list");
    tables.emplace_back(&materialMenus::radiusPopup(), "radius pop-up");
    bar(materialMenus::nibBar(), "pen-tip set");
    tables.emplace_back(&materialMenus::nibPopup(), "pen-tip pop-up");
    tables.emplace_back(&materialMenus::nibItemPopup(), "pen-tip item");
    tables.emplace_back(&materialMenus::nibEmptyPopup(), "pen-tip blank");
    bar(materialMenus::patternBar(), "patterns");
    tables.emplace_back(&materialMenus::patternPopup(), "pattern pop-up");
    tables.emplace_back(&materialMenus::patternItemPopup(), "pattern item");
    tables.emplace_back(&materialMenus::patternEmptyPopup(), "pattern blank");
    for (const bool penTones : {false, true}) {
        const char *where = penTones ? "pen tones" : "paper tones";
        bar(materialMenus::toneBar(penTones), where);
        tables.emplace_back(&materialMenus::tonePopup(penTones), where);
        tables.emplace_back(&materialMenus::toneItemPopup(penTones), where);
        tables.emplace_back(&materialMenus::toneEmptyPopup(penTones), where);
    }
    return tables;
}

// Every command item of the tables: its id and wording, with where it shows.
struct Item {
    int id;
    int wording;
    std::string where;
};
std::vector<Item> itemsOfAllMenus() {
    std::vector<Item> items;
    std::function<void(const MenuTable &, const std::string &)> walk =
        [&](const MenuTable &table, const std::string &where) {
            for (const MenuRow &row : table.rows) {
                if (row.submenu != nullptr)
                    walk(*row.submenu, where);
                else if (row.id != 0)
                    items.push_back({row.id, row.wording, where + " > " + table.title});
            }
        };
    for (const auto &[table, where] : allTables())
        walk(*table, where);
    return items;
}

TEST(CommandCatalogueMenus, EveryItemFindsItsWordsInItsCommandsRow) {
    const auto items = itemsOfAllMenus();
    ASSERT_GT(items.size(), 400u);
    std::set<std::pair<int, int>> used;
    for (const Item &item : items) {
        SCOPED_TRACE(item.where + ": " + std::to_string(item.id));
        const CommandInfo *row = findCommand(item.id);
        ASSERT_NE(row, nullptr) << "no row";
        // A list's menus show its first id only.
        EXPECT_EQ(row->id, item.id);
        EXPECT_NE(menuWording(item.id, item.wording).menu, nullptr) << "wording " << item.wording;
        used.emplace(item.id, item.wording);
    }
    // Every other wording of the catalogue is some menu's.
    for (const CommandInfo &row : commandCatalogue())
        for (std::size_t n = 1; n <= row.otherMenus.size(); ++n) {
            EXPECT_EQ(used.count({row.id, static_cast<int>(n)}), 1u)
                << row.id << " wording " << n << " is no menu's";
        }
}

TEST(CommandCatalogueMenus, AWordingGivesItsTextAndKeysOrTheMainOnes) {
    const struct {
        int id;
        int wording;
        const char *menu;
        const char *keys;
    } cases[] = {
        {cmd::kCutLayer, 0, "レイヤの切り取り(&T)", "Ctrl+X"},
        {cmd::kCutLayer, 1, "レイヤの切り取り(&T)", nullptr}, // the main text without its key
        {cmd::kSingleColorToSelection, 2, "単色レイヤを削除して作成(&1)", nullptr},
        {cmd::kSingleColorToSelection, 3, nullptr, nullptr},
        {cmd::kDeleteLayer, -1, nullptr, nullptr},
        {cmd::kMoveLayerUp, 0, nullptr, nullptr}, // in no menu
        {12345, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const MenuWording words = menuWording(c.id, c.wording);
        EXPECT_EQ(words.menu ? std::string(words.menu) : "(none)", c.menu ? c.menu : "(none)")
            << c.id << " " << c.wording;
        EXPECT_EQ(words.keys ? std::string(words.keys) : "(none)", c.keys ? c.keys : "(none)")
            << c.id << " " << c.wording;
    }
}

// A built menu as the user reads it: its title, then each item's text with its key text,
// "|" for a separator and a sub-menu in brackets.
std::string shownMenu(const QMenu &menu) {
    std::string text = menu.title().toStdString() + ":";
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            text += " |";
        else if (const QMenu *sub = action->menu())
            text += " [" + shownMenu(*sub) + "]";
        else
            text += " " + std::to_string(commandIdOf(*action)) + "=" + action->text().toStdString();
    }
    return text;
}

TEST(CommandCatalogueMenus, EveryMenuShowsTheWordsItShowedBefore) {
    // Every menu of the tables as built, item by item with its text and key: the listing the
    // tables gave when each row still wrote its own text, summed up in its digest.
    guiTestApp();
    std::string listing;
    for (const auto &[table, where] : allTables()) {
        std::unique_ptr<QMenu> menu(buildMenu(*table, nullptr, {}));
        listing += where + "\t" + shownMenu(*menu) + "\n";
    }
    EXPECT_EQ(listing.size(), 28957u);
    EXPECT_EQ(textDigest(listing), 0xe063a7a02eb62153ull) << listing;
}

} // namespace
} // namespace morvane
