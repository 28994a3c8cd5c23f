#pragma once

#include "core/base/bmp.h"

#include <cstdint>
#include <vector>

namespace morvane {

// A BMP whose info header, colour table and pixel rows lie in one owned block laid out as a
// packed device-independent bitmap (40-byte header, colorCount four-byte entries, rows), so
// that the clipboard layer can hand the block over unchanged or adopt one from another
// program. Addresses into the block stay valid until it is replaced.
class GBMP : public BMP {
public:
    GBMP();

    const char *className() const override { return "GBMP"; }
    std::uint8_t *getBits() override { return bits_; }
    std::uint32_t getBitsSize() const override { return bitsSize_; }
    bool hasBits() const override { return bits_ != nullptr; }
    std::uint8_t *fillBytes(std::uint8_t value) override;
    // A new block of header, table and size zeroed row bytes; the old block stays when the
    // allocation fails.
    bool allocBits(std::uint64_t size) override;
    void freeBits() override;
    bool assign(BMP &other) override;

    // Adopts a packed bitmap from another owner. The header (40, 52, 56, 108 or 124 bytes),
    // the colour count and the row bytes are checked against the block's size first; a block
    // that fails is refused and this bitmap stays as it was. Longer headers and top-down rows
    // are brought to the 40-byte, bottom-up layout.
    bool attachGlobal(std::vector<std::uint8_t> block);
    // Hands the block over (for the clipboard) and leaves this bitmap empty.
    std::vector<std::uint8_t> detachGlobal();
    const std::vector<std::uint8_t> &block() const { return block_; }

private:
    // Points header, table and rows into the block.
    void pointIntoBlock();

    std::vector<std::uint8_t> block_;
    std::uint32_t bitsSize_ = 0;
    std::uint8_t *bits_ = nullptr;
};

} // namespace morvane
