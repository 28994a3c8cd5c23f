#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// Unicode names of PSD files ("luni" blocks, alpha channel names) are big-endian UTF-16;
// names in memory are UTF-8.

// Decodes units big-endian UTF-16 code units at data; an unpaired surrogate becomes U+FFFD.
// The text ends at the first zero unit.
std::string utf16beToUtf8(const std::uint8_t *data, std::size_t units);

// Encodes text as UTF-16 code units (host order), cut on a character boundary so that the
// units and a terminating zero fit in maxUnits. Invalid UTF-8 bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text, std::size_t maxUnits);

} // namespace morvane
