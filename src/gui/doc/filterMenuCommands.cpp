/*
 * Runs the Filter menu in two ways. A dialog filter seeds its dialog from the memory all documents
 * share, stores what the user confirmed, and sends a command unless the values are neutral. A
 * one-shot filter finds its code in a small table and is sent at once. Both act on the active
 * layer; the area comes from the dialog in the first case and from the selection's bounds in the
 * second.
 */
#include "gui/doc/filterMenuCommands_p.h"

#include "core/cmd/filterBodies.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/doc/docSender.h"
#include "gui/doc/filterDialogs.h"

#include <algorithm>
#include <vector>

namespace morvane {

namespace {

// The filter code of each one-shot command.
struct SimpleEntry {
    int id;
    std::uint8_t code;
};
// Read in both directions: onSimpleFilter goes from id to code, and runSimpleFilter accepts a code
// only if it stands here. A new one-shot filter needs a row here as well as its id in the command
// table.
constexpr SimpleEntry kSimple[] = {
    {FilterMenuCommands::kGreyscale, kFilterGreyscaleCode},
    {FilterMenuCommands::kNegative, kFilterNegativeCode},
    {FilterMenuCommands::kEdges, kFilterEdge},
    {FilterMenuCommands::kSharpen, kFilterSharpenCode},
    {FilterMenuCommands::kSharpenMore, kFilterStrongSharpen},
    {FilterMenuCommands::kBlur, kFilterBlur1},
    {FilterMenuCommands::kBlurMore, kFilterBlur2},
    {FilterMenuCommands::kFlipVertical, kFilterMirrorVertical},
    {FilterMenuCommands::kFlipHorizontal, kFilterMirrorHorizontal},
};

// The values are packed in the order given, so their order at each call is part of the command.
std::vector<std::uint8_t> record(std::initializer_list<std::int32_t> values) {
    return FilterValuesExtra{values}.encode();
}

// Input and output both spanning 0 to 255 at gamma 100 change nothing. The channel in v[0] is left
// out, since this holds for whichever channel is chosen.
bool identity(const LevelValues &v) {
    return v[1] == 0 && v[2] == 100 && v[3] == 255 && v[4] == 0 && v[5] == 255;
}

} // namespace

const CommandTable<FilterMenuCommands> &FilterMenuCommands::table() {
    using F = FilterMenuCommands;
    // Some rows span a range of ids, such as kContrast to kGamma. An id inside a range does
    // nothing unless its handler knows it too.
    static const CommandTable<F> t = {
        {kColour, kColour, &F::onDialogFilter, &F::rule},
        {kContrast, kGamma, &F::onDialogFilter, &F::rule},
        {kLevels, kLevels, &F::onDialogFilter, &F::rule},
        {kMosaic, kMosaic, &F::onDialogFilter, &F::rule},
        {kSharpenBy, kSharpenBy, &F::onDialogFilter, &F::rule},
        {kBlurBy, kMedian, &F::onDialogFilter, &F::rule},
        {kGreyscale, kNegative, &F::onSimpleFilter, &F::rule},
        {kEdges, kSharpenMore, &F::onSimpleFilter, &F::rule},
        {kBlur, kBlurMore, &F::onSimpleFilter, &F::rule},
        {kFlipVertical, kFlipVertical, &F::onSimpleFilter, &F::rule},
        {kFlipHorizontal, kFlipHorizontal, &F::onSimpleFilter, &F::rule},
    };
    return t;
}

bool FilterMenuCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool FilterMenuCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

void FilterMenuCommands::rule(int id, CommandState &state) {
    // These two refuse a single-colour layer. Gamma and levels stay open to it and tell their
    // dialogs of the layer's kind instead.
    const bool colourChanging = id == kColour || id == kGreyscale;
    state.enabled = doc_.checkEditable(EditFlag::kDraws |
                                       (colourChanging ? EditFlag::kNoSingleColour : 0)) == 0;
}

void FilterMenuCommands::onDialogFilter(int id) {
    PaperIF &m = doc_.manager();
    // Layer and mask are read before a dialog opens, so the command goes to the ones that were
    // current when the menu entry ran.
    const std::int32_t layer = m.activeLayer();
    const std::int32_t mask = m.currentMask();
    FilterMemory &memory = FilterMemory::instance();
    LayerInfo info;
    resetLayerInfo(info, 0);
    const bool known = m.layerInfo(layer, info);
    const bool singleColour = known && info.type == kLayerTypeSingleColor;
    std::optional<Box> target;
    switch (id) {
    case kColour: {
        // The dialog edits a copy and just this dialog's fields are taken back, so a cancel leaves
        // the memory as it was. The other dialog cases with a copy work the same way.
        FilterMemory edited = memory;
        if (!dialogs_.colour(edited, target))
            return;
        memory.colour = edited.colour;
        memory.colourPreview = edited.colourPreview;
        const auto &c = memory.colour;
        // Confirmed zeros are remembered but not sent, so resetting the values and pressing OK
        // adds no command.
        if (c[0] != 0 || c[1] != 0 || c[2] != 0)
            senders_.cmdFilterWithParams(kFilterHls, layer, mask, target,
                                         record({c[0], c[1], c[2]}));
        return;
    }
    case kContrast: {
        FilterMemory edited = memory;
        if (!dialogs_.contrast(edited, target))
            return;
        memory.contrast = edited.contrast;
        memory.contrastPreview = edited.contrastPreview;
        const auto &c = memory.contrast;
        if (c[0] != 0 || c[1] != 0)
            senders_.cmdFilterWithParams(kFilterBrightContrast, layer, mask, target,
                                         record({c[0], c[1]}));
        return;
    }
    case kGamma: {
        FilterMemory edited = memory;
        // Forced in the copy alone, so the user's own choice for other layers survives.
        if (singleColour)
            edited.gammaLinked = true;
        if (!dialogs_.gamma(edited, singleColour, target))
            return;
        memory.gamma = edited.gamma;
        memory.gammaPreview = edited.gammaPreview;
        // A single-colour layer always links the three values; that is not a choice to keep.
        if (!singleColour)
            memory.gammaLinked = edited.gammaLinked;
        const auto &g = memory.gamma;
        // The values are percentages, so 100 for all three is the neutral setting.
        if (g[0] != 100 || g[1] != 100 || g[2] != 100)
            senders_.cmdFilterWithParams(kFilterGammaCode, layer, mask, target,
                                         record({g[0], g[1], g[2]}));
        return;
    }
    case kLevels: {
        FilterMemory edited = memory;
        if (singleColour)
            edited.levelsChannel = 0;
        if (!dialogs_.levels(edited, singleColour, target))
            return;
        // All four channels' values are remembered, but only the chosen channel's are sent below;
        // edits made to the others wait for the next time the dialog opens.
        memory.levels = edited.levels;
        memory.levelsChannel = edited.levelsChannel;
        memory.levelsPreview = edited.levelsPreview;
        const std::int32_t channel = memory.levelsChannel;
        // A channel outside 1 to 3 falls back to entry 0, which keeps the index within the array.
        const LevelValues &v = memory.levels[channel >= 1 && channel <= 3 ? channel : 0];
        if (!identity(v))
            senders_.cmdFilterWithParams(kFilterLevelsCode, layer, mask, target,
                                         record({v[0], v[1], v[2], v[3], v[4], v[5]}));
        return;
    }
    case kMosaic: {
        // The command carries the layer's writable channels, so without the layer's info the
        // dialog is not even opened.
        if (!known)
            return;
        std::int32_t value = memory.mosaic;
        bool preview = memory.singlePreview[3];
        if (!dialogs_.single(FilterDialogs::Single::Mosaic, 0, value, preview, target))
            return;
        memory.mosaic = value;
        memory.singlePreview[3] = preview;
        // One value serves for both numbers after the channels: 10 sends the channels, 10, 10, 0,
        // 0. A value of 1 or less is remembered but not sent.
        if (value > 1)
            senders_.cmdFilterWithParams(kFilterMosaicCode, layer, mask, target,
                                         record({info.writableChannels(), value, value, 0, 0}));
        return;
    }
    default:
        break;
    }
    // The member pointer names the field of the memory a dialog edits, so one loop can serve the
    // three dialogs that differ in constants alone.
    struct Single {
        int id;
        FilterDialogs::Single kind;
        std::int32_t margin;
        std::int32_t FilterMemory::*value;
        std::uint8_t code;
    };
    static constexpr Single kSingles[] = {
        {kSharpenBy, FilterDialogs::Single::Sharpen, 2, &FilterMemory::sharpen,
         kFilterSharpenStrength},
        {kBlurBy, FilterDialogs::Single::Blur, 100, &FilterMemory::blur, kFilterBlurRadius},
        {kMedian, FilterDialogs::Single::Median, 50, &FilterMemory::median, kFilterMedianCode},
    };
    for (const Single &s : kSingles) {
        if (s.id != id)
            continue;
        std::int32_t value = memory.*s.value;
        // The slot is the numeric value of the kind, so the order of the enum and of singlePreview
        // must agree; mosaic uses slot 3 directly. Being a reference, it is written only after the
        // user confirms.
        bool &remembered = memory.singlePreview[static_cast<std::size_t>(s.kind)];
        bool preview = remembered;
        if (!dialogs_.single(s.kind, s.margin, value, preview, target))
            return;
        memory.*s.value = value;
        remembered = preview;
        // Zero is kept in the memory for the next opening, but no command is sent for it.
        if (value != 0)
            senders_.cmdFilterValue(s.code, layer, mask, target, value);
        return;
    }
}

// Returns the sender's answer, or false for a code missing from kSimple, so a filter that needs
// values cannot go out without them.
bool FilterMenuCommands::runSimpleFilter(std::uint8_t code) {
    // Only the filters without parameters run at once.
    if (std::none_of(std::begin(kSimple), std::end(kSimple),
                     [code](const SimpleEntry &e) { return e.code == code; }))
        return false;
    PaperIF &m = doc_.manager();
    const std::int32_t layer = m.activeLayer();
    std::int32_t mask = m.currentMask();
    // The bounds of what the selection holds, not of its planes, limit the filter.
    Box bounds;
    // The bounds are filled in by the pixel test and used only when it succeeds. A selection that
    // is switched off or holds no pixels does not limit the filter, which then goes out with kNone
    // and no area.
    if (doc_.selectionEnabled() && m.maskHasPixels(mask, &bounds))
        return senders_.cmdFilterSimple(code, layer, mask, bounds);
    return senders_.cmdFilterSimple(code, layer, SelectionSenders::kNone, std::nullopt);
}

void FilterMenuCommands::onSimpleFilter(int id) {
    for (const SimpleEntry &e : kSimple)
        if (e.id == id)
            runSimpleFilter(e.code);
}

} // namespace morvane
