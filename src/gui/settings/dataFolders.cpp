/*
 * Names the default data folders, tests whether a folder can be used and copies default files
 * without overwriting. installDefaultFile builds on copyIfMissing and then adjusts the caller's
 * settings, while findToneCopy copies by itself because the name changes. A false result leaves
 * the out parameters as they were.
 */
#include "gui/settings/dataFolders.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "platform/accessCheck.h"

#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace morvane {

namespace fs = std::filesystem;

bool documentsDataFolder(std::string &out) {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        return false;
    out = joinPath(docs.toStdString(), "Morvane");
    return true;
}

bool logProfileFolder(std::string &out) {
    std::string user;
    if (!documentsDataFolder(user))
        return false;
    out = joinPath(user, "profile");
    return true;
}

bool checkFolderAccess(std::string_view folder, bool showBox, AccessCheck *access) {
    if (classifyPath(folder) != kPathFolder)
        return false;
    std::uint32_t mask = 0;
    // A result below 1 counts as usable, so only rights that were read and found short refuse the
    // folder.
    if (!access || access->effectiveRights(folder, 1, mask) < 1)
        return true;
    if ((mask & kGenericReadRights) == kGenericReadRights &&
        (mask & kGenericWriteRights) == kGenericWriteRights)
        return true;
    const std::string text =
        "フォルダに十分なアクセス権がないため使用できません！\n    path=" + std::string(folder) +
        "\n";
    if (showBox)
        threadSink().warning(text);
    else
        logError(text);
    return false;
}

bool copyIfMissing(std::string_view file, std::string_view folder) {
    if (classifyPath(file) != kPathFile)
        return false;
    const std::string target = joinPath(folder, getFileName(file));
    if (target == file)
        return false;
    // With copy_options::none an existing target is an error, reported in ec instead of thrown, so
    // the user's file is not replaced.
    std::error_code ec;
    if (!fs::copy_file(fs::path(file), fs::path(target), fs::copy_options::none, ec) || ec)
        return false;
    logInfo("CopyFile: from \"" + std::string(file) + "\"\n            to \"" + target + "\"\n");
    return true;
}

bool installDefaultFile(std::string_view file, std::string_view folder, std::string &pathSetting,
                        std::string &fileSetting) {
    if (classifyPath(file) != kPathFile)
        return false;
    const std::string target = joinPath(folder, getFileName(file));
    if (target == file)
        return false;
    // The result is ignored because false may just mean the file is already there; the next test
    // decides.
    copyIfMissing(file, folder);
    if (classifyPath(target) != kPathFile)
        return false;
    // A setting that names an existing file is kept; otherwise both settings change together.
    if (fileSetting.empty() || classifyPath(fileSetting) != kPathFile) {
        pathSetting = folder;
        fileSetting = target;
    }
    return true;
}

bool findToneCopy(std::string_view folder, std::string_view copyFolder, std::string &out) {
    if (const std::string own = joinPath(folder, kPenToneSetName); classifyPath(own) == kPathFile) {
        out = own;
        return true;
    }
    const std::string source = joinPath(folder, "default.tns");
    if (classifyPath(source) != kPathFile)
        return false;
    // For folder "a" and copyFolder "b" the copy is b/default2.tns; with copyFolder empty it is
    // a/default2.tns.
    const std::string target = joinPath(copyFolder.empty() ? folder : copyFolder, kPenToneSetName);
    std::error_code ec;
    if (!fs::copy_file(source, target, fs::copy_options::none, ec) || ec)
        return false;
    out = target;
    return true;
}

} // namespace morvane
