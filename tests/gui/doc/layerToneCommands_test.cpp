/*
 * Sets a tone on a layer through the menu commands, undoes it, and takes it back into a tone set,
 * checking the bytes sent on the way. The fixture is itself the sender handed to the menu, so
 * commands collect in `sent`, notices in `log`, and the paper held by mgr really changes, which
 * lets snapshots be compared after an undo. ToneSet plays the tone set: tests put the tone to
 * apply in `current` and read `selected` to see what registering chose.
 */
#include "gui/doc/layerToneCommands.h"

#include "core/base/channel.h"
#include "core/materials/materialItem.h"
#include "senderFixture.h"

#include <memory>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class ToneSet : public PaperToneSet {
public:
    const PatternParams *currentItem() override { return current; }
    bool shown() override { return isShown; }
    // Matches by content through equals, so a stored copy is found from the tone it was made of;
    // the lowest index wins when two entries are equal.
    std::int32_t findItem(const PatternParams &item) override {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->equals(item))
                return static_cast<std::int32_t>(i);
        return -1;
    }
    std::int32_t appendCopy(const PatternParams &item) override {
        auto copy = std::make_unique<ToneItem>();
        if (!copy->copyFrom(item))
            return -1;
        items.push_back(std::move(copy));
        // The size is read after the push, so the first copy gets index 0, seen later as "new 0".
        return static_cast<std::int32_t>(items.size()) - 1;
    }
    std::int32_t currentIndex() override { return index; }
    // The two prefixes tell a freshly appended entry from one that was already there; an empty
    // string means neither call was made.
    void selectNewItem(std::int32_t at) override { selected = "new " + std::to_string(at); }
    void selectItem(std::int32_t at) override { selected = "item " + std::to_string(at); }

    const PatternParams *current = nullptr;
    bool isShown = true;
    std::vector<std::unique_ptr<PatternParams>> items;
    std::int32_t index = 0;
    std::string selected;
};

class LayerToneTest : public SenderFixture {
protected:
    static std::unique_ptr<ToneItem> screen(std::int32_t shape, const std::string &name) {
        auto item = std::make_unique<ToneItem>();
        ToneParams p;
        p.shape = shape;
        p.dpi = 600;
        p.lines = 60;
        p.density = 10;
        p.angle = 45;
        EXPECT_TRUE(item->setTone(p, nullptr, true));
        item->setName(name);
        return item;
    }
    bool enabled(int id, bool *checked = nullptr) {
        CommandState state;
        EXPECT_TRUE(menu.commandState(id, state));
        if (checked)
            *checked = state.checked;
        return state.enabled;
    }

    ToneSet tones;
    LayerToneCommands menu{*this, tones};
};

TEST_F(LayerToneTest, BodyNameFieldsAndRefusals) {
    const auto plain = screen(0, "");
    const std::vector<std::uint8_t> empty = layerToneBody(1, *plain)->encode();
    // 32 bytes come before the name, and the count at offset 20 covers the name field, so the
    // sizes are 32 + 4 = 36 here and 32 + 12 = 44 for "dots5".
    ASSERT_EQ(empty.size(), 36u);
    EXPECT_EQ(getU16(empty.data()), 1);
    EXPECT_EQ(empty[2], PatternParams::kTone);
    EXPECT_EQ(getU16(empty.data() + 20), 4);
    const auto named = screen(0, "dots5");
    const std::vector<std::uint8_t> five = layerToneBody(1, *named)->encode();
    EXPECT_EQ(getU16(five.data() + 20), 12);
    ASSERT_EQ(five.size(), 44u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(five.data() + 32)), "dots5");
    EXPECT_FALSE(layerToneBody(1, *screen(0, std::string(600, 'x'))));
    ToneItem unready;
    EXPECT_FALSE(layerToneBody(1, unready));
}

TEST_F(LayerToneTest, ScreenAndTextureTonesAreSetAndUndone) {
    const auto tone = screen(3, "網");
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    EXPECT_FALSE(enabled(LayerToneCommands::kDeleteTone));
    tones.current = tone.get();
    ASSERT_TRUE(menu.runCommand(LayerToneCommands::kSetTone));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 64);
    EXPECT_EQ(sent[0].extra.size(), 28u);
    // The body repeats the length of the extra data at offset 28.
    EXPECT_EQ(getU32(sent[0].body.data() + 28), 28u);
    ASSERT_TRUE(sent[0].result);
    EXPECT_EQ(log.back(), "change attributes area");
    bool checked = false;
    EXPECT_TRUE(enabled(LayerToneCommands::kSetTone, &checked));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(enabled(LayerToneCommands::kFixTone));
    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);

    TextureItem texture;
    Channel image;
    ASSERT_TRUE(image.create(3, 2, true));
    ASSERT_TRUE(texture.assignImage(image, true));
    sent.clear();
    ASSERT_TRUE(menu.setLayerToneImage(1, texture));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].extra.size(), 48u) << "40-byte head, 6 bytes of rows, 2 of padding";
    EXPECT_TRUE(sent[0].result);

    sent.clear();
    const auto shapeless = screen(0, "");
    // Written directly after setTone has succeeded, so the item is complete except for a shape
    // that the sender must refuse.
    shapeless->tone.shape = 10;
    EXPECT_FALSE(menu.setLayerToneScreen(1, *shapeless));
    EXPECT_FALSE(menu.setLayerToneImage(1, *tone)) << "a screen tone takes the other path";
    EXPECT_TRUE(sent.empty());
}

TEST_F(LayerToneTest, RegisteringTakesTheToneBackIntoTheSet) {
    const auto tone = screen(2, "");
    tones.current = tone.get();
    ASSERT_TRUE(menu.runCommand(LayerToneCommands::kSetTone));
    tones.isShown = false;
    // runCommand still returns true while another set is shown: the result says the command was
    // handled, not that a tone was registered.
    ASSERT_TRUE(menu.runCommand(LayerToneCommands::kRegisterTone));
    EXPECT_TRUE(tones.items.empty()) << "another set is shown";
    tones.isShown = true;
    ASSERT_TRUE(menu.runCommand(LayerToneCommands::kRegisterTone));
    ASSERT_EQ(tones.items.size(), 1u);
    EXPECT_EQ(tones.selected, "new 0");
    tones.selected.clear();
    ASSERT_TRUE(menu.runCommand(LayerToneCommands::kRegisterTone));
    EXPECT_EQ(tones.items.size(), 1u);
    EXPECT_EQ(tones.selected, "") << "already the current entry";
    // Index 3 merely differs from 0, where the equal entry sits, so this time the found entry has
    // to be selected.
    tones.index = 3;
    ASSERT_TRUE(menu.runCommand(LayerToneCommands::kRegisterTone));
    EXPECT_EQ(tones.selected, "item 0");
    EXPECT_EQ(sent.size(), 1u) << "registering records nothing";
}

} // namespace
} // namespace morvane::test
