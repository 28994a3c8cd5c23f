/*
 * Checks edits and queries on a layer stack whose tree exists only as depths in a flat list: a
 * folder's contents are the rows directly above it with a greater depth. The editing cases build
 * the nine-row sample inside a Paper, run one operation, compare names and depths, then check the
 * tree's consistency and which row becomes current around collapsed folders. The other tests cover
 * refusals, undoing, clipping, visibility and folder lookups, on the same sample or on small
 * stacks of their own.
 */
#include "support/layerStackFixture.h"

#include "core/paper/paper.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

using test::buildStack;
using test::depths;
using test::names;
using test::RowRecipe;

constexpr std::int32_t N = kLayerTypeNormal;
constexpr std::int32_t F = kLayerTypeFolder;

// Bottom to top:
//   0 A            4 D  (in F1, clipped onto C)
//   1 B  clipped   5 F2 (in F1, collapsed)
//   2 F1 folder    6 E  (in F2)
//   3 C  (in F1)   7 G  (in F2, hidden)
//                  8 H
std::vector<RowRecipe> sampleStack() {
    // After the name come type, depth, clipped, hidden and collapsed, in that order.
    return {{"A"},       {"B", N, 0, true},        {"F1", F, 0},
            {"C", N, 1}, {"D", N, 1, true},        {"F2", F, 1, false, false, true},
            {"E", N, 2}, {"G", N, 2, false, true}, {"H"}};
}

// Whatever row is current, the layer commands work on a row the layer window shows: the
// outermost collapsed folder around it, or the row itself.
void expectCurrentLayers(Paper &paper) {
    const LayerList &list = paper.layers();
    for (std::int32_t i = 0; i < list.count(); ++i) {
        std::int32_t expected = i;
        // Walks up to the top level without stopping at the first collapsed folder, so the last
        // one found is the outermost. For E in the sample that gives F2, row 5, since F1 is open.
        for (std::int32_t j = test::slowParent(list, i); j >= 0; j = test::slowParent(list, j)) {
            if (list.at(j)->isCollapsed()) {
                expected = j;
            }
        }
        paper.setCurrentLayer(i, false);
        EXPECT_EQ(paper.effectiveLayerIndex(), expected) << list.at(i)->name();
        EXPECT_EQ(paper.currentLayer(), expected);
    }
}

