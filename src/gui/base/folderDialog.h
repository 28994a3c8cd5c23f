#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace morvane {

// The folder picker: Qt's own folder dialog with the given title, opened in path when it is
// not empty. True with path set to the chosen folder when the user confirms; otherwise false
// and path unchanged.
bool browseForFolder(QWidget *owner, std::string_view title, std::string &path);

} // namespace morvane
