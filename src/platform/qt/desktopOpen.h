#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace morvane {

// Opens a file or folder, by its absolute path, with the desktop's viewer for it. False, after
// a warning owned by owner that names the path, when no viewer takes it.
bool openOnDesktop(QWidget *owner, std::string_view path);

// The help pages (help/index.html in the program's folder) in the desktop's viewer; the failure
// message names the file.
bool openHelpFile(QWidget *owner, const std::string &programFolder);

// The maker's support page in the desktop's browser; failures are silent.
bool openSupportPage();

// The address of the support page.
inline constexpr char kSupportPageUrl[] = "https://morvane.example.org/support/";

} // namespace morvane
