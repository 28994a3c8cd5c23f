/*
 * Turns a text of 1-based index pairs into 0-based pairs and back; parse drops pairs outside
 * 0..lastIndex, so lastIndex must be set before the call.
 */
#include "gui/settings/btnPermutation.h"

#include <cstdio>

namespace morvane {

std::int32_t BtnPermutation::parse(std::string_view text) {
    pairs.clear();
    const std::string s(text);
    std::size_t pos = 0;
    while (pos < s.size()) {
        int a = 0, b = 0;
        const int n = std::sscanf(s.c_str() + pos, " ( %d , %d )", &a, &b);
        if (n == EOF)
            break;
        if (n == 2) {
            --a;
            --b;
            if (a >= 0 && a <= lastIndex && b >= 0 && b <= lastIndex)
                pairs.emplace_back(a, b);
        }
        // Resumes after the next ')', so a malformed or out-of-range pair is skipped alone: with
        // lastIndex 5, "(1,2)(9,1)(3,4)" gives (0,1) and (2,3).
        const std::size_t close = s.find(')', pos);
        pos = close == std::string::npos ? s.size() : close + 1;
    }
    return static_cast<std::int32_t>(pairs.size());
}

std::int32_t BtnPermutation::format(std::string &out) const {
    out.clear();
    char buf[32];
    for (const auto &[a, b] : pairs) {
        std::snprintf(buf, sizeof buf, "(%d,%d)", a + 1, b + 1);
        out += buf;
    }
    return static_cast<std::int32_t>(pairs.size());
}

} // namespace morvane
