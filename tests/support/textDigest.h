#pragma once

// A 64-bit digest of a long listing, for tests that hold a listing as it was made before (FNV-1a).
#include <cstdint>
#include <string_view>

namespace morvane {

inline std::uint64_t textDigest(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

} // namespace morvane
