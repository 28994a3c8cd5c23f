// The data folders of AppProfile: settled at every start, created when missing and filled
// from the program folder's default files.
#include "gui/app/appProfile.h"

#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "gui/app/dataFolders.h"
#include "platform/qt/settingsStore.h"

namespace morvane {

namespace {

// True for folders as well as files: anything classifyPath can identify.
bool exists(std::string_view path) {
    return classifyPath(path) != kPathUnknown;
}

// An existing folder is accepted without trying to create it; otherwise only a result of 1 from
// createFolderTree counts as success.
bool makeFolder(const std::string &path) {
    return classifyPath(path) == kPathFolder || createFolderTree(path) == 1;
}

constexpr const char *kProfileFiles[] = {"default.scs", "paparSettings.pgs", "default.prl",
                                         "default.pzl"};

} // namespace

bool AppProfile::checkFolderAccess(std::string_view folder, bool showBox) const {
    return morvane::checkFolderAccess(folder, showBox, access_);
}

// Settles both folders, and the order depends on the stored profile path. If that is accessible,
// the user folder may fall back to it. If not, the user folder is settled first, because the new
// profile folder is made inside it as "profile". False means prfPath ended as the program folder.
bool AppProfile::resolveProfileFolder() {
    prfPath = store_ ? store_->readString(sectionName(kConfig), "prfPath", "") : std::string();
    if (checkFolderAccess(prfPath, true)) {
        resolveUserFolder(true);
        return true;
    }
    resolveUserFolder(false);
    prfPath = joinPath(userPath, "profile");
    if (makeFolder(prfPath))
        return true;
    prfPath = programFolder;
    return false;
}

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
    // The program folder stands in when no documents folder is available, and it then goes through
    // the same creation check.
    if (!documentsDataFolder(userPath))
        userPath = programFolder;
    if (makeFolder(userPath))
        return true;
    threadSink().warning("ユーザーフォルダの作成に失敗しました！\n    path=" + userPath + "\n");
    userPath = programFolder;
    return false;
}

void AppProfile::installProfileFiles() {
    // Stands before the flag test, so this file is looked for at every call, while the
    // kProfileFiles set is skipped once the flag is on. resolveUserFolder can clear that flag, so
    // it has to run first.
    copyIfMissing(joinPath(programFolder, "extend64.ini"), prfPath);
    if (prfFlags & kProfileFilesInstalled)
        return;
    for (const char *name : kProfileFiles)
        copyIfMissing(joinPath(programFolder, name), prfPath);
    prfFlags |= kProfileFilesInstalled;
}

bool AppProfile::installDefaultMaterials() {
    if (prfFlags & kMaterialsInstalled)
        return false;
    // Pairs each default file with the two profile fields that installDefaultFile is given for it.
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
    // Cleared only after the message, which still quotes the path.
    backupPath.clear();
}

bool AppProfile::resolveMaterialFile(std::string &filePath) {
    if (exists(filePath))
        return true;
    const std::string folder = getFolder(filePath);
    const std::string name = getFileName(filePath);
    const std::string candidate = joinPath(programFolder, name);
    // The empty name needs its own test: exists() also accepts folders, so a path joined from
    // nothing could pass as the program folder.
    if (name.empty() || !exists(candidate))
        return false;
    // Set before the copy is tried, so even when false is returned below, filePath names the
    // program folder's existing file. For a missing tones/a.tns that is a.tns in the program
    // folder; a successful install replaces it with the installed file.
    filePath = candidate;
    std::string path, file;
    if (!installDefaultFile(candidate, folder, path, file))
        return false;
    filePath = file;
    return true;
}

// Copies from prfPath, so the profile folder must be settled before this is called.
bool AppProfile::copyProfileFiles(std::string_view folder) {
    copyIfMissing(joinPath(prfPath, "extend64.ini"), folder);
    for (const char *name : kProfileFiles)
        copyIfMissing(joinPath(prfPath, name), folder);
    return true;
}

} // namespace morvane
