#pragma once

#include "core/cmd/paperIF.h"

#include <cstdint>

namespace morvane {

// What a copy of a layer asks of its attribute block: the layer, and with flag bit 0 a new
// name made by putting the layer's name in place of the first "%s" of the format.
struct ClipRenameRequest {
    static constexpr std::int32_t kRename = 1;
    std::int32_t layer = 0;
    std::int32_t flags = 0;
    const char *format = nullptr;
};

// The clipboard blocks, written by the paper file's own block writers so that a paste reads
// them back with the paper file's readers. Images are packed 32-bit DIBs (B, G, R, A, rows
// bottom-up); when a selection is given, the alpha (or the plane) under its image is
// multiplied by it, rounding down.
class ClipBlockWriter final : public ClipBlockBuilder {
public:
    // The paper's composite over the paper's rectangle; empty with code 0 while the composite
    // is not valid.
    std::vector<std::uint8_t> paperImage(const Paper &paper, std::intptr_t argument,
                                         std::int32_t &code) override;
    // The 72-byte "PAPR" header with the layer and mask fields filled.
    std::vector<std::uint8_t> paperAttributes(const Paper &paper, std::int32_t &code) override;
    // One "LYR " block (record, name, texture); descriptor is a ClipRenameRequest or none.
    std::vector<std::uint8_t> layerAttributes(const Paper &paper, std::int32_t layer,
                                              const void *descriptor, std::int32_t &code) override;
    // The layer's image over its own rectangle; 21 for a layer that is not of a colour kind.
    std::vector<std::uint8_t> layerImage(const Paper &paper, std::int32_t layer, std::int32_t mask,
                                         std::int32_t &code) override;
    // One "BIMG" block of extra plane channel (channel number 16 + channel): 3 without extra
    // planes, 21 for a missing plane, 64 for a selection without image.
    std::vector<std::uint8_t> layerChannel(const Paper &paper, std::int32_t layer,
                                           std::int32_t mask, std::int32_t channel,
                                           std::int32_t &code) override;

    static ClipBlockWriter &instance();
};

} // namespace morvane
