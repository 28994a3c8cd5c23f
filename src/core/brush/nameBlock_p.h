#pragma once

#include "platform/file.h"

#include <cstdint>
#include <string>

namespace morvane {

// The name block of the brush records: uint32 L = (length + 4) rounded down to a multiple of 4,
// then the CP932 bytes padded with zeros to L. Only non-empty names are written.
void writeNameBlock(File &file, const std::string &utf8);
// Reads a block that must fit into the record's remaining bytes, which it then takes off;
// false when the block is cut short or claims more than the record holds.
bool readNameBlock(File &file, std::uint64_t &remaining, std::string &utf8);

} // namespace morvane
