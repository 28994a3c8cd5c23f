// Opening and saving by file type: the type comes from the extension, the loaders and savers
// of the type tables do the work, and a save keeps backup generations of the file it
// replaces and leaves the old file in place when it fails.
#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/cmd/historyFile.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/paper/masks/mask.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/paperFileType.h"
#include "gui/doc/waitCursor.h"
#include "gui/doc/zarelDoc.h"
#include "platform/accessCheck.h"
#include "platform/file.h"

#include <sys/stat.h>

#include <new>

namespace morvane {

namespace {

constexpr std::int32_t kReadFailed = 16;

// Save As filter index (1-based) of each file type, and the extension of each filter.
constexpr std::int32_t kFilterOfType[] = {1, 2, 3, 4, 5, 0, 0};
constexpr const char *kExtOfFilter[] = {"", ".mvp", ".bmp", ".jpg", ".png", ".psd"};

bool fileStatus(const std::string &path, std::uint64_t &size, std::int64_t &time) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool fileExists(const std::string &path) {
    std::uint64_t size = 0;
    std::int64_t time = 0;
    return fileStatus(path, size, time);
}

// The flat image types report their failures here; the paper file, PSD and scripts report
// their own.
bool reportsOwnFailure(std::int32_t type) {
    return type == FileTypeNames::kPaper || type == FileTypeNames::kPsd ||
           type == FileTypeNames::kScript;
}

void reportDispatchFailure(std::int32_t type, std::int32_t code, const std::string &path) {
    if (reportsOwnFailure(type))
        return;
    threadSink().warning(AppException::messageOf(code) + " file=" + path + "\n");
}

// The save of one document that keeps backup generations; its write step writes the document
// as the type of the target.
class DocHistoryFile final : public HistoryFileEx {
public:
    DocHistoryFile(CZarelDoc &doc, const std::string &target, std::int32_t generations)
        : HistoryFileEx(generations), doc_(doc), target_(target) {}

protected:
    bool write(const std::string &path) override {
        std::int32_t type = -1;
        const std::int32_t code = doc_.saveFile(target_, path, type);
        if (code != 0) {
            reportDispatchFailure(type, code, target_);
            return false;
        }
        return true;
    }

private:
    CZarelDoc &doc_;
    const std::string &target_;
};

} // namespace

std::int32_t CZarelDoc::loadFile(File &file, std::int32_t &type) {
    type = FileTypeNames::indexOf(file.path());
    if (type < 0)
        return 18;
    try {
        Box out;
        if (!loadByType(*this, file, type, out))
            return kReadFailed;
    } catch (const std::bad_alloc &) {
        return 5;
    } catch (const FileException &e) {
        errorReporter().reportFileException(e);
        return 6;
    } catch (...) {
        return 8;
    }
    filePath_ = file.path();
    return 0;
}

std::int32_t CZarelDoc::saveFile(const std::string &target, const std::string &writeTo,
                                 std::int32_t &type) {
    type = FileTypeNames::indexOf(target);
    if (type < 0)
        return 18;
    try {
        const FileTypeSaver saver = fileTypeHandlers(type).saver;
        if (saver == nullptr || paper() == nullptr ||
            !saver(*this, writeTo, Box::fromSize(cmdMngr_.paperIF().paperSize()), type))
            return 17;
    } catch (const std::bad_alloc &) {
        return 5;
    } catch (const FileException &e) {
        errorReporter().reportFileException(e);
        return 6;
    } catch (...) {
        return 8;
    }
    return 0;
}

bool CZarelDoc::OnOpenDocument(const std::string &path) {
    File file;
    FileException error(FileCause::Generic, 0, path);
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite | File::TypeBinary, &error)) {
        // Why the file cannot be read: not there, not the user's to read, not a file.
        errorReporter().reportFileException(error, path + "\n");
        return false;
    }
    // An empty file is never read; the user still learns why nothing opened.
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (!fileStatus(path, size, time) || size == 0) {
        threadSink().warning(AppException::messageOf(kReadFailed) + " file=" + path + "\n");
        return false;
    }
    fileSize = 0;
    std::int32_t type = -1;
    const std::int32_t code = loadFile(file, type);
    if (code != 0) {
        reportDispatchFailure(type, code, path);
        return false;
    }
    loadedFromFile = true;
    fileSize = size;
    fileTime = time;
    SetPathName(path);
    const bool was = IsModified();
    modifiedBits_ = 0;
    modifiedMayHaveChanged(was);
    return paper() != nullptr && attachViews();
}

bool CZarelDoc::SaveModified() {
    if (player_.playing || (settings().playerSwitch && settings().quitSwitch) || !IsModified())
        return true;
    const std::string name = title_.toStdString();
    switch (threadSink().confirmExecute(name + " への変更を保存しますか？")) {
    case BoxResult::Yes:
        return DoSave(pathName_, true);
    case BoxResult::No:
        return true;
    default:
        return false;
    }
}

bool CZarelDoc::DoSave(const std::string &path, bool replace) {
    return saveRoutine(path, replace, false);
}

