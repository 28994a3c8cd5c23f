#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The program's two document types as the desktop knows them.
struct ShellFileType {
    const char *progId;      // "tolvek.pict"
    const char *description; // "モルバン画像"
    const char *extension;   // ".mvp"
};
inline constexpr ShellFileType kPaperFileType{"tolvek.pict", "モルバン画像", ".mvp"};
inline constexpr ShellFileType kScriptFileType{"tolvek.script", "モルバンスクリプト", ".mvs"};

// The MIME type of a type: "application/x-" and the identifier with '.' as '-'.
std::string shellMimeType(std::string_view progId);

// Quotes a program path for the Exec key of a desktop entry: a path with a space or another
// reserved character is put in double quotes with '"', '`', '$' and '\' escaped, and the
// backslashes the entry's string syntax needs are doubled; '%' becomes "%%".
std::string desktopExecPath(std::string_view path);

// Where and how the types are registered for the current user: the XDG data folder, the
// program's path, and the runner of the desktop's database tools (program, arguments; the
// exit code, -1 when it cannot be started).
struct ShellRegistry {
    std::string dataHome;
    std::string programPath;
    std::function<int(const std::string &, const std::vector<std::string> &, std::string *out)> run;

    // The user's data folder and this program, with the tools run as processes.
    static ShellRegistry forCurrentUser();
};

// Registers one type for the current user: its MIME package under mime/packages, the
// program's desktop entry (which lists every type registered so far) under applications, the
// MIME and desktop databases refreshed when their tools exist, and the program made the
// type's default application only when the type has none. Nothing is ever removed. False
// when a file cannot be written.
bool registerShellFileType(const ShellRegistry &registry, const ShellFileType &type);

// Both types, the paper type first; the script type is not tried after a failure.
bool registerShellFileTypes(const ShellRegistry &registry);

} // namespace morvane
