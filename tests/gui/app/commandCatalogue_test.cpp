// The catalogue words every command as the desktop's tables do: each menu item's command has a
// row, the row's menu text is the main menu's (the menu bar's, else the first tool or material
// window menu that shows it).
#include "core/app/commandCatalogue.h"
#include "gui/app/menuTables_p.h"
#include "gui/materials/materialListMenus.h"
#include "gui/materials/materialMenus.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/maskWndMenus.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace morvane {
namespace {

struct Shown {
    // False for an item that shows the catalogue's words.
    bool worded;
    std::string text;
    std::string keys;
    std::string where;
};

// Every item of the tables, in the order the main text is taken: the first an id meets.
std::map<int, std::vector<Shown>> itemsOfAllMenus() {
    std::map<int, std::vector<Shown>> items;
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
    std::function<void(const MenuTable &, const std::string &)> walk =
        [&](const MenuTable &table, const std::string &where) {
            for (const MenuRow &row : table.rows) {
                if (row.submenu != nullptr)
                    walk(*row.submenu, where);
                else if (row.id != 0)
                    items[row.id].push_back({row.text != nullptr, row.text ? row.text : "",
                                             row.keys ? row.keys : "",
                                             where + " > " + table.title});
            }
        };
    for (const auto &[table, where] : tables)
        walk(*table, where);
    return items;
}

TEST(CommandCatalogueMenus, EveryItemHasARowWithTheMainMenusText) {
    const auto items = itemsOfAllMenus();
    ASSERT_GT(items.size(), 300u);
    for (const auto &[id, shown] : items) {
        SCOPED_TRACE(shown.front().where + ": " + shown.front().text);
        const CommandInfo *row = findCommand(id);
        ASSERT_NE(row, nullptr) << id << " has no row";
        // A list's menus show its first id only.
        EXPECT_EQ(row->id, id);
        ASSERT_NE(row->menu, nullptr) << id;
        if (shown.front().worded) {
            EXPECT_EQ(row->menu, shown.front().text) << id;
            EXPECT_EQ(row->keys ? row->keys : "", shown.front().keys) << id;
        }
    }
}

} // namespace
} // namespace morvane
