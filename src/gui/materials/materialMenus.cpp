/*
 * Holds the menu tables of the material list windows and builds Qt menus from them. The radius,
 * pen-tip and pattern tables are compile-time constants; the two tone windows share one layout,
 * filled from two sets of ids. Each menu built gets the hooks from hooksFor: send runs the chosen
 * id on the CommandTarget, and prepare asks the target for the item states or refills the
 * recent-set menu. Many tables take rows from others by position, so inserting or moving a row in
 * one means checking the indexes in the tables below it.
 */
#include "gui/materials/materialMenus.h"

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"
#include "gui/base/menuBuilder.h"
#include "gui/base/menuTable.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace morvane {

namespace {

// --- pen radius list ---------------------------------------------------------------------
constexpr MenuRow kRadiusFileRows[] = {
    item(cmd::kOpenRadiusFile),
    item(cmd::kSaveRadiusFile),
    item(cmd::kRadiusAutoSave),
};
constexpr MenuTable kRadiusFile{"ファイル(&F)", kRadiusFileRows};
constexpr MenuRow kRadiusRows[] = {
    item(cmd::kSaveRadius),
    item(cmd::kAppendRadius),
    item(cmd::kDuplicateRadius),
    item(cmd::kDeleteRadius),
    separator(),
    submenu(kRadiusFile),
};
constexpr MenuTable kRadius{"半径(&R)", kRadiusRows};
constexpr MenuRow kRadiusViewRows[] = {
    item(cmd::kRadiusIconsSmall), item(cmd::kRadiusIconsStandard),
    item(cmd::kRadiusIconsLarge), separator(),
    item(cmd::kRadiusAutoSort),
};
constexpr MenuTable kRadiusView{"表示(&V)", kRadiusViewRows};
constexpr const MenuTable *kRadiusBar[] = {&kRadius, &kRadiusView};
// Rows are picked by position: kRadiusRows 0 to 3 are the four radius commands, and
// kRadiusViewRows 4 is the automatic sorting behind the separator at 3. The file commands stay a
// sub-menu here.
constexpr MenuRow kRadiusPopupRows[] = {
    kRadiusRows[0],     kRadiusRows[1],       kRadiusRows[2], kRadiusRows[3],
    separator(),        submenu(kRadiusFile), separator(),    kRadiusViewRows[0],
    kRadiusViewRows[1], kRadiusViewRows[2],   separator(),    kRadiusViewRows[4],
};
constexpr MenuTable kRadiusPopup{"半径", kRadiusPopupRows};

// --- pen-tip set -------------------------------------------------------------------------
constexpr MenuRow kNibRecentRows[] = {item(cmd::kRecentNibSet)};
// Its one row does two jobs: its id lets prepareFrom recognise the recent menu when it equals the
// window's RecentMenu firstId, and its text is what an empty list shows.
constexpr MenuTable kNibRecent{"最近使用したペン先集(&L)", kNibRecentRows};
constexpr MenuRow kNibSetRows[] = {
    item(cmd::kOpenNibSet),
    item(cmd::kAddNibSet),
    submenu(kNibRecent),
    separator(),
    item(cmd::kSaveNibSet),
    item(cmd::kOverwriteNibSet),
    separator(),
    item(cmd::kStartupNibSet),
};
// The set commands are repeated here at top level from kNibSetRows; positions 3 and 6 there are
// separators, which are written out anew instead.
constexpr MenuRow kNibRows[] = {
    item(cmd::kSaveNib),   item(cmd::kRenameNib), item(cmd::kAppendNib), item(cmd::kDuplicateNib),
    item(cmd::kDeleteNib), separator(),           kNibSetRows[0],        kNibSetRows[1],
    kNibSetRows[2],        separator(),           kNibSetRows[4],        kNibSetRows[5],
    separator(),           kNibSetRows[7],
};
constexpr MenuTable kNib{"ペン先(&N)", kNibRows};
constexpr MenuRow kNibImageRows[] = {
    item(cmd::kNibImageFromFile),
    item(cmd::kNibImageFromSelection),
    item(cmd::kNibReleaseImage),
};
constexpr MenuTable kNibImage{"画像(&I)", kNibImageRows};
constexpr MenuRow kNibViewRows[] = {
    item(cmd::kNibIconsSmall),
    item(cmd::kNibIconsStandard),
    item(cmd::kNibIconsLarge),
};
constexpr MenuTable kNibView{"表示(&V)", kNibViewRows};
constexpr const MenuTable *kNibBar[] = {&kNib, &kNibImage, &kNibView};
constexpr MenuTable kNibSet{"ペン先集(&T)", kNibSetRows};
// Takes the five tip commands, kNibRows 0 to 4, and offers the set commands as the sub-menu
// kNibSet rather than inline as the menu bar does.
constexpr MenuRow kNibPopupRows[] = {
    kNibRows[0], kNibRows[1],     kNibRows[2],      kNibRows[3],
    kNibRows[4], separator(),     submenu(kNibSet), submenu(kNibImage),
    separator(), kNibViewRows[0], kNibViewRows[1],  kNibViewRows[2],
};
constexpr MenuTable kNibPopup{"ペン先", kNibPopupRows};
constexpr MenuRow kNibItemRows[] = {
    item(cmd::kSaveNib),
    item(cmd::kDuplicateNib),
    item(cmd::kDeleteNib),
    item(cmd::kRenameNib),
    separator(),
    item(cmd::kNibImageFromFile, 1), // the pop-up names the file
    item(cmd::kNibImageFromSelection),
    item(cmd::kNibReleaseImage),
};
constexpr MenuTable kNibItem{"ペン先", kNibItemRows};
// With no tip to act on, appending is the one command offered.
constexpr MenuRow kNibEmptyRows[] = {item(cmd::kAppendNib)};
constexpr MenuTable kNibEmpty{"ペン先", kNibEmptyRows};

// --- pattern list ------------------------------------------------------------------------
constexpr MenuRow kPatRecentRows[] = {item(cmd::kRecentPatternSet)};
constexpr MenuTable kPatRecent{"最近使用したパターン集(&L)", kPatRecentRows};
constexpr MenuRow kPatSetRows[] = {
    item(cmd::kOpenPatternSet),
    item(cmd::kAddPatternSet),
    submenu(kPatRecent),
    separator(),
    item(cmd::kSavePatternSet),
    item(cmd::kOverwritePatternSet),
    separator(),
    item(cmd::kStartupPatternSet),
};
constexpr MenuTable kPatSet{"パターン集(&P)", kPatSetRows};
// Later tables index into this one: 0 and 1 create a pattern, 3 to 5 are settings, duplicate and
// delete, and from 7 on come the set commands. A row added near the top shifts all of these.
constexpr MenuRow kPatRows[] = {
    item(cmd::kPatternFromImage),
    item(cmd::kPatternFromSelection),
    separator(),
    item(cmd::kPatternSettings),
    item(cmd::kDuplicatePattern),
    item(cmd::kDeletePattern),
    separator(),
    kPatSetRows[0],
    kPatSetRows[1],
    kPatSetRows[2],
    separator(),
    kPatSetRows[4],
    kPatSetRows[5],
    separator(),
    kPatSetRows[7],
};
constexpr MenuTable kPat{"パターン(&P)", kPatRows};
constexpr MenuRow kPatViewRows[] = {
    item(cmd::kPatternIconsSmall), item(cmd::kPatternIconsStandard),
    item(cmd::kPatternIconsLarge), separator(),
    item(cmd::kPatternPopup),
};
constexpr MenuTable kPatView{"表示(&V)", kPatViewRows};
constexpr const MenuTable *kPatBar[] = {&kPat, &kPatView};
constexpr MenuRow kPatPopupRows[] = {
    kPatRows[0],     kPatRows[1],     separator(),      kPatRows[3],     kPatRows[4],
    kPatRows[5],     separator(),     submenu(kPatSet), separator(),     kPatViewRows[0],
    kPatViewRows[1], kPatViewRows[2], separator(),      kPatViewRows[4],
};
constexpr MenuTable kPatPopup{"パターン", kPatPopupRows};
// Deleting is set apart by a separator of its own, unlike in kPatRows, where it follows
// duplicating directly.
constexpr MenuRow kPatItemRows[] = {kPatRows[3], kPatRows[4], separator(), kPatRows[5]};
constexpr MenuTable kPatItem{"パターン", kPatItemRows};
constexpr MenuRow kPatEmptyRows[] = {kPatRows[0], kPatRows[1]};
constexpr MenuTable kPatEmpty{"パターン", kPatEmptyRows};

// --- tone lists: the paper-tone ids, and the brush-tone ids of the same rows -------------
struct ToneIds {
    // All members are plain ints filled by position, so the compiler does not notice two swapped
    // ids. A new member needs its value at the same place in both kPaperIds and kBrushIds.
    int create, createAtEnd, importFile, importSelection, settings, duplicate, remove, open, add,
        save, overwrite, startup, small, standard, large, popup;
};
constexpr ToneIds kPaperIds{
    cmd::kCreatePaperTone,        cmd::kCreatePaperToneAtEnd,   cmd::kPaperToneFromImage,
    cmd::kPaperToneFromSelection, cmd::kPaperToneSettings,      cmd::kDuplicatePaperTone,
    cmd::kDeletePaperTone,        cmd::kOpenPaperToneSet,       cmd::kAddPaperToneSet,
    cmd::kSavePaperToneSet,       cmd::kOverwritePaperToneSet,  cmd::kStartupPaperToneSet,
    cmd::kPaperToneIconsSmall,    cmd::kPaperToneIconsStandard, cmd::kPaperToneIconsLarge,
    cmd::kPaperTonePopup};
constexpr ToneIds kBrushIds{
    cmd::kCreatePenTone,        cmd::kCreatePenToneAtEnd,   cmd::kPenToneFromImage,
    cmd::kPenToneFromSelection, cmd::kPenToneSettings,      cmd::kDuplicatePenTone,
    cmd::kDeletePenTone,        cmd::kOpenPenToneSet,       cmd::kAddPenToneSet,
    cmd::kSavePenToneSet,       cmd::kOverwritePenToneSet,  cmd::kStartupPenToneSet,
    cmd::kPenToneIconsSmall,    cmd::kPenToneIconsStandard, cmd::kPenToneIconsLarge,
    cmd::kPenTonePopup};

// The menus of one tone window, from its ids.
struct ToneMenus {
    // Builds the small tables first and the larger ones from their rows. rows takes setRows 0, 1,
    // 2, 4, 5 and 7, skipping the separators at 3 and 6; popupRows then takes rows 0 to 2 and 4 to
    // 6, with the set as a sub-menu.
    explicit constexpr ToneMenus(const ToneIds &i)
        : recentRows{item(cmd::kRecentToneSet)}, recent{"最近使用したトーン集(&L)", recentRows},
          setRows{item(i.open), item(i.add),       submenu(recent), separator(),
                  item(i.save), item(i.overwrite), separator(),     item(i.startup)},
          set{"トーン集(&T)", setRows},
          rows{item(i.create), item(i.importFile), item(i.importSelection),
               separator(),    item(i.settings),   item(i.duplicate),
               item(i.remove), separator(),        setRows[0],
               setRows[1],     setRows[2],         separator(),
               setRows[4],     setRows[5],         separator(),
               setRows[7]},
          main{"トーン(&T)", rows}, viewRows{item(i.small), item(i.standard), item(i.large),
                                             separator(), item(i.popup)},
          view{"表示(&V)", viewRows}, bar{&main, &view},
          popupRows{rows[0],     rows[1],     rows[2],     separator(),  rows[4],
                    rows[5],     rows[6],     separator(), submenu(set), separator(),
                    viewRows[0], viewRows[1], viewRows[2], separator(),  viewRows[4]},
          popup{"トーン", popupRows}, itemRows{rows[4], rows[5], separator(), rows[6]},
          itemMenu{"トーン", itemRows}, emptyRows{item(i.createAtEnd), rows[1], rows[2]},
          emptyMenu{"トーン", emptyRows} {}

