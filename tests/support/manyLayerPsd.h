#pragma once

// An 8-bit RGB PSD of width x height holding `layers` layer records of side x side pixels
// each, as a comic drawn on many small layers is saved: each layer's four channels (alpha,
// red, green, blue) stored raw, the composite a white PackBits image. Layer k lies at
// manyLayerPsdSpot(k) and its channel bytes are manyLayerPsdValue(k, channel). Shared by the
// tests and the benchmark of opening such files.

#include <cstdint>
#include <string>

namespace morvane::test {

struct ManyLayerSpot {
    std::int32_t x = 0, y = 0;
};

// Spread over the paper so that the layers meet many blocks.
inline ManyLayerSpot manyLayerPsdSpot(std::int32_t k, std::uint32_t width, std::uint32_t height,
                                      std::int32_t side) {
    const auto w = static_cast<std::int64_t>(width) - side + 1;
    const auto h = static_cast<std::int64_t>(height) - side + 1;
    return {static_cast<std::int32_t>((std::int64_t{k} * 7919) % w),
            static_cast<std::int32_t>((std::int64_t{k} * 104729 / 3) % h)};
}

// The byte of channel id (-1 alpha, 0 red, 1 green, 2 blue) of layer k.
inline std::uint8_t manyLayerPsdValue(std::int32_t k, std::int32_t id) {
    return id == -1 ? static_cast<std::uint8_t>(128 + k % 127)
                    : static_cast<std::uint8_t>((k * 31 + id * 85) % 256);
}

inline std::string manyLayerPsd(std::uint32_t width, std::uint32_t height, std::int32_t layers,
                                std::int32_t side = 1) {
    std::string out;
    const auto be16 = [&out](std::uint32_t v) {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    };
    const auto be32 = [&](std::uint32_t v) {
        be16(v >> 16);
        be16(v & 0xFFFF);
    };
    out += "8BPS";
    be16(1);
    out.append(6, '\0');
    be16(3); // channels
    be32(height);
    be32(width);
    be16(8);
    be16(3); // RGB
    be32(0); // colour mode data
    be32(0); // image resources
    const std::size_t sectionAt = out.size();
    be32(0); // layer and mask section length, patched below
    be32(0); // layer information length, patched below
    const std::size_t infoAt = out.size();
    be16(static_cast<std::uint32_t>(layers));
    const auto pixels = static_cast<std::uint32_t>(side * side);
    constexpr std::int16_t kIds[4] = {-1, 0, 1, 2};
    for (std::int32_t k = 0; k < layers; ++k) {
        const ManyLayerSpot at = manyLayerPsdSpot(k, width, height, side);
        be32(static_cast<std::uint32_t>(at.y));
        be32(static_cast<std::uint32_t>(at.x));
        be32(static_cast<std::uint32_t>(at.y + side));
        be32(static_cast<std::uint32_t>(at.x + side));
        be16(4);
        for (const std::int16_t id : kIds) {
            be16(static_cast<std::uint16_t>(id));
            be32(2 + pixels);
        }
        out += "8BIMnorm";
        out += '\xFF'; // opacity
        out.append(3, '\0');
        be32(12); // extra data: no mask, no blending ranges, an empty name padded to 4
        be32(0);
        be32(0);
        out.append(4, '\0');
    }
    for (std::int32_t k = 0; k < layers; ++k)
        for (const std::int16_t id : kIds) {
            be16(0); // raw
            out.append(pixels, static_cast<char>(manyLayerPsdValue(k, id)));
        }
    if ((out.size() - infoAt) % 2 != 0)
        out += '\0';
    const auto info = static_cast<std::uint32_t>(out.size() - infoAt);
    for (std::size_t i = 0; i < 4; ++i) {
        out[sectionAt + i] = static_cast<char>((info + 4) >> (24 - 8 * i));
        out[sectionAt + 4 + i] = static_cast<char>(info >> (24 - 8 * i));
    }
    // The composite: every row of every channel white, in runs of at most 128.
    be16(1);
    std::string row;
    for (std::uint32_t left = width; left > 0;) {
        const std::uint32_t run = left < 128 ? left : 128;
        row += static_cast<char>(run == 1 ? 0 : 257 - run);
        row += '\xFF';
        left -= run;
    }
    for (std::uint32_t r = 0; r < height * 3; ++r)
        be16(static_cast<std::uint32_t>(row.size()));
    for (std::uint32_t r = 0; r < height * 3; ++r)
        out += row;
    return out;
}

} // namespace morvane::test
