#pragma once

// A hostile progressive JPEG: a grey frame header claiming width x height, one DC scan and then
// `acScans` AC scans, none with entropy data. Each Huffman table holds the single code 0 for
// the value 0, so the decoder reads every missing block as "no change" and still visits every
// block of the image once per scan. A thousand scans take about ten bytes each.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace morvane::test {

inline std::string manyScanJpeg(std::uint16_t width, std::uint16_t height, int acScans) {
    std::string out;
    const auto bytes = [&out](std::initializer_list<int> values) {
        for (const int v : values)
            out.push_back(static_cast<char>(v));
    };
    const auto big16 = [&out](int v) {
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v & 0xFF));
    };
    bytes({0xFF, 0xD8});
    // One quantization table of ones.
    bytes({0xFF, 0xDB, 0x00, 0x43, 0x00});
    out.append(64, '\1');
    // Progressive frame: 8 bits, one component sampled 1 x 1 with table 0.
    bytes({0xFF, 0xC2, 0x00, 0x0B, 0x08});
    big16(height);
    big16(width);
    bytes({0x01, 0x01, 0x11, 0x00});
    // DC table 0 and AC table 0: one code of length 1, meaning 0 (no difference; end of block).
    for (const int tableClass : {0x00, 0x10}) {
        bytes({0xFF, 0xC4, 0x00, 0x14, tableClass, 0x01});
        out.append(15, '\0');
        bytes({0x00});
    }
    const auto scan = [&](int first, int last) {
        bytes({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, first, last, 0x00});
    };
    scan(0, 0);
    for (int i = 0; i < acScans; ++i)
        scan(1, 63);
    bytes({0xFF, 0xD9});
    return out;
}

} // namespace morvane::test
