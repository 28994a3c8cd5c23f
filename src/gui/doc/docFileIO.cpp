// Opening and saving by file type: the type comes from the extension, the loaders and savers
// of the type tables do the work, and a save keeps backup generations of the file it
// replaces and leaves the old file in place when it fails.
#include "gui/doc/docFileIO.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/cmd/historyFile.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageProgress.h"
#include "core/paper/masks/mask.h"
#include "core/paper/paper.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/paperFileType.h"
#include "gui/doc/zarelDoc.h"
#include "platform/accessCheck.h"
#include "platform/file.h"
#include "platform/kanaWidth.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

namespace morvane {

namespace {

// The code for a loader that returns false; OnOpenDocument also uses its message for an empty
// file.
constexpr std::int32_t kReadFailed = 16;

// Save As filter index (1-based) of each file type, and the extension of each filter.
constexpr std::int32_t kFilterOfType[] = {1, 2, 3, 4, 5, 0, 0};
// Entry 0 is a filler because filter numbers start at 1: filter 2 gives ".bmp".
constexpr const char *kExtOfFilter[] = {"", ".mvp", ".bmp", ".jpg", ".png", ".psd"};

// Gives the size in bytes and the modification time in nanoseconds, so two saves within one second
// can still differ: 2 s and 5 ns become 2000000005. On failure, which includes an empty path, both
// outputs stay untouched.
bool fileStatus(const std::string &path, std::uint64_t &size, std::int64_t &time) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// The flat image types report their failures here; the paper file, PSD and scripts report
// their own.
bool reportsOwnFailure(std::int32_t type) {
    return type == FileTypeNames::kPaper || type == FileTypeNames::kPsd ||
           type == FileTypeNames::kScript;
}

// A type of -1, from an unknown extension, is not among those that report for themselves, so its
// code 18 is shown here.
void reportDispatchFailure(std::int32_t type, std::int32_t code, const std::string &path) {
    if (reportsOwnFailure(type))
        return;
    threadSink().warning(AppException::messageOf(code) + " file=" + path + "\n");
}

// The save of one document that keeps backup generations; its write step writes the document
// as the type of the target.
class DocHistoryFile final : public HistoryFileEx {
public:
    // Only a reference to target is kept, so the caller's string must outlive this object.
    DocHistoryFile(DocFileIO &files, const std::string &target, std::int32_t generations)
        : HistoryFileEx(generations), files_(files), target_(target) {}

protected:
    // The type is taken from target_ and not from path, so the file may be written under a name
    // with another extension. The warning names target_ too, the file the user knows.
    bool write(const std::string &path) override {
        std::int32_t type = -1;
        const std::int32_t code = files_.saveFile(target_, path, type);
        if (code != 0) {
            reportDispatchFailure(type, code, target_);
            return false;
        }
        return true;
    }

private:
    DocFileIO &files_;
    const std::string &target_;
};

} // namespace

bool DocFileIO::fileExists(const std::string &path) {
    std::uint64_t size = 0;
    std::int64_t time = 0;
    return fileStatus(path, size, time);
}

// Returns 0 or a message code: 18 for an unknown extension, 16 when the loader gives up, 5 for
// lack of memory, 6 for a file error and 8 for any other exception. No exception leaves this
// method, and the document takes over the path only on success.
std::int32_t DocFileIO::loadFile(File &file, std::int32_t &type) {
    type = FileTypeNames::indexOf(file.path());
    if (type < 0)
        return 18;
    try {
        Box out;
        if (!loadByType(doc_, file, type, out))
            return kReadFailed;
    } catch (const std::bad_alloc &) {
        return 5;
    } catch (const FileException &e) {
        errorReporter().reportFileException(e);
        return 6;
    } catch (...) {
        return 8;
    }
    doc_.filePath_ = file.path();
    return 0;
}

// Writes the document to writeTo in the format that target's extension names. The codes are those
// of loadFile, except that 17 stands for a type without a saver, a document without a paper or a
// saver that returns false.
std::int32_t DocFileIO::saveFile(const std::string &target, const std::string &writeTo,
                                 std::int32_t &type) {
    type = FileTypeNames::indexOf(target);
    if (type < 0)
        return 18;
    try {
        const FileTypeSaver saver = fileTypeHandlers(type).saver;
        if (saver == nullptr || doc_.paper() == nullptr)
            return 17;
        const Size size = doc_.cmdMngr_.paperIF().paperSize();
        // Held in a variable so that the progress display lasts until the saver has returned.
        const std::unique_ptr<ProgressSink> progress = openImageProgress(type, size, true);
        if (!saver(doc_, writeTo, Box::fromSize(size), type))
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

bool DocFileIO::OnOpenDocument(const std::string &path) {
    File file;
    FileException error(FileCause::Generic, 0, path);
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite | File::TypeBinary, &error)) {
        // Why the file cannot be read: not there, not the user's to read, not a file. This
        // box is the opening's own, in the full-width kana of the program's other messages.
        threadSink().warning(fullWidthKana(fileExceptionText(error, path + "\n")));
        return false;
    }
    // An empty file is never read; the user still learns why nothing opened.
    std::uint64_t size = 0;
    std::int64_t time = 0;
    // Size and time are taken before loading, so a change made to the file during the load still
    // differs from them when checkExternalChange looks later.
    if (!fileStatus(path, size, time) || size == 0) {
        threadSink().warning(AppException::messageOf(kReadFailed) + " file=" + path + "\n");
        return false;
    }
    // A size of 0 turns checkExternalChange off; it stays that way if the load fails.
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
    doc_.SetPathName(path);
    // The old state has to be read before the bits are cleared, since modifiedMayHaveChanged is
    // told what it was.
    const bool was = doc_.IsModified();
    doc_.modifiedBits_ = 0;
    doc_.modifiedMayHaveChanged(was);
    return doc_.paper() != nullptr && doc_.attachViews();
}

bool DocFileIO::DoSave(const std::string &path, bool replace) {
    return saveRoutine(path, replace, false);
}

// Saves under the given path, or asks for one if it is empty. Any cancel, refusal or write error
// returns false before the document's path and modified bits are touched.
bool DocFileIO::saveRoutine(const std::string &given, bool replace, bool scriptMode) {
    std::string path = given;
    if (path.empty()) {
        std::string proposal = doc_.baseTitle_.toStdString();
        if (scriptMode) {
            // A proposal with a known type other than script loses its extension first: "a.bmp"
            // becomes "a.mvs". An ending that indexOf does not know stays part of the name, so
            // "a.x" becomes "a.x.mvs".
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
    if (AccessCheck *check = CZarelDoc::settings().accessCheck;
        check != nullptr && fileExists(path)) {
        std::uint32_t rights = 0;
        // Refuses only when the rights could be determined and one of the two sets is incomplete.
        // Each is compared with its whole mask because a single matching bit is not enough. If the
        // query does not return 1, the save goes on.
        if (check->effectiveRights(path, 1, rights) == 1 &&
            ((rights & kGenericReadRights) != kGenericReadRights ||
             (rights & kGenericWriteRights) != kGenericWriteRights)) {
            threadSink().warning("ファイルへの書き込み権がありません！ (29)\n");
            return false;
        }
    }
    const std::int32_t type = FileTypeNames::indexOf(path);
    if (type == FileTypeNames::kJpeg && !CZarelDoc::frame().jpegOptionsDialog(doc_.jpeg))
        return false;
    // The user may have typed another known extension in the script dialog, which would otherwise
    // select that type's saver.
    if (scriptMode && type != FileTypeNames::kScript) {
        threadSink().warning("扱うことのできないファイル形式です！ (18)\n");
        return false;
    }
    const WaitCursor wait;
    const std::uint32_t before = doc_.getModifiedBits();
    // The number of backup generations is held to 0 to 10: a setting of 25 gives 10, and -1 gives
    // 0. The write step of this object leads back into saveFile.
    DocHistoryFile history(*this, path, std::clamp(CZarelDoc::settings().historyCount, 0, 10));
    history.backupRoot = CZarelDoc::settings().backupPath;
    if (!history.save(path))
        return false;
    savedToFile = true;
    logInfo("CZarelDoc::Serialize: saved. \"" + path + "\"\n");
    if (history.count() >= 0)
        logTrace("HistoryFile: rename \"" + path + "\".\n");
    doc_.filePath_ = path;
    // Records the state of the file just written, so checkExternalChange does not take the
    // program's own save for a foreign one. If it cannot be read, size 0 turns that check off.
    if (!fileStatus(doc_.filePath_, fileSize, fileTime))
        fileSize = 0;
    if (replace)
        doc_.SetPathName(path);
    postSaveModified(type, before);
    if (!scriptMode && CZarelDoc::settings().saveUndoClean)
        doc_.releaseUndoMemory();
    return true;
}

// Asks for a name and returns it in chosen. A proposal with an image type keeps its name and
// preselects that type's filter; one with an unknown or script type is offered by its title with
// the filter used last.
bool DocFileIO::paperSaveAsDialog(const std::string &proposal, std::string &chosen) {
    DocSettings &s = CZarelDoc::settings();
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
    const bool ok = CZarelDoc::frame().saveFileDialog(path, filterText, filter, {});
    // Comes before the test of ok so that the main frame gets the focus back after a cancel too.
    CZarelDoc::frame().focusMainFrame();
    if (!ok)
        return false;
    s.imageSavePath = getFolder(path);
    s.imageSaveFilterIndex = filter;
    // The dialog saw only the name as typed. Once "a" with filter 4 has become "a.png", that is a
    // different file, so overwriting has to be confirmed here.
    if (getFileExt(path).empty()) {
        if (filter >= 1 && filter <= 5)
            path += kExtOfFilter[filter];
        if (!confirmOverwrite(path))
            return false;
    }
    chosen = path;
    return true;
}

bool DocFileIO::scriptSaveDialog(const std::string &proposal, std::string &chosen) {
    DocSettings &s = CZarelDoc::settings();
    std::string path = joinPath(s.scriptSavePath, proposal);
    std::int32_t filter = 1;
    if (!CZarelDoc::frame().saveFileDialog(path, "モルバン script file (*.mvs)|*.mvs||", filter,
                                           {}))
        return false;
    s.scriptSavePath = getFolder(path);
    // As with papers, the added extension makes a name the dialog has not seen, hence the separate
    // question.
    if (getFileExt(path).empty()) {
        path += ".mvs";
        if (!confirmOverwrite(path))
            return false;
    }
    chosen = path;
    return true;
}

// Decides whether the document still counts as modified after a save. A paper file always clears
// it. A BMP of a paper with two layers puts the earlier bits back, while one layer and a single
// mask without an image leave it clean. PSD follows the psdSaveClean setting, and a script save
// keeps the bits as long as there is a paper.
bool DocFileIO::postSaveModified(std::int32_t type, std::uint32_t before) {
    const bool was = doc_.IsModified();
    doc_.modifiedBits_ = 0;
    if (type != FileTypeNames::kPaper && before != 0) {
        // A flat image keeps the document clean only when flattening lost nothing.
        bool keep = false;
        if (type == FileTypeNames::kPsd) {
            keep = !CZarelDoc::settings().psdSaveClean;
        } else if (Paper *p = doc_.paper()) {
            const Mask *current = p->masks().at(p->currentMask());
            keep = type == FileTypeNames::kScript || p->layers().count() > 1 ||
                   p->masks().count() > 1 || (current != nullptr && current->hasImage());
        }
        if (keep)
            doc_.modifiedBits_ = before;
    }
    doc_.modifiedMayHaveChanged(was);
    return doc_.IsModified();
}

// Returns true only if the file has changed and the user agrees to reopen it; the reopening is
// left to the caller. A file that can no longer be examined, for example because it was deleted,
// raises no question.
bool DocFileIO::checkExternalChange() {
    if (!loadedFromFile || fileSize == 0)
        return false;
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (!fileStatus(doc_.filePath_, size, time))
        return false;
    if (size == fileSize && time == fileTime)
        return false;
    // The new state is recorded before asking, so a user who declines is not asked again until the
    // file changes once more.
    fileSize = size;
    fileTime = time;
    return threadSink().confirmWindow("外部プログラムによるファイルの変更が検出されました。"
                                      "ファイルを開き直しますか？") == BoxResult::Ok;
}

} // namespace morvane
