#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace morvane {

// Opens a file or folder, by its absolute path, with the desktop's viewer for it. False, after
// a warning owned by owner that names the path, when no viewer takes it.
bool openOnDesktop(QWidget *owner, std::string_view path);

// The help pages (help/index.html in the program's folder) in the desktop's viewer. The
// failure message names the file: at once when the file is missing, later when the desktop's
// opener finds no viewer for it.
bool openHelpFile(QWidget *owner, const std::string &programFolder);

// The maker's support page in the desktop's browser; failures are silent.
bool openSupportPage();

// The address of the support page.
inline constexpr char kSupportPageUrl[] = "https://morvane.example.org/support/";

} // namespace morvane
