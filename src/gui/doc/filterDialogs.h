#pragma once

#include "core/base/box.h"

#include <array>
#include <cstdint>
#include <optional>

namespace morvane {

// The six values of one levels channel: channel, input low, gamma (100 is 1.0), input high,
// output low, output high.
using LevelValues = std::array<std::int32_t, 6>;

// What the Filter menu remembers of its dialogs for the whole run, shared by all documents.
struct FilterMemory {
    std::array<std::int32_t, 3> colour{0, 0, 0}; // hue, lightness, saturation (as sent)
    bool colourPreview = true;
    std::array<std::int32_t, 2> contrast{0, 0}; // brightness, contrast
    bool contrastPreview = true;
    std::array<std::int32_t, 3> gamma{100, 100, 100}; // R, G, B in percent
    bool gammaPreview = true;
    bool gammaLinked = true;
    std::int32_t levelsChannel = 0; // 0 RGB, 1 R, 2 G, 3 B
    std::array<LevelValues, 4> levels{
        LevelValues{0, 0, 100, 255, 0, 255}, LevelValues{1, 0, 100, 255, 0, 255},
        LevelValues{2, 0, 100, 255, 0, 255}, LevelValues{3, 0, 100, 255, 0, 255}};
    bool levelsPreview = true;
    std::int32_t sharpen = 30;
    std::int32_t blur = 5;
    std::int32_t median = 5;
    std::int32_t mosaic = 10;
    // Preview of the sharpen, blur, median and mosaic dialogs, in the order of Single.
    std::array<bool, 4> singlePreview{true, true, true, true};

    static FilterMemory &instance() {
        static FilterMemory memory;
        return memory;
    }
};

// The filter dialogs, each seeded with the remembered values, which it changes to what the
// user confirmed; false when the user cancelled or the dialog could not start. target is the
// area the dialog prepared the filter for (none: the whole layer).
class FilterDialogs {
public:
    enum class Single { Sharpen, Blur, Median, Mosaic };

    virtual ~FilterDialogs() = default;
    virtual bool colour(FilterMemory &memory, std::optional<Box> &target) = 0;
    virtual bool contrast(FilterMemory &memory, std::optional<Box> &target) = 0;
    // singleColour: the layer is a single-colour layer (the three values move together).
    virtual bool gamma(FilterMemory &memory, bool singleColour, std::optional<Box> &target) = 0;
    virtual bool levels(FilterMemory &memory, bool singleColour, std::optional<Box> &target) = 0;
    // One value with the margin the filter's working copy reaches beyond the layer, and the
    // dialog's preview switch.
    virtual bool single(Single kind, std::int32_t margin, std::int32_t &value, bool &preview,
                        std::optional<Box> &target) = 0;
};

} // namespace morvane
