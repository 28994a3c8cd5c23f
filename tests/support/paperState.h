#pragma once

#include "core/paper/paper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// What a recorded scenario leaves on its paper, as bytes to compare: the size, the whole
// paper composited again (B, G, R, A rows) and every mask's values over the paper.
std::vector<std::uint8_t> paperState(Paper &paper);

// The paper state kept beside recording `name` in the test data's recordings folder; empty
// when it cannot be read.
std::vector<std::uint8_t> readRecordedState(const std::string &name);
// The path of a file in that folder.
std::string recordingPath(const std::string &file);

} // namespace morvane
