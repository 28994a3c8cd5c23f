// The command catalogue: one row per id or list, one constant per row, and the shortcut
// catalogue built from it giving the same categories and built-in set as the tables it
// replaced.
#include "core/app/commandCatalogue.h"
#include "core/app/shortcutCatalogue.h"
#include "support/textDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Sorts pointers to the catalogue's own rows by first id, so neighbours in the result are
// neighbours in the id range. The rows are not copied: the tests compare these addresses with what
// findCommand returns.
std::vector<const CommandInfo *> rowsById() {
    std::vector<const CommandInfo *> rows;
    for (const CommandInfo &row : commandCatalogue())
        rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [](const CommandInfo *a, const CommandInfo *b) { return a->id < b->id; });
    return rows;
}

TEST(CommandCatalogue, EveryIdHasExactlyOneRow) {
    const std::vector<const CommandInfo *> rows = rowsById();
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CommandInfo &row = *rows[i];
        // Adds the row's first id to each failure message of this pass; the checks below would
        // otherwise not say which row broke.
        SCOPED_TRACE(row.id);
        // Command ids and the status line's ids lie above the control ids.
        EXPECT_GE(row.id, 0x8000);
        EXPECT_GE(row.count, 1);
        // A row covers the ids from row.id to row.id + row.count - 1, and the last one must still
        // fit in 16 bits.
        EXPECT_LE(row.id + row.count - 1, 0xFFFF);
        // With the rows in order, comparing neighbours is enough to rule out any overlap. A row at
        // 40000 with count 3 covers 40000 to 40002, so the next may start at 40003 at the
        // earliest. Two rows with the same id fail here as well, since a count is at least 1.
        if (i + 1 < rows.size()) {
            EXPECT_LE(row.id + row.count, rows[i + 1]->id) << "overlaps " << rows[i + 1]->id;
        }
        // Every member finds its row, and the ids just outside do not.
        EXPECT_EQ(findCommand(row.id), &row);
        EXPECT_EQ(findCommand(row.id + row.count - 1), &row);
        // Compared with this row and not with null, because the id just outside may rightly belong
        // to an adjoining row.
        EXPECT_NE(findCommand(row.id - 1), &row);
        EXPECT_NE(findCommand(row.id + row.count), &row);
        // A list key names its member by offset from the row's first id, so valid offsets run from
        // 0 to count - 1.
        for (const ListKey &k : row.listKeys) {
            EXPECT_GE(k.member, 0);
            EXPECT_LT(k.member, row.count);
        }
        if (row.count == 1) {
            EXPECT_TRUE(row.listKeys.empty());
        }
    }
    // Ids below the command range, and the first one past 16 bits, must give null and not the
    // nearest row.
    EXPECT_EQ(findCommand(0), nullptr);
    EXPECT_EQ(findCommand(1000), nullptr);
    EXPECT_EQ(findCommand(0x10000), nullptr);
}

// The constants as commandIds.h declares them, one a line: "inline constexpr int kName = N;".
std::vector<std::pair<std::string, long>> declaredConstants() {
    const char *src = std::getenv("MORVANE_SOURCE_DIR");
    // Without the environment variable the path is relative to the working directory. A header
    // that cannot be opened yields no lines and so an empty result, which the caller's size check
    // turns into a failure.
    std::ifstream in(std::string(src ? src : "src") + "/core/app/commandIds.h");
    const std::string prefix = "inline constexpr int ";
    std::vector<std::pair<std::string, long>> out;
    for (std::string line; std::getline(in, line);) {
        // Only declarations that start in the first column with exactly this prefix are seen; an
        // indented or differently worded constant is skipped without notice.
        if (!line.starts_with(prefix))
            continue;
        // The value is read with its semicolon, as in "32772;", and stol stops at the first
        // character that is no digit. Base 0 lets the header write decimal or 0x values alike.
        std::istringstream fields(line.substr(prefix.size()));
        std::string name, equals, value;
        fields >> name >> equals >> value;
        EXPECT_EQ(equals, "=") << line;
        out.emplace_back(name, std::stol(value, nullptr, 0));
    }
    return out;
}