class LayerTree : public ::testing::Test {
protected:
    void SetUp() override { buildStack(list, sampleStack()); }
    void expectConsistent() const { test::expectConsistent(list); }

    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(LayerTree, SampleStackIsConsistent) {
    expectConsistent();
    // F2 is collapsed: one row for it, none for E and G.
    ASSERT_EQ(list.rows().size(), 7u);
    EXPECT_EQ(list.rows()[5], (LayerRow{5, 5, 1, 2, 1, 1}));
    EXPECT_EQ(list.rows()[6].index, 8);
}

struct EditCase {
    const char *what;
    // The cases compare the returned row or count where there is one, so an edit that works but
    // reports the wrong place fails.
    std::function<bool(LayerList &)> run; // true when the operation reports success
    std::vector<std::string> names;
    std::vector<std::int32_t> depths;
};

TEST_F(LayerTree, EditingKeepsTheTreeConsistent) {
    // moveLayers takes the row, its target, the new depth and the number of rows inside. Moving
    // up, the target is where the top of the run ends: F2 with two rows goes to 8 and itself lands
    // on 8 - 2 = 6. Moving down, the folder lands on the target. The contents shift in depth with
    // the folder: F2 goes from 1 to 0, E and G from 2 to 1.
    const std::vector<EditCase> cases = {
        {"folder moved to the top, out of its parent",
         [](LayerList &l) { return l.moveLayers(5, 8, 0, 2) == 8; },
         {"A", "B", "F1", "C", "D", "H", "F2", "E", "G"},
         {0, 0, 0, 1, 1, 0, 0, 1, 1}},
        {"folder moved to the bottom",
         [](LayerList &l) { return l.moveLayers(2, 0, 0, 5) == 0; },
         {"F1", "C", "D", "F2", "E", "G", "A", "B", "H"},
         {0, 1, 1, 1, 2, 2, 0, 0, 0}},
        {"layer moved into a folder",
         [](LayerList &l) { return l.moveLayers(8, 3, 1, 0) == 3; },
         {"A", "B", "F1", "H", "C", "D", "F2", "E", "G"},
         {0, 0, 0, 1, 1, 1, 1, 2, 2}},
        {"folder released",
         [](LayerList &l) { return l.releaseFolder(2, nullptr, nullptr) == 5; },
         {"A", "B", "C", "D", "F2", "E", "G", "H"},
         {0, 0, 0, 0, 0, 1, 1, 0}},
        {"inner folder released",
         [](LayerList &l) { return l.releaseFolder(5, nullptr, nullptr) == 2; },
         {"A", "B", "F1", "C", "D", "E", "G", "H"},
         {0, 0, 0, 1, 1, 1, 1, 0}},
        {"folder deleted with its contents",
         [](LayerList &l) { return l.deleteFolder(5, nullptr, nullptr) == 2; },
         {"A", "B", "F1", "C", "D", "H"},
         {0, 0, 0, 1, 1, 0}},
        {"outer folder deleted",
         [](LayerList &l) { return l.deleteFolder(2, nullptr, nullptr) == 5; },
         {"A", "B", "H"},
         {0, 0, 0}},
        {"folder moved at its own depth, then its depth set",
         [](LayerList &l) {
             // Between the two calls F2 stands at depth 1 above H at depth 0, which doesn't nest.
             // setFolderDepth puts that right for row 8 - 2 = 6 and its two rows.
             return l.moveLayers(5, 8, 1, 2) == 8 && l.setFolderDepth(6, 0, 2) && l.renumber() > 0;
         },
         {"A", "B", "F1", "C", "D", "H", "F2", "E", "G"},
         {0, 0, 0, 1, 1, 0, 0, 1, 1}},
        {"rows taken out and put back",
         [](LayerList &l) {
             // held owns the rows while they are out, and inserting them empties it again.
             // renumber comes last, once the rows are in place.
             LayerPtrList held;
             return l.removeLayers(5, 3, held) && held.count() == 3 && l.insertLayers(5, 3, held) &&
                    held.empty() && l.renumber() > 0;
         },
         {"A", "B", "F1", "C", "D", "F2", "E", "G", "H"},
         {0, 0, 0, 1, 1, 1, 2, 2, 0}},
        {"collapsed parents expanded",
         [](LayerList &l) {
             const bool ok = l.expandParents(7);
             l.renumber();
             return ok && !l.at(5)->isCollapsed();
         },
         {"A", "B", "F1", "C", "D", "F2", "E", "G", "H"},
         {0, 0, 0, 1, 1, 1, 2, 2, 0}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The edits run on a paper's own list because the last check needs setCurrentLayer. A new
        // paper for each case keeps one edit from affecting the next.
        Paper paper(&limits);
        LayerList &fresh = paper.layers();
        buildStack(fresh, sampleStack());
        EXPECT_TRUE(c.run(fresh));
        EXPECT_EQ(names(fresh), c.names);
        EXPECT_EQ(depths(fresh), c.depths);
        test::expectConsistent(fresh);
        expectCurrentLayers(paper);
    }
}

TEST_F(LayerTree, RefusedEditsChangeNothing) {
    // The limits follow from nine rows, 0 to 8. F1 with five rows inside spans 2 to 7, so 4 is in
    // its own run; row 8 has nothing above it; F2 has two rows inside, not three. The cases share
    // one list, as none may change it.
    const std::vector<std::pair<const char *, std::function<bool(LayerList &)>>> cases = {
        {"move into its own run", [](LayerList &l) { return l.moveLayers(2, 4, 0, 5) < 0; }},
        {"move onto itself", [](LayerList &l) { return l.moveLayers(3, 3, 1, 0) < 0; }},
        {"move beyond the top", [](LayerList &l) { return l.moveLayers(0, 9, 0, 0) < 0; }},
        {"children beyond the end", [](LayerList &l) { return l.moveLayers(8, 0, 0, 1) < 0; }},
        {"release a layer", [](LayerList &l) { return l.releaseFolder(3, nullptr, nullptr) < 0; }},
        {"delete a layer", [](LayerList &l) { return l.deleteFolder(0, nullptr, nullptr) < 0; }},
        {"depth with a wrong child count", [](LayerList &l) { return !l.setFolderDepth(5, 0, 3); }},
        {"remove past the end",
         [](LayerList &l) {
             // Three rows from 7 would end at 9. Nothing may be taken out, not even the two rows
             // that exist.
             LayerPtrList held;
             return !l.removeLayers(7, 3, held) && held.empty();
         }},
        {"replace past the end",
         [](LayerList &l) {
             LayerPtrList held;
             return !l.replaceRun(7, std::make_unique<Layer>(0, &l), 2, held) && held.empty();
         }},
    };
    const auto before = names(list);
    const auto beforeDepths = depths(list);
    for (const auto &[what, run] : cases) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(run(list));
        EXPECT_EQ(names(list), before);
        EXPECT_EQ(depths(list), beforeDepths);
        expectConsistent();
    }
}

TEST_F(LayerTree, MovingAFolderUpAndBackRestoresTheStack) {
    const auto before = names(list);
    // Move F2 with its two children below A, at the top level...
    ASSERT_EQ(list.moveLayers(5, 0, 0, 2), 0);
    EXPECT_EQ(depths(list), (std::vector<std::int32_t>{0, 1, 1, 0, 0, 0, 1, 1, 0}));
    // ...and back: moving up, the folder lands at to - children.
    ASSERT_EQ(list.moveLayers(0, 7, 1, 2), 7);
    EXPECT_EQ(names(list), before);
    expectConsistent();
}

// A change kept only while the depths nest: one that leaves E (depth 2) at the bottom is taken
// back; one that keeps them is kept; one that fails has nothing to take back.
TEST_F(LayerTree, ChangeNestedTakesBackOnlyWhatBreaksTheNesting) {
    const auto before = names(list);
    const auto beforeDepths = depths(list);
    std::int32_t undone = 0;
    auto moveBack = [&](std::int32_t from) {
        // from is copied because the parameter is gone by the time the returned function runs. row
        // is what the change returned, so the layer is moved back from where it landed.
        return [&, from](std::int32_t row) {
            ++undone;
            list.moveLayer(row, from);
        };
    };
    EXPECT_EQ(list.changeNested([&] { return list.moveLayer(6, 0); }, moveBack(6)),
              LayerList::kNotNested);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(names(list), before);
    EXPECT_EQ(depths(list), beforeDepths);
    expectConsistent();

    EXPECT_EQ(list.changeNested([] { return -1; }, moveBack(0)), -1);
    // H has depth 0, which is valid at the bottom, so the move stays and its own result, row 0, is
    // passed on.
    EXPECT_EQ(list.changeNested([&] { return list.moveLayer(8, 0); }, moveBack(8)), 0);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(list.at(0)->name(), "H");
}

TEST_F(LayerTree, ReleaseReportsAClippedFirstChild) {
    LayerList l(&limits);
    buildStack(l, {{"A"}, {"F", F, 0}, {"X", N, 1, true}, {"Y", N, 1}});
    std::unique_ptr<LayerBase> folder;
    // Starts at neither 0 nor 1, so the 1 expected below must have been written by the call.
    std::uint8_t clipped = 9;
    EXPECT_EQ(l.releaseFolder(1, &folder, &clipped), 2);
    EXPECT_EQ(clipped, 1);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->name(), "F");
    // X now clips onto A.
    EXPECT_EQ(l.clipBaseOf(1), 0);

