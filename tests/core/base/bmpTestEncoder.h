#pragma once

// A small, independent .bmp encoder for the tests: it lays out files the way other programs
// write them (any header size, bit fields, top-down rows, gaps), from a grid of colours.

#include <cstdint>
#include <vector>

namespace morvane::testbmp {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color &, const Color &) = default;
};

struct Layout {
    std::uint32_t headerSize = 40; // 12 writes an OS/2 core header
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: rows stored top row first
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::vector<Color> palette{};       // written after the header (3 bytes each for core)
    std::vector<std::uint32_t> masks{}; // R, G, B: after a 40-byte header, inside longer ones
    std::uint32_t gap = 0;              // bytes between table and pixels
    std::int64_t offBitsDelta = 0;      // added to the correct pixel offset
    std::uint32_t truncate = 0;         // bytes cut off the end
    // Top row first: palette indices for 1..8 bits, else the colours themselves.
    std::vector<std::vector<std::uint32_t>> indices{};
    std::vector<std::vector<Color>> colors{};
};

inline void put16(std::vector<std::uint8_t> &v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
inline void put32(std::vector<std::uint8_t> &v, std::uint32_t x) {
    put16(v, x);
    put16(v, x >> 16);
}

// Encodes one colour with a channel mask (its width taken from the mask's top bits).
inline std::uint32_t pack(std::uint8_t value, std::uint32_t mask) {
    int shift = 0, width = 0;
    while (mask && !(mask >> shift & 1))
        ++shift;
    while (shift + width < 32 && (mask >> (shift + width) & 1))
        ++width;
    return width ? (std::uint32_t(value) >> (8 - width)) << shift : 0;
}

inline std::vector<std::uint8_t> row(const Layout &s, int y) {
    std::vector<std::uint8_t> out;
    const int w = s.width;
    if (s.bits <= 8) {
        const auto &idx = s.indices[static_cast<std::size_t>(y)];
        std::uint32_t acc = 0;
        int used = 0;
        for (int x = 0; x < w; ++x) {
            acc = acc << s.bits | idx[static_cast<std::size_t>(x)];
            used += s.bits;
            if (used == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                used = 0;
            }
        }
        if (used)
            out.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
    } else {
        const std::vector<std::uint32_t> m =
            !s.masks.empty() ? s.masks
            : s.bits == 16   ? std::vector<std::uint32_t>{0x7C00, 0x3E0, 0x1F}
                             : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
        for (const Color &c : s.colors[static_cast<std::size_t>(y)]) {
            if (s.bits == 24) {
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            } else {
                std::uint32_t p = pack(c.r, m[0]) | pack(c.g, m[1]) | pack(c.b, m[2]);
                if (s.bits == 32 && s.compression == 0)
                    p |= std::uint32_t(c.a) << 24;
                if (s.bits == 16)
                    put16(out, p);
                else
                    put32(out, p);
            }
        }
    }
    while (out.size() % 4)
        out.push_back(0);
    return out;
}

// The packed bitmap: info header, table, rows (no file header).
inline std::vector<std::uint8_t> packed(const Layout &s, std::size_t &rowsAt) {
    std::vector<std::uint8_t> v;
    const int h = s.height < 0 ? -s.height : s.height;
    if (s.headerSize == 12) {
        put32(v, 12);
        put16(v, static_cast<std::uint32_t>(s.width));
        put16(v, static_cast<std::uint32_t>(h));
        put16(v, 1);
        put16(v, s.bits);
    } else {
        put32(v, s.headerSize);
        put32(v, static_cast<std::uint32_t>(s.width));
        put32(v, static_cast<std::uint32_t>(s.height));
        put16(v, 1);
        put16(v, s.bits);
        put32(v, s.compression);
        put32(v, 0); // image size: 0 is allowed for uncompressed rows
        put32(v, 2835);
        put32(v, 2835);
        put32(v, s.clrUsed);
        put32(v, 0);
        if (s.headerSize >= 52)
            for (std::size_t i = 0; i < 3; ++i)
                put32(v, i < s.masks.size() ? s.masks[i] : 0);
        v.resize(s.headerSize, 0);
        if (s.headerSize == 40)
            for (std::uint32_t m : s.masks)
                put32(v, m);
    }
    for (const Color &c : s.palette) {
        v.push_back(c.b);
        v.push_back(c.g);
        v.push_back(c.r);
        if (s.headerSize != 12)
            v.push_back(c.a);
    }
    v.resize(v.size() + s.gap, 0xCD);
    rowsAt = v.size();
    for (int i = 0; i < h; ++i) {
        // Bottom-up files store the last row first.
        const int y = s.height < 0 ? i : h - 1 - i;
        const auto r = row(s, y);
        v.insert(v.end(), r.begin(), r.end());
    }
    return v;
}

inline std::vector<std::uint8_t> file(const Layout &s) {
    std::size_t rowsAt = 0;
    const std::vector<std::uint8_t> body = packed(s, rowsAt);
    std::vector<std::uint8_t> v;
    put16(v, 0x4D42);
    put32(v, static_cast<std::uint32_t>(14 + body.size()));
    put32(v, 0);
    put32(v, static_cast<std::uint32_t>(14 + static_cast<std::int64_t>(rowsAt) + s.offBitsDelta));
    v.insert(v.end(), body.begin(), body.end());
    v.resize(v.size() - s.truncate);
    return v;
}

} // namespace morvane::testbmp