    // Members are initialised in the order declared here, whatever the order in the constructor's
    // list. Each one must stay below those it reads: rows needs setRows, and popupRows needs rows,
    // set and viewRows.
    MenuRow recentRows[1];
    MenuTable recent;
    MenuRow setRows[8];
    MenuTable set;
    MenuRow rows[16];
    MenuTable main;
    MenuRow viewRows[5];
    MenuTable view;
    // Points at main and view of this same object, so a copy of a ToneMenus would still refer to
    // the original's tables.
    const MenuTable *bar[2];
    MenuRow popupRows[15];
    MenuTable popup;
    MenuRow itemRows[4];
    MenuTable itemMenu;
    // The first row uses createAtEnd instead of create, as there is no item under the pointer to
    // place the new tone by.
    MenuRow emptyRows[3];
    MenuTable emptyMenu;
};

// Both objects are built at the first call and live until the program ends, so the references and
// spans handed out by the tone functions below stay valid.
const ToneMenus &toneMenus(bool brushTone) {
    static const ToneMenus paper(kPaperIds);
    static const ToneMenus brush(kBrushIds);
    return brushTone ? brush : paper;
}

// Brings a menu's items up to date from the target; the recent list's menu is rebuilt.
void prepareFrom(QMenu &menu, CommandTarget &target, const RecentMenu &recent,
                 const std::function<void(int)> &send) {
    const QList<QAction *> actions = menu.actions();
    // The recent menu is known by the id of its first item. Every refill gives firstId to its
    // first item again, be it a set or the disabled row, so the test also holds at the next
    // opening.
    if (recent.texts && !actions.isEmpty() && commandIdOf(*actions.front()) == recent.firstId) {
        // The table's row stands for the empty list; kept before the menu is filled.
        static constexpr const char *kEmptyText = "morvaneRecentEmptyText";
        // Stored at the first filling only: later the front item may be a set, and its text would
        // replace the wording for an empty list.
        if (!menu.property(kEmptyText).isValid())
            menu.setProperty(kEmptyText, actions.front()->text());
        menu.clear();
        const std::vector<QString> texts = recent.texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Entry i gets firstId + i, which runCommand subtracts again: with firstId 700 the
            // third set is shown as number 3 and sends 702.
            const int id = recent.firstId + static_cast<int>(i);
            QAction *a = makeCommandAction(QStringLiteral("&%1 ").arg(i + 1) + texts[i], id, &menu);
            // send is copied into the connection, since the reference is good for this call only
            // while the item may be chosen after it returns.
            QObject::connect(a, &QAction::triggered, &menu, [send, id] { send(id); });
            menu.addAction(a);
        }
        if (texts.empty()) {
            QAction *a =
                makeCommandAction(menu.property(kEmptyText).toString(), recent.firstId, &menu);
            a->setEnabled(false);
            menu.addAction(a);
        }
        return;
    }
    for (QAction *action : actions) {
        const int id = commandIdOf(*action);
        // Actions without a positive command id keep their state; there is nothing to ask the
        // target about.
        if (id <= 0)
            continue;
        CommandState state;
        const bool known = target.commandState(id, state);
        // A command the target does not know is disabled, whatever its state says.
        action->setEnabled(known && state.enabled);
        // An item is checkable just while it is checked, so an unchecked one looks like a plain
        // item. A click on a checkable action flips its mark in Qt, and the next opening sets it
        // from the target again.
        action->setCheckable(state.checked);
        action->setChecked(state.checked);
    }
}

