#pragma once

#include "core/app/commandIds.h"
#include "core/cmd/layerBodies.h"
#include "gui/base/commandTarget.h"
#include "gui/doc/layerSenders.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

class DocSender;
class PatternParams;

// The paper-tone set of the main frame as the tone list window shows it.
class PaperToneSet {
public:
    virtual ~PaperToneSet() = default;
    // The current item, or none.
    virtual const PatternParams *currentItem() = 0;
    // The tone list window shows this set.
    virtual bool shown() = 0;
    // The position of an equal item, or -1.
    virtual std::int32_t findItem(const PatternParams &item) = 0;
    // A copy of the item appended; its position, or -1.
    virtual std::int32_t appendCopy(const PatternParams &item) = 0;
    virtual std::int32_t currentIndex() = 0;
    // The window selects a new item or an existing one.
    virtual void selectNewItem(std::int32_t position) = 0;
    virtual void selectItem(std::int32_t position) = 0;
};

// The body of the layer tone command for an item: the receiving layer, the item's record and
// its name (the extra data's length 0 until the caller stores it). None when the item has no
// image yet or its name field would reach 512 bytes.
std::optional<LayerTextureBody> layerToneBody(std::int32_t layer, const PatternParams &item);

// The Layer menu's layer tone commands: the current paper tone as the active layer's tone,
// deleting and fixing that tone, and taking it back into the paper-tone set.
class LayerToneCommands : public CommandTarget {
public:
    enum Id {
        kSetTone = cmd::kSetLayerTone,
        kDeleteTone = cmd::kDeleteLayerTone,
        kFixTone = cmd::kFixLayerTone,
        kRegisterTone = cmd::kRegisterLayerTone,
    };

    LayerToneCommands(DocSender &doc, PaperToneSet &tones)
        : doc_(doc), tones_(tones), senders_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // A texture item as the layer's tone; true when the command ran.
    bool setLayerToneImage(std::int32_t layer, const PatternParams &item);
    // A screen tone item as the layer's tone; true when the command ran.
    bool setLayerToneScreen(std::int32_t layer, const PatternParams &item);

private:
    static const CommandTable<LayerToneCommands> &table();
    void onCommand(int id);
    void rule(int id, CommandState &state);
    // The active layer's tone item, or none.
    const PatternParams *layerTone();
    bool sendTone(LayerTextureBody &tone, const std::vector<std::uint8_t> &extra);

    DocSender &doc_;
    PaperToneSet &tones_;
    LayerSenders senders_;
};

} // namespace morvane
