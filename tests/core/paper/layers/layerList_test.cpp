/*
 * Checks how a layer stack and its two helper containers insert, move, swap, replace and release
 * layers. Row 0 is the bottom of the stack and the tail is its top. Most cases build a stack of
 * named layers, apply one operation and compare the returned row and the resulting order of names.
 * Ownership is followed through object addresses and through layers that log their own
 * destruction.
 */
#include "support/layerStackFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::buildStack;
using test::names;

std::vector<test::RowRecipe> flat(std::initializer_list<const char *> rowNames) {
    std::vector<test::RowRecipe> rows;
    for (const char *n : rowNames) {
        rows.push_back({n});
    }
    return rows;
}

class ListLevel : public ::testing::Test {
protected:
    // Creates a layer for the list without inserting it, so each test chooses the way in.
    std::unique_ptr<LayerBase> layer(const char *name) { return test::makeLayer(list, {name}); }
    // The list keeps being used with this address, so the limits are declared first and outlive
    // it.
    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(ListLevel, InsertionPositions) {
    EXPECT_EQ(list.insertAfter(0, layer("A")), 0) << "an empty list takes row 0";
    EXPECT_FALSE(list.removeAt(1));
    EXPECT_EQ(list.insertAt(1, layer("B")), 1) << "index = count appends";
    EXPECT_EQ(list.insertAt(3, layer("X")), -1);
    // With A at 0 and B at 1, C takes row 1 and pushes B to 2.
    EXPECT_EQ(list.insertAfter(0, layer("C")), 1);
    EXPECT_EQ(list.addHead(layer("D")), 0);
    EXPECT_EQ(names(list), (std::vector<std::string>{"D", "A", "C", "B"}));

    LayerList empty(&limits);
    EXPECT_FALSE(empty.removeAt(0));
    EXPECT_FALSE(empty.detachAt(0, nullptr));
}

TEST_F(ListLevel, MoveLayerBothWays) {
    buildStack(list, flat({"0", "1", "2", "3", "4", "5", "6"}));
    // The target is the row the layer has after the move: "2" leaves row 2, "3" to "5" slide down,
    // and it lands on 5.
    EXPECT_EQ(list.moveLayer(2, 5), 5);
    EXPECT_EQ(names(list), (std::vector<std::string>{"0", "1", "3", "4", "5", "2", "6"}));
    EXPECT_EQ(list.moveLayer(5, 2), 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
    // Moving a row onto itself gives -1, the same result as a target equal to the count (7 here).
    EXPECT_EQ(list.moveLayer(3, 3), -1);
    EXPECT_EQ(list.moveLayer(0, 7), -1);
}

TEST_F(ListLevel, DefaultNamesCountUpIndependently) {
    EXPECT_EQ(list.nextLayerName(), "レイヤ 1");
    EXPECT_EQ(list.nextFolderName(), "フォルダ 1");
    EXPECT_EQ(list.nextLayerName(), "レイヤ 2");
    buildStack(list, flat({"A"}));
    list.removeAt(0);
    EXPECT_EQ(list.nextLayerName(), "レイヤ 3") << "deleting gives no names back";
}

// A layer that reports its destruction into a shared log.
class LoggedLayer : public Layer {
public:
    LoggedLayer(LayerList *owner, std::string tag, std::vector<std::string> *log)
        : Layer(0, owner), tag_(std::move(tag)), log_(log) {}
    // The log is written during destruction, so it has to outlive the layer.
    ~LoggedLayer() override { log_->push_back(tag_); }

private:
    std::string tag_;
    std::vector<std::string> *log_;
};

TEST_F(ListLevel, DestroyedFromTheTopDown) {
    std::vector<std::string> log;
    {
        LayerList l(&limits);
        for (const char *tag : {"bottom", "middle", "top"}) {
            l.addTail(std::make_unique<LoggedLayer>(&l, tag, &log));
        }
    }
    EXPECT_EQ(log, (std::vector<std::string>{"top", "middle", "bottom"}));
}

TEST_F(ListLevel, UndoTransportSwapsLayersWithoutCopying) {
    buildStack(list, flat({"A", "B", "C", "D"}));
    LayerBase *b = list.at(1);

    // Layers remember their own rows: swapping twice restores the stack.
    LayerPtrList stored;
    auto b2 = layer("B'");
    b2->setIndex(1);
    auto d2 = layer("D'");
    d2->setIndex(3);
    auto stray = layer("stray");
    stray->setIndex(9); // not a row: left alone
    stored.append(std::move(b2));
    stored.append(std::move(stray));
    stored.append(std::move(d2));
    // Only rows 1 and 3 change although the result is 3, so it can't be read as the number of
    // exchanges.
    EXPECT_EQ(list.swapStoredLayers(stored), 3);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B'", "C", "D'"}));
    EXPECT_EQ(stored.at(0), b) << "the same object, not a copy";
    EXPECT_EQ(stored.at(1)->name(), "stray");
    // The layers now in the store still carry rows 1 and 3, which is how B and D find their way
    // back.
    list.swapStoredLayers(stored);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B", "C", "D"}));

    // A run longer than the rows above the index exchanges only the rows that exist.
    LayerPtrList run;
    for (const char *n : {"x", "y", "z"}) {
        run.append(layer(n));
    }
    // Only rows 2 and 3 exist from index 2 up, so x and y go in, C and D come out, and z stays in
    // the run.
    EXPECT_EQ(list.swapLayerRun(2, run), 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B", "x", "y"}));
    EXPECT_EQ(run.at(0)->name(), "C");
    EXPECT_EQ(run.at(2)->name(), "z");
}

TEST_F(ListLevel, ReplaceRunAndReplaceAt) {
    buildStack(list, flat({"A", "B", "C", "D"}));
    LayerPtrList old;
    // The merged layer takes B's row; C above it is taken out too.
    EXPECT_TRUE(list.replaceRun(1, layer("merged"), 1, old));
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "merged", "D"}));
    ASSERT_EQ(old.count(), 2);
    EXPECT_EQ(old.at(0)->name(), "B");
    EXPECT_EQ(old.at(1)->name(), "C");
    EXPECT_EQ(list.at(2)->index(), 2) << "renumbered";