// The hooks keep a reference to target, which must therefore outlive every menu built with them.
// recent is held by value, and prepare has its own copy of send, so neither depends on the local
// hooks object.
MenuHooks hooksFor(CommandTarget &target, RecentMenu recent) {
    MenuHooks hooks;
    hooks.send = [&target](int id) { target.runCommand(id); };
    hooks.prepare = [&target, recent, send = hooks.send](QMenu &menu) {
        prepareFrom(menu, target, recent, send);
    };
    return hooks;
}

} // namespace

namespace materialMenus {

// The bar functions return views of arrays with static storage; nothing is copied and the caller
// frees nothing.
std::span<const MenuTable *const> radiusBar() {
    return kRadiusBar;
}
const MenuTable &radiusPopup() {
    return kRadiusPopup;
}
std::span<const MenuTable *const> nibBar() {
    return kNibBar;
}
const MenuTable &nibPopup() {
    return kNibPopup;
}
const MenuTable &nibItemPopup() {
    return kNibItem;
}
const MenuTable &nibEmptyPopup() {
    return kNibEmpty;
}
std::span<const MenuTable *const> patternBar() {
    return kPatBar;
}
const MenuTable &patternPopup() {
    return kPatPopup;
}
const MenuTable &patternItemPopup() {
    return kPatItem;
}
const MenuTable &patternEmptyPopup() {
    return kPatEmpty;
}
std::span<const MenuTable *const> toneBar(bool brushTone) {
    return toneMenus(brushTone).bar;
}
const MenuTable &tonePopup(bool brushTone) {
    return toneMenus(brushTone).popup;
}
const MenuTable &toneItemPopup(bool brushTone) {
    return toneMenus(brushTone).itemMenu;
}
const MenuTable &toneEmptyPopup(bool brushTone) {
    return toneMenus(brushTone).emptyMenu;
}

} // namespace materialMenus