TEST(CommandCatalogue, EveryConstantNamesOneRowAndEveryRowHasOne) {
    const auto constants = declaredConstants();
    // A missing or reworded header would leave nothing to loop over and let the checks below pass,
    // so a minimum number of constants is required first.
    ASSERT_GT(constants.size(), 400u);
    std::map<std::string, long> byName;
    for (const auto &[name, value] : constants)
        EXPECT_TRUE(byName.emplace(name, value).second) << name << " declared twice";

    // Needs byName complete: whether a name ending in Count is a list's length depends on another
    // constant, which may be declared after it.
    std::map<long, std::string> idNames;
    for (const auto &[name, value] : constants) {
        // A name counts as a length only when the name without the suffix is declared too:
        // kToolRowCount would belong to kToolRow. A name ending in Count with no such partner is
        // checked as an ordinary id.
        const bool isCount = name.size() > 5 && name.ends_with("Count") &&
                             byName.count(name.substr(0, name.size() - 5)) != 0;
        if (isCount)
            continue;
        // When the value is already taken, emplace inserts nothing and returns the earlier entry,
        // so the message can name both constants.
        const auto [it, fresh] = idNames.emplace(value, name);
        EXPECT_TRUE(fresh) << name << " and " << it->second << " are both " << value;
        const CommandInfo *row = findCommand(static_cast<int>(value));
        ASSERT_NE(row, nullptr) << name << " has no row";
        // findCommand returns the row for any of its members, so finding one is not enough; the
        // constant must be the row's first id.
        EXPECT_EQ(row->id, value) << name << " names a list member, not a row";
        // A constant without a Count partner stands for a single command, so its row must have
        // count 1. A list whose length constant is forgotten fails here.
        const auto count = byName.find(name + "Count");
        EXPECT_EQ(row->count, count == byName.end() ? 1 : count->second) << name;
    }
    // The opposite direction: a row added to the catalogue without a constant in the header is
    // caught here.
    for (const CommandInfo &row : commandCatalogue())
        EXPECT_EQ(idNames.count(row.id), 1u) << "row " << row.id << " has no constant";
}