    LayerList alone(&limits);
    buildStack(alone, {{"F", F, 0}});
    EXPECT_EQ(alone.releaseFolder(0, nullptr, nullptr), -1);
}

TEST_F(LayerTree, DeletedFolderGoesToTheUndoListBottomFirst) {
    LayerPtrList held;
    std::uint8_t any = 0;
    // The result counts the 2 rows inside, while held gets 3 with the folder itself.
    EXPECT_EQ(list.deleteFolder(5, &held, &any), 2);
    EXPECT_EQ(any, 1);
    ASSERT_EQ(held.count(), 3);
    EXPECT_EQ(held.at(0)->name(), "F2");
    EXPECT_EQ(held.at(2)->name(), "G");
    // Undo puts them back where they were.
    const auto before = [this] {
        // list has lost the rows by now, so the expected names come from a second stack built the
        // same way.
        LayerList l(&limits);
        buildStack(l, sampleStack());
        return names(l);
    }();
    EXPECT_TRUE(list.insertLayers(5, 3, held));
    list.renumber();
    EXPECT_EQ(names(list), before);
    expectConsistent();
}

TEST_F(LayerTree, ClippingGroups) {
    EXPECT_EQ(list.clippedCount(0), 1);
    EXPECT_EQ(list.clipBaseOf(1), 0);
    EXPECT_EQ(list.clippedCount(3), 1);
    EXPECT_EQ(list.clipBaseOf(4), 3);
    // A clipped layer directly above a folder row of another depth has no base.
    LayerList l(&limits);
    buildStack(l, {{"F", F, 0}, {"X", N, 1}, {"Y", N, 0, true}});
    EXPECT_EQ(l.clipBaseOf(2), -1);
    EXPECT_EQ(l.clippedCount(2), 0);

    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kClipGroup | LayerInfo::kFolder);
    ASSERT_TRUE(list.getLayerInfo(4, info));
    EXPECT_EQ(info.clipBaseIndex, 3);
    EXPECT_EQ(info.clipBaseVisible, 1);
    EXPECT_EQ(info.folderIndex, 2);
    EXPECT_EQ(info.folderChildCount, 5);
    EXPECT_FALSE(list.getLayerInfo(9, info));
}

