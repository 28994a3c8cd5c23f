#pragma once

#include <string_view>

class QLineEdit;
class QWidget;

namespace morvane {

class AccessCheck;

// Marks a field the user must correct: focus, its whole text selected, the caret in view and
// the warning beep. A null field is skipped.
void markField(QLineEdit *field);

// The check of a path the options pages apply: an empty path passes; a path that does not
// exist, whose rights cannot be read or that cannot be read is refused with a warning and its
// field marked. A path without write rights is refused when write access is required, and
// otherwise passes only when the user confirms. access null: the rights of this system.
bool checkPathAccess(QWidget *page, QLineEdit *field, std::string_view path, bool writeRequired,
                     AccessCheck *access = nullptr);

} // namespace morvane