bool CZarelDoc::saveRoutine(const std::string &given, bool replace, bool scriptMode) {
    std::string path = given;
    if (path.empty()) {
        std::string proposal = baseTitle_.toStdString();
        if (scriptMode) {
            if (FileTypeNames::indexOf(proposal) != FileTypeNames::kScript) {
                if (FileTypeNames::indexOf(proposal) >= 0)
                    proposal = getFileTitle(proposal);
                proposal += ".mvs";
            }
            if (!scriptSaveDialog(proposal, path))
                return false;
        } else if (!paperSaveAsDialog(proposal, path)) {
            return false;
        }
    }
    if (AccessCheck *check = settings().accessCheck; check != nullptr && fileExists(path)) {
        std::uint32_t rights = 0;
        if (check->effectiveRights(path, 1, rights) == 1 &&
            ((rights & kGenericReadRights) != kGenericReadRights ||
             (rights & kGenericWriteRights) != kGenericWriteRights)) {
            threadSink().warning("ファイルへの書き込み権がありません！ (29)\n");
            return false;
        }
    }
    const std::int32_t type = FileTypeNames::indexOf(path);
    if (type == FileTypeNames::kJpeg && !frame().jpegOptionsDialog(jpeg))
        return false;
    if (scriptMode && type != FileTypeNames::kScript) {
        threadSink().warning("扱うことのできないファイル形式です！ (18)\n");
        return false;
    }
    const WaitCursor wait;
    const std::uint32_t before = getModifiedBits();
    DocHistoryFile history(*this, path, std::clamp(settings().historyCount, 0, 10));
    history.backupRoot = settings().backupPath;
    if (!history.save(path))
        return false;
    savedToFile = true;
    logInfo("CZarelDoc::Serialize: saved. \"" + path + "\"\n");
    if (history.count() >= 0)
        logTrace("HistoryFile: rename \"" + path + "\".\n");
    filePath_ = path;
    if (!fileStatus(filePath_, fileSize, fileTime))
        fileSize = 0;
    if (replace)
        SetPathName(path);
    postSaveModified(type, before);
    if (!scriptMode && settings().saveUndoClean)
        releaseUndoMemory();
    return true;
}

bool CZarelDoc::paperSaveAsDialog(const std::string &proposal, std::string &chosen) {
    DocSettings &s = settings();
    const std::int32_t type = FileTypeNames::indexOf(proposal);
    std::string path;
    std::int32_t filter = s.imageSaveFilterIndex;
    if (type < 0 || type == FileTypeNames::kScript) {
        path = joinPath(s.imageSavePath, getFileTitle(proposal));
    } else {
        path = joinPath(s.imageSavePath, getFileName(proposal));
        filter = kFilterOfType[type];
    }
    const std::string filterText = "モルバン paper file (*.mvp)|*.mvp|BMP files (*.bmp)|*.bmp|"
                                   "JPEG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG files (*.png)|"
                                   "*.png|PSD files (*.psd)|*.psd||";
    const bool ok = frame().saveFileDialog(path, filterText, filter, {});
    frame().focusMainFrame();
    if (!ok)
        return false;
    s.imageSavePath = getFolder(path);
    s.imageSaveFilterIndex = filter;
    if (getFileExt(path).empty()) {
        if (filter >= 1 && filter <= 5)
            path += kExtOfFilter[filter];
        if (!confirmOverwrite(path))
            return false;
    }
    chosen = path;
    return true;
}

bool CZarelDoc::scriptSaveDialog(const std::string &proposal, std::string &chosen) {
    DocSettings &s = settings();
    std::string path = joinPath(s.scriptSavePath, proposal);
    std::int32_t filter = 1;
    if (!frame().saveFileDialog(path, "モルバン script file (*.mvs)|*.mvs||", filter, {}))
        return false;
    s.scriptSavePath = getFolder(path);
    if (getFileExt(path).empty()) {
        path += ".mvs";
        if (!confirmOverwrite(path))
            return false;
    }
    chosen = path;
    return true;
}

bool CZarelDoc::postSaveModified(std::int32_t type, std::uint32_t before) {
    const bool was = IsModified();
    modifiedBits_ = 0;
    if (type != FileTypeNames::kPaper && before != 0) {
        // A flat image keeps the document clean only when flattening lost nothing.
        bool keep = false;
        if (type == FileTypeNames::kPsd) {
            keep = !settings().psdSaveClean;
        } else if (Paper *p = paper()) {
            const Mask *current = p->masks().at(p->currentMask());
            keep = type == FileTypeNames::kScript || p->layers().count() > 1 ||
                   p->masks().count() > 1 || (current != nullptr && current->hasImage());
        }
        if (keep)
            modifiedBits_ = before;
    }
    modifiedMayHaveChanged(was);
    return IsModified();
}

bool CZarelDoc::checkExternalChange() {
    if (!loadedFromFile || fileSize == 0)
        return false;
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (!fileStatus(filePath_, size, time))
        return false;
    if (size == fileSize && time == fileTime)
        return false;
    fileSize = size;
    fileTime = time;
    return threadSink().confirmWindow("外部プログラムによるファイルの変更が検出されました。"
                                      "ファイルを開き直しますか？") == BoxResult::Ok;
}

bool CZarelDoc::savePsd(const std::string &path) {
    return savePsdDocument(*this, path);
}

void CZarelDoc::onFileSave(int) {
    DoSave(pathName_, true);
}

void CZarelDoc::fileSaveRule(int, CommandState &state) {
    // A paper never saved goes to Save As, as the class library's save does with no path.
    state.enabled = !player_.playing &&
                    (pathName_.empty() || (fileExists(pathName_) && getModifiedBits() != 0));
}

void CZarelDoc::onFileSaveAs(int) {
    DoSave({}, true);
}

} // namespace morvane
