/*
 * Keeps an ini file as a list of text lines and answers each lookup by scanning them from the top,
 * with no index beside them. Reading and writing share the two parsers headerName() and keyName(),
 * so both agree on what counts as a header or a key. load() strips the line ends and save() puts
 * them back, and a change made by setValue() reaches the disk only through save().
 */
#include "gui/settings/iniFile_p.h"

#include "core/base/bmpWriter.h"
#include "platform/file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

namespace morvane {

namespace {

// The result is a view into the argument's own text, so that text must outlive it. The casts to
// unsigned char are needed because isspace() is undefined for negative values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The section a header line opens, or nothing for another line.
std::optional<std::string_view> headerName(std::string_view line) {
    // Blanks around the brackets and the name are dropped, and text after ']' is ignored: " [ view
    // ] x" opens "view".
    line = trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> keyName(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    // The first '=' ends the key, so "a=b=c" has the key "a" and value() returns "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, eq));
}

} // namespace

bool IniFile::load(const std::string &path) {
    lines_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so a '\r' before the newline arrives here; save() writes '\n'
        // alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(line);
    }
    return true;
}

bool IniFile::save(const std::string &path) const {
    std::string text;
    for (const std::string &line : lines_) {
        text += line;
        text += '\n';
    }
    return replaceFile(path, [&](File &file) {
        file.write(text);
        return true;
    });
}

// The first match from the top wins. A section that appears twice is searched in both places,
// because each header sets inSection anew.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const std::string &line : lines_) {
        if (const auto name = headerName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyName(line); k && sameName(*k, key))
            return std::string(trim(std::string_view(line).substr(line.find('=') + 1)));
    }
    return std::nullopt;
}

std::int32_t IniFile::intValue(std::string_view section, std::string_view key,
                               std::int32_t def) const {
    const auto v = value(section, key);
    if (!v)
        return def;
    std::string_view s = trim(*v);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        // The cap keeps the 64-bit product from overflowing however many digits follow:
        // "99999999999" stays at 2147483647, and with a minus sign gives -2147483647.
        n = std::min<std::int64_t>(n * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(negative ? -n : n);
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    std::size_t insertAt = lines_.size();
    bool found = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = headerName(lines_[i])) {
            // The next header ends the search, so a later repeat of the same section is not looked
            // at.
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection) {
                found = true;
                // An empty section takes its first key directly under the header.
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyName(lines_[i]); k && sameName(*k, key)) {
            lines_[i] = line;
            return;
        }
        // New keys go after the section's last non-blank line, before blank separators.
        if (!trim(lines_[i]).empty())
            insertAt = i + 1;
    }
    // With "[a]", "x=1", a blank and "[b]", a new key of a goes in at index 2, ahead of the blank.
    if (found) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
        return;
    }
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(line);
}

} // namespace morvane