TEST_F(LayerTree, VisibilityQueries) {
    std::int32_t hidden = -1;
    EXPECT_FALSE(list.findHiddenFolder(6, hidden));
    list.at(2)->attrs().visible = 0; // hide F1
    EXPECT_TRUE(list.findHiddenFolder(6, hidden));
    EXPECT_EQ(hidden, 2);
    // The hidden outer folder lies outside the range [5, 5].
    EXPECT_TRUE(list.isVisibleThrough(6, 5, 5));
    // The range 0 to 8 includes F1, so its hidden state counts; the range before held only F2.
    EXPECT_FALSE(list.isVisibleThrough(6, 0, 8));
    EXPECT_FALSE(list.isVisibleThrough(7, 5, 5)); // G itself is hidden

    std::vector<std::uint8_t> saved;
    EXPECT_EQ(list.saveVisibility(saved), 9);
    // Each row's own flag is saved, not whether it shows: C, D and F2 stay 1 inside the hidden F1.
    // Three zeros fill the nine flags up to 12 entries, while the result stays 9.
    EXPECT_EQ(saved, (std::vector<std::uint8_t>{1, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0}));
    LayerList empty(&limits);
    EXPECT_EQ(empty.saveVisibility(saved), 0);
}

TEST_F(LayerTree, VisibleLayerCountSkipsHiddenRows) {
    list.at(5)->setCollapsed(false);
    // F1 holds C, D and F2 (E visible, G hidden).
    EXPECT_EQ(list.visibleLayerCount(2), 3);
    EXPECT_EQ(list.visibleLayerCount(5), 1);
    EXPECT_EQ(list.visibleLayerCount(3), -1);
    list.at(5)->attrs().visible = 0;
    // Hiding F2 takes E out of the count although E's own flag is still set; C and D remain. The
    // folder row itself isn't counted in either result.
    EXPECT_EQ(list.visibleLayerCount(2), 2);
}

TEST_F(LayerTree, CollapsedFoldersAndExpansion) {
    LayerList l(&limits);
    buildStack(l, {{"F1", F, 0, false, false, true},
                   {"F2", F, 1, false, false, true},
                   {"F3", F, 2, false, false, true},
                   {"X", N, 3}});
    // The nearest collapsed folder would be 2, but the outermost is the one whose row still shows.
    EXPECT_EQ(l.outermostCollapsedFolder(3), 0);
    EXPECT_EQ(l.rows().size(), 1u);
    EXPECT_TRUE(l.expandParents(3));
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(l.at(i)->isCollapsed()) << i;
    }
    EXPECT_EQ(l.outermostCollapsedFolder(3), -1);
    // On a folder row, its own state stays.
    l.at(2)->setCollapsed(true);
    l.at(0)->setCollapsed(true);
    EXPECT_TRUE(l.expandParents(2));
    EXPECT_FALSE(l.at(0)->isCollapsed());
    EXPECT_TRUE(l.at(2)->isCollapsed());
}

TEST_F(LayerTree, CompositeBoundaries) {
    EXPECT_TRUE(list.isCompositeBoundary(0));
    EXPECT_FALSE(list.isCompositeBoundary(1)); // clipped onto A
    EXPECT_TRUE(list.isCompositeBoundary(5));  // a nested folder row
    EXPECT_FALSE(list.isCompositeBoundary(3)); // a layer inside a folder
    // Positions just outside the list, below row 0 and above row 8, count as boundaries too.
    EXPECT_TRUE(list.isCompositeBoundary(-1));
    EXPECT_TRUE(list.isCompositeBoundary(9));
}

TEST_F(LayerTree, FolderLookups) {
    std::int32_t n = 0;
    EXPECT_EQ(list.findFolder(7, &n), 5);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(list.findFolder(0), -1);
    EXPECT_EQ(list.findAncestorAtDepth(7, 0), 2);
    EXPECT_EQ(list.findAncestorAtDepth(7, 1), 5);
    // C has depth 1, so no folder around it can be at depth 2.
    EXPECT_EQ(list.findAncestorAtDepth(3, 2), -1);
    std::int32_t deepest = 0;
    EXPECT_TRUE(list.folderExtent(2, n, deepest));
    EXPECT_EQ(n, 5);
    // The deepest rows are E and G: the contents of nested folders count in both results.
    EXPECT_EQ(deepest, 2);
    EXPECT_FALSE(list.folderExtent(0, n, deepest));
}

} // namespace
} // namespace morvane
