#pragma once

#include <optional>
#include <string>

namespace morvane {

// The settings section of a saved tool layout: "layout\<name>". A name is never escaped: a
// backslash in it names a deeper section.
std::string toolLayoutSection(const std::string &name);

// The name a user typed for a layout, trimmed of white space at both ends; nothing when it is
// empty or names the live layout's own sections ("window", "docking", in any letter case).
std::optional<std::string> checkedToolLayoutName(const std::string &typed);

} // namespace morvane