TEST(CommandCatalogue, DefaultKeysOfCommandsAndListMembers) {
    using E = ShortcutEntry;
    // A list member's id is the row's constant plus its offset. Keys flagged kCharacter hold a
    // typed character and the others a key code; an empty DefaultKey means that the command has no
    // key.
    const struct {
        int id;
        DefaultKey key;
    } cases[] = {
        {cmd::kOptions, {0x4B, E::kCtrl}},
        {cmd::kUndo, {0x5A, E::kCtrl}},
        {cmd::kRadiusSmaller1, {'[', E::kCharacter}},
        {cmd::kSelectLayerAbove, {'[', E::kCharacter | E::kAlt}},
        {cmd::kFileSaveAs, {}},
        // List members: tool-box rows through the tool box's slot order, pen-method toggles.
        {cmd::kToolRow + 7, {0x4A, 0}},
        {cmd::kToolRow + 12, {'@', E::kCharacter}},
        {cmd::kToolRow + 14, {}},
        {cmd::kToolRowToggle + 7, {}},
        {cmd::kPenMethodToggle + 8, {0x6D, E::kShift}},
        {cmd::kPenMethod + 8, {}},
        // No command.
        {0, {}},
        {12345, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultKey(c.id), c.key) << c.id;
}

TEST(CommandCatalogue, BuiltInShortcutsAreTheSetAsBefore) {
    constexpr std::uint16_t kCtrl = ShortcutEntry::kCtrl;
    constexpr std::uint16_t kShift = ShortcutEntry::kShift;
    constexpr std::uint16_t kAlt = ShortcutEntry::kAlt;
    constexpr std::uint16_t kCharacter = ShortcutEntry::kCharacter;
    // {key, flags, category, slot} in order, as the set was written before the catalogue.
    const ShortcutEntry before[] = {
        {0x4B, kCtrl, 0, 2},
        {0x70, 0, 0, 8},
        {0x50, kCtrl, 0, 6},
        {0x41, 0, 2, 0},
        {0x53, 0, 2, 1},
        {0x44, 0, 2, 2},
        {0x46, 0, 2, 3},
        {0x47, 0, 2, 4},
        {0x45, 0, 2, 8},
        {0x52, 0, 2, 9},
        {'[', kCharacter, 2, 12},
        {']', kCharacter, 2, 13},
        {0x30, 0, 2, 25},
        {0x31, 0, 2, 16},
        {0x32, 0, 2, 17},
        {0x33, 0, 2, 18},
        {0x34, 0, 2, 19},
        {0x35, 0, 2, 20},
        {0x36, 0, 2, 21},
        {0x37, 0, 2, 22},
        {0x38, 0, 2, 23},
        {0x39, 0, 2, 24},
        {0x41, kShift, 2, 28},
        {0x53, kShift, 2, 29},
        {0x44, kShift, 2, 30},
        {0x46, kShift, 2, 31},
        {0x47, kShift, 2, 32},
        {0x6D, 0, 2, 79},
        {0x6D, kShift, 2, 80},
        {0x42, 0, 1, 0},
        {0x56, 0, 1, 1},
        {0x4E, 0, 1, 2},
        {0x4F, 0, 1, 3},
        {0x50, 0, 1, 4},
        {0x4A, 0, 1, 5},
        {0x4B, 0, 1, 6},
        {0x54, 0, 1, 7},
        {0x4D, 0, 1, 8},
        {0x4C, 0, 1, 9},
        {0x57, 0, 1, 10},
        {0x55, 0, 1, 11},
        {0x43, 0, 1, 13},
        {0x49, 0, 1, 14},
        {0x5A, 0, 1, 15},
        {0x51, 0, 1, 16},
        {'@', kCharacter, 1, 17},
        {0x4E, kCtrl, 3, 0},
        {0x4F, kCtrl, 3, 1},
        {0x53, kCtrl, 3, 4},
        {0x57, kCtrl, 3, 8},
        {0x43, kCtrl, 4, 0},
        {0x58, kCtrl, 4, 2},
        {0x56, kCtrl, 4, 5},
        {0x5A, kCtrl, 4, 8},
        {0x59, kCtrl, 4, 9},
        {0x2D, kShift, 4, 16},
        {0x2E, kShift, 4, 17},
        {0x24, 0, 4, 18},
        {0x2D, 0, 4, 24},
        {0x2E, 0, 4, 25},
        {0x4E, kCtrl | kShift, 5, 0},
        {0x45, kCtrl, 5, 8},
        {0x45, kCtrl | kShift, 5, 9},
        {0x47, kCtrl, 5, 12},
        {0x47, kCtrl | kShift, 5, 13},
        {0x6F, 0, 5, 16},
        {'[', kCharacter | kAlt, 5, 28},
        {']', kCharacter | kAlt, 5, 29},
        {'[', kCharacter | kCtrl, 5, 30},
        {']', kCharacter | kCtrl, 5, 31},
        {0x41, kCtrl, 6, 0},
        {0x44, kCtrl, 6, 1},
        {0x49, kCtrl | kShift, 6, 2},
        {0x4D, kCtrl | kShift, 6, 8},
        {0x48, kCtrl | kShift, 6, 9},
        {0x4A, kCtrl, 6, 13},
        {0x4A, kCtrl | kShift, 6, 12},
        {0x55, kCtrl, 14, 0},
        {0x4C, kCtrl, 14, 3},
        {0x6B, kCtrl, 8, 1},
        {0x6D, kCtrl, 8, 2},
        {0x30, kCtrl | kAlt, 8, 3},
        {0x30, kCtrl, 8, 4},
        {0x78, 0, 8, 8},
        {0x79, 0, 8, 9},
        {0x48, 0, 8, 16},
        {0x23, 0, 8, 12},
        {0x21, 0, 8, 19},
        {0x22, 0, 8, 18},
        {0x58, 0, 10, 0},
        {0x45, kShift, 15, 9},
        {0x52, kShift, 15, 8},
    };
    const auto now = builtInShortcuts();
    // The sizes must agree before the loop indexes both lists. The comparison goes by position, so
    // an entry that only moves is a failure too.
    ASSERT_EQ(now.size(), std::size(before));
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], before[i]) << "entry " << i;
    // Every command with a built-in key is in the set: a key added to a row without its place
    // in the set's order would silently not be bound.
    std::set<int> bound;
    // Entries hold a category and slot, not a command, so each is resolved to its command id
    // before it can be compared with the catalogue.
    for (const ShortcutEntry &e : now)
        bound.insert(shortcutCommand(e.category, e.item));
    for (const CommandInfo &row : commandCatalogue()) {
        // Goes through each member of a list and not just the row's first id, because a key can
        // belong to one member alone, as with kToolRow + 7.
        for (int id = row.id; id < row.id + row.count; ++id) {
            if (!defaultKey(id).empty()) {
                EXPECT_EQ(bound.count(id), 1u) << id << " has a key outside the set";
            }
        }
    }
}

TEST(CommandCatalogue, ShortcutCategoriesNameTheirSlotsAsBefore) {
    // Every category's name, then each slot as "category/slot, command, name": the listing the
    // written tables gave before the names came from the catalogue, summed up in its digest.
    std::string listing;
    for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c) {
        const ShortcutCategory *category = shortcutCategory(c);
        ASSERT_NE(category, nullptr);
        // Tabs, line breaks and order are all part of the digest, so the format built here must
        // stay byte for byte the same.
        listing += std::to_string(c) + "\t" + category->name + "\n";
        for (const ShortcutAction &a : category->actions)
            listing += std::to_string(c) + "/" + std::to_string(a.slot) + "\t" +
                       std::to_string(a.command) + "\t" + a.name + "\n";
    }
    // The length is a first hint whether text was added or lost; the digest also notices changes
    // that keep the length. The whole listing is printed on a mismatch so that it can be compared
    // by eye. An intended change to a name, slot or command needs both numbers renewed.
    EXPECT_EQ(listing.size(), 16780u);
    EXPECT_EQ(textDigest(listing), 0xe549ae71c4f40ae7ull) << listing;
}

} // namespace
} // namespace morvane
