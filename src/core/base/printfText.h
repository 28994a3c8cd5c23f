#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace morvane {

// The text snprintf makes of a format and its arguments (the message formats of the program
// are printf formats).
template <typename... Args> std::string printfText(const char *fmt, Args... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string s(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(s.data(), s.size() + 1, fmt, args...);
    return s;
}

} // namespace morvane