QMenuBar *makeMaterialMenuBar(QWidget *owner, std::span<const MenuTable *const> tables,
                              CommandTarget &target, RecentMenu recent) {
    auto *bar = new QMenuBar(owner);
    // Keeps the bar inside the window on platforms such as macOS, where Qt would otherwise move it
    // to the system's menu bar.
    bar->setNativeMenuBar(false);
    showMenus(*bar, buildMenus(tables, bar, hooksFor(target, recent)));
    return bar;
}

QMenu *makeMaterialMenu(const MenuTable &table, CommandTarget &target, RecentMenu recent) {
    // Built without a parent, so no widget deletes it; the caller has to.
    return buildMenu(table, nullptr, hooksFor(target, recent));
}

void openMaterialPopup(UICtrlWnd &wnd, const MenuTable &table, CommandTarget &target,
                       QPoint clientPoint, RecentMenu recent) {
    // The menu lives for this call alone: exec returns once it is closed, and the unique_ptr then
    // deletes it. exec expects screen coordinates, hence the mapping from the client area.
    std::unique_ptr<QMenu> menu(buildMenu(table, nullptr, hooksFor(target, recent)));
    if (menu)
        menu->exec(wnd.clientArea()->mapToGlobal(clientPoint));
}

} // namespace morvane
