/*
 * Registers the program's file types with a Linux desktop for the current user. For each type it
 * writes a MIME package, adds the type to one shared desktop entry, then has the desktop's tools
 * rebuild their databases and settle the default program. ShellRegistry supplies the data folder,
 * the program's path and the function that runs the tools. The result tells whether the files were
 * written; a failing tool does not change it.
 */
#include "gui/platform/shellFileTypes.h"

#include "core/base/appServices.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace morvane {

namespace {

// Both the entry's file name and the id by which xdg-mime names the handler, so the comparison and
// the file must use the same text.
constexpr char kDesktopName[] = "morvane.desktop";

// A missing or unreadable file reads as empty text, so a first registration finds no listed types
// and an entry that differs.
std::string readAll(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes beside the old file and renames over it, so a failure leaves the old one.
bool writeWhole(const std::filesystem::path &path, const std::string &text) {
    std::error_code error;
    // The error-code overload keeps a failure here from throwing; the outcome is taken from
    // replaceFile alone.
    std::filesystem::create_directories(path.parent_path(), error);
    return replaceFile(path.string(), [&](File &file) {
        file.write(text);
        return true;
    });
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The extension must bring its own dot: ".xyz" gives the pattern "*.xyz", while "xyz" would match
// any name ending in those letters.
std::string mimePackage(const ShellFileType &type) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           shellMimeType(type.progId) + "\">\n    <comment>" + xmlEscape(type.description) +
           "</comment>\n    <glob pattern=\"*" + std::string(type.extension) +
           "\"/>\n  </mime-type>\n</mime-info>\n";
}

// The MIME types the desktop entry lists now.
std::vector<std::string> listedTypes(const std::string &entry) {
    std::vector<std::string> types;
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("MimeType=", 0) != 0)
            continue;
        // 9 is the length of "MimeType=". The list ends in a semicolon, so "a;b;" yields a and b.
        std::istringstream items(line.substr(9));
        for (std::string item; std::getline(items, item, ';');)
            if (!item.empty())
                types.push_back(item);
    }
    return types;
}

// The entry is built anew from the path and the types, so nothing else in an older file survives a
// rewrite.
std::string desktopEntry(const std::string &programPath, const std::vector<std::string> &types) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Morvane\n"
                       "Name[ja]=モルバン\n"
                       "Comment=Painting program\n"
                       "Comment[ja]=ペイントソフト\n"
                       "Exec=" +
                       desktopExecPath(programPath) +
                       " %f\n"
                       "Terminal=false\n"
                       "Categories=Graphics;2DGraphics;RasterGraphics;\n"
                       "MimeType=";
    for (const std::string &t : types)
        text += t + ";";
    return text + "\n";
}

} // namespace

// Dots become hyphens and case is kept: "Abc.Doc.1" gives "application/x-Abc-Doc-1". The package
// and the desktop entry must both use this name, or the desktop cannot join them.
std::string shellMimeType(std::string_view progId) {
    std::string id(progId);
    std::replace(id.begin(), id.end(), '.', '-');
    return "application/x-" + id;
}

// Escapes in two layers, first as a quoted command argument, then as a string of the entry file.
// The path /a$b becomes "/a\$b" with its quotes, and the second pass doubles the backslash to give
// "/a\\$b". Swapping the passes would leave the argument's own backslashes undoubled.
std::string desktopExecPath(std::string_view path) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg;
    if (path.find_first_of(kReserved) == std::string_view::npos) {
        arg = path;
    } else {
        arg = "\"";
        for (const char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                arg += '\\';
            arg += c;
        }
        arg += "\"";
    }
    // The value is a string of the entry format, where a backslash is escaped again, and a
    // lone '%' would be a field code.
    std::string out;
    for (const char c : arg) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

ShellRegistry ShellRegistry::forCurrentUser() {
    ShellRegistry r;
    r.dataHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    // Needs the QCoreApplication to exist already, as Qt works out the program's path from it.
    r.programPath = QCoreApplication::applicationFilePath().toStdString();
    // Returns the tool's exit code, or -1 when it is not found, does not start, crashes or takes
    // over ten seconds. Arguments go as a list without a shell, so spaces in them need no quoting.
    r.run = [](const std::string &program, const std::vector<std::string> &args, std::string *out) {
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
        if (found.isEmpty())
            return -1;
        QStringList list;
        for (const std::string &a : args)
            list << QString::fromStdString(a);
        QProcess process;
        process.start(found, list);
        if (!process.waitForFinished(10'000)) {
            process.kill();
            // Gives the killed process a moment to end before the QProcess object is destroyed.
            process.waitForFinished(1000);
            return -1;
        }
        // Trimming drops the line end the tool prints, without which the comparison with
        // kDesktopName would fail.
        if (out != nullptr)
            *out = process.readAllStandardOutput().trimmed().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    return r;
}

bool registerShellFileType(const ShellRegistry &registry, const ShellFileType &type) {
    // With an empty data folder the paths below would be relative and land in the current
    // directory.
    if (registry.dataHome.empty())
        return false;
    const std::filesystem::path home(registry.dataHome);
    const std::string mime = shellMimeType(type.progId);
    const std::filesystem::path package =
        home / "mime" / "packages" / ("morvane-" + std::string(type.progId) + ".xml");
    if (!writeWhole(package, mimePackage(type))) {
        writeLog("  failed to write " + std::string(type.extension) + " ProgID...\n");
        return false;
    }
    const std::filesystem::path entryPath = home / "applications" / kDesktopName;
    // The types already listed are carried over, so registering a second type keeps the first. The
    // search keeps a repeated call from listing a type twice.
    std::vector<std::string> types = listedTypes(readAll(entryPath));
    if (std::find(types.begin(), types.end(), mime) == types.end())
        types.push_back(mime);
    const std::string entry = desktopEntry(registry.programPath, types);
    // An unchanged entry is not written again; a moved program or a new type changes the text and
    // brings a rewrite.
    if (readAll(entryPath) != entry && !writeWhole(entryPath, entry)) {
        writeLog("  failed to write " + std::string(kDesktopName) + "...\n");
        return false;
    }
    // With no run function the files are still written and the desktop's tools are left out.
    if (registry.run) {
        registry.run("update-mime-database", {(home / "mime").string()}, nullptr);
        registry.run("update-desktop-database", {(home / "applications").string()}, nullptr);
        // Another program that already opens the type keeps it; a type only our entry lists
        // is made ours explicitly.
        std::string current;
        // A failed query leaves the default alone, since nothing is then known about the present
        // handler.
        if (registry.run("xdg-mime", {"query", "default", mime}, &current) == 0 &&
            (current.empty() || current == kDesktopName))
            registry.run("xdg-mime", {"default", kDesktopName, mime}, nullptr);
        std::string now;
        // Asked again because the step above may have changed the handler, and the log should show
        // the final one.
        registry.run("xdg-mime", {"query", "default", mime}, &now);
        writeLog("  " + std::string(type.extension) + " ProgID=" + now + "\n");
    }
    return true;
}

bool registerShellFileTypes(const ShellRegistry &registry) {
    // The second type is tried only if the first succeeds, and a failure does not undo files
    // already written.
    return registerShellFileType(registry, kPaperFileType) &&
           registerShellFileType(registry, kScriptFileType);
}

} // namespace morvane
