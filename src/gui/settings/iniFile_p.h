#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// A Windows-style ini file ("[section]" headers and "key=value" lines) held as its lines, so
// that writing values back keeps every other line (comments, unknown keys, blank lines) as it
// was. Section and key names match without regard to ASCII case.
class IniFile {
public:
    // Reads the file; false (and no lines) when it cannot be read.
    bool load(const std::string &path);
    // Writes the lines beside the file and renames over it; false leaves the old file.
    bool save(const std::string &path) const;

    // The value after '=' with surrounding blanks removed, or nothing when missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The value's leading whole number (blanks, an optional sign, digits), as the system's
    // reader takes it; def when the key is missing, 0 when the value holds no number.
    std::int32_t intValue(std::string_view section, std::string_view key, std::int32_t def) const;
    // Replaces the key's value in place, or adds the key at the end of its section, or adds
    // the section at the end of the file.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<std::string> &lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

} // namespace morvane
