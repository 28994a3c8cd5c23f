// The data folders of AppProfile: settled at every start, created when missing and filled
// from the program folder's default files.
#include "gui/settings/appProfile.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "gui/settings/dataFolders.h"
#include "platform/folderTree.h"
#include "platform/qt/settingsStore.h"

#include <filesystem>
#include <system_error>

namespace morvane {

namespace {

bool exists(std::string_view path) {
    return classifyPath(path) != kPathUnknown;
}

bool makeFolder(const std::string &path) {
    return classifyPath(path) == kPathFolder || createFolderTree(path) == 1;
}

constexpr const char *kProfileFiles[] = {"default.scs", "paparSettings.pgs", "default.prl",
                                         "default.pzl"};

} // namespace

bool AppProfile::checkFolderAccess(std::string_view folder, bool showBox) const {
    return morvane::checkFolderAccess(folder, showBox, access_);
}

// Tries the stored prfPath first, then "profile" under the user folder, and ends at programFolder
// with false when that cannot be made. userPath is settled on each route as well, so one call sets
// both members.
bool AppProfile::resolveProfileFolder() {
    prfPath = store_ ? store_->readString(sectionName(kConfig), "prfPath", "") : std::string();
    if (checkFolderAccess(prfPath, true)) {
        resolveUserFolder(true);
        return true;
    }
    // The user folder has to be settled first, since the new profile path is built from it.
    resolveUserFolder(false);
    prfPath = joinPath(userPath, "profile");
    if (makeFolder(prfPath))
        return true;
    prfPath = programFolder;
    return false;
}

// Keeps a stored user folder that is accessible, else shares a good profile folder, else moves to
// the documents data folder. False means that folder could not be made and userPath is
// programFolder.
bool AppProfile::resolveUserFolder(bool profileFolderOk) {
    userPath = store_ ? store_->readString(sectionName(kConfig), "userPath", "") : std::string();
    if (checkFolderAccess(userPath, false))
        return true;
    if (profileFolderOk) {
        userPath = prfPath;
        return true;
    }
    // A new user folder needs the start-up files again.
    prfFlags &= ~kProfileFilesInstalled;
    // documentsDataFolder leaves userPath alone on failure, so without this fallback the rejected
    // stored path would stay.
    if (!documentsDataFolder(userPath))
        userPath = programFolder;
    if (makeFolder(userPath))
        return true;
    threadSink().warning("ユーザーフォルダの作成に失敗しました！\n    path=" + userPath + "\n");
    userPath = programFolder;
    return false;
}

// The ini file is tried on every call, ahead of the flag test, so a deleted one comes back; the
// other files are copied in one pass, which is not repeated until resolveUserFolder clears the
// flag.
void AppProfile::installProfileFiles() {
    copyIfMissing(joinPath(programFolder, "extend64.ini"), prfPath);
    if (prfFlags & kProfileFilesInstalled)
        return;
    for (const char *name : kProfileFiles)
        copyIfMissing(joinPath(programFolder, name), prfPath);
    prfFlags |= kProfileFilesInstalled;
}

bool AppProfile::restoreProfileFolder() {
    if (prfPath.empty() || !makeFolder(prfPath))
        return false;
    copyIfMissing(joinPath(programFolder, "extend64.ini"), prfPath);
    return true;
}

bool AppProfile::installDefaultMaterials() {
    if (prfFlags & kMaterialsInstalled)
        return false;
    // Each row holds pointers to the members themselves, so installDefaultFile can redirect a
    // setting that names no existing file and leave the user's other choices alone.
    const struct {
        const char *name;
        std::string *path;
        std::string *file;
    } sets[] = {{"default.plt", &palPath, &palFile},       {"default.gds", &gradPath, &gradFile},
                {"default.pbs", &methodPath, &methodFile}, {"default.pns", &shapePath, &shapeFile},
                {"default.tns", &tonePath, &toneFile},     {"default.pts", &patPath, &patFile}};
    for (const auto &set : sets)
        installDefaultFile(joinPath(programFolder, set.name), userPath, *set.path, *set.file);
    prfFlags |= kMaterialsInstalled;
    return true;
}

void AppProfile::checkBackupFolder() {
    if (backupPath.empty() || checkFolderAccess(backupPath, false))
        return;
    threadSink().warning(
        "バックアップフォルダにアクセスできません！\nこの設定は無効です...  backupPath=" +
        backupPath + "\n");
    backupPath.clear();
}

bool AppProfile::resolveMaterialFile(std::string &filePath) {
    if (exists(filePath))
        return true;
    const std::string folder = getFolder(filePath);
    const std::string name = getFileName(filePath);
    const std::string candidate = joinPath(programFolder, name);
    if (name.empty() || !exists(candidate))
        return false;
    // Set before the copy, so that when copying fails the caller gets false but filePath names the
    // existing program file.
    filePath = candidate;
    std::string path, file;
    if (!installDefaultFile(candidate, folder, path, file))
        return false;
    filePath = file;
    return true;
}

bool AppProfile::resolvePenToneFile() {
    const bool toneExists = classifyPath(toneFile) == kPathFile;
    if (classifyPath(penToneFile) == kPathFile && !(toneExists && penToneFile == toneFile))
        return true;
    // findPenToneDefault writes only on success, so clearing first leaves the setting empty when
    // nothing is found.
    penToneFile.clear();
    return findPenToneDefault(penToneFile);
}

// Searches tonePath, the folder of toneFile, userPath and programFolder in that order, and stops
// at the first hit.
bool AppProfile::findPenToneDefault(std::string &out) const {
    if (findToneCopy(tonePath, {}, out))
        return true;
    std::string copyFolder;
    if (classifyPath(toneFile) == kPathFile) {
        const std::string folder = getFolder(toneFile);
        if (findToneCopy(folder, folder, out))
            return true;
        // From here a copy of a set found in userPath or programFolder lands beside toneFile; with
        // no tone file it lands in the folder searched.
        copyFolder = folder;
    }
    if (findToneCopy(userPath, copyFolder, out) || findToneCopy(programFolder, copyFolder, out))
        return true;
    if (copyFolder.empty())
        return false;
    // Last resort: the list's own copy of the tone list's set.
    const std::string target = joinPath(copyFolder, kPenToneSetName);
    std::error_code ec;
    if (!std::filesystem::copy_file(toneFile, target, std::filesystem::copy_options::none, ec) ||
        ec)
        return false;
    out = target;
    return true;
}

// Files already in the destination are kept, and the result is true however many copies were made.
bool AppProfile::copyProfileFiles(std::string_view folder) {
    copyIfMissing(joinPath(prfPath, "extend64.ini"), folder);
    for (const char *name : kProfileFiles)
        copyIfMissing(joinPath(prfPath, name), folder);
    return true;
}

} // namespace morvane