    std::unique_ptr<LayerBase> former;
    EXPECT_TRUE(list.replaceAt(0, layer("new"), &former));
    EXPECT_EQ(former->name(), "A");
    // The stack has three rows, so row 3 is refused and the earlier result in former is kept.
    EXPECT_FALSE(list.replaceAt(3, layer("nowhere"), &former));
    EXPECT_EQ(former->name(), "A");
}

TEST(LayerPairs, GrowthAndOwnership) {
    PaperLimits limits;
    LayerList owner(&limits);
    LayerPairArray pairs;
    ASSERT_TRUE(pairs.setSize(100));
    // One element past the capacity of 100 adds 100 / 8 = 12 in whole numbers, which gives 112.
    ASSERT_TRUE(pairs.setSize(101));
    EXPECT_EQ(pairs.capacity(), 112) << "grows by an eighth";
    EXPECT_EQ(pairs[100].first, nullptr);
    EXPECT_FALSE(pairs.setSize(-1));

    std::vector<std::string> log;
    // The two leading numbers tell whether the array owns each pointer: with 1 it deletes the
    // layer, with 0 it leaves it alone.
    pairs[0] = {1, 1, new LoggedLayer(&owner, "first", &log),
                new LoggedLayer(&owner, "second", &log)};
    LoggedLayer borrowed(&owner, "borrowed", &log);
    pairs[1] = {0, 0, &borrowed, nullptr};
    // The array is declared before the log and so destroyed after it; its owned layers must go
    // here, while the log still exists. The borrowed layer lives on the stack and must not be
    // deleted.
    ASSERT_TRUE(pairs.setSize(0));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(pairs.capacity(), 0);
}

TEST(LayerPtrLists, InsertAtBounds) {
    PaperLimits limits;
    LayerList owner(&limits);
    LayerPtrList l;
    // An index may equal the count but not pass it, so an empty list accepts only 0.
    EXPECT_EQ(l.insertAt(1, std::make_unique<Layer>(0, &owner)), -1);
    EXPECT_EQ(l.insertAt(0, std::make_unique<Layer>(0, &owner)), 0);
    EXPECT_EQ(l.insertAt(1, std::make_unique<Layer>(0, &owner)), 1);
    EXPECT_EQ(l.insertAt(-1, std::make_unique<Layer>(0, &owner)), -1);
    EXPECT_EQ(l.count(), 2);
}

} // namespace
} // namespace morvane
