/*
 * Moves the brush set between memory and disk for the set commands, and imports or clears brush
 * icons. Open and recent commands meet in loadSetFile, which falls back to loadInitialSet when the
 * set ends up empty; both saving commands meet in writeSetFile. They share three pieces of state:
 * the unsaved-changes flag, the path the set belongs to and the recent list. Commands that replace
 * the set must call offerSave first, because loadSetFile itself discards the old brushes without
 * asking.
 */
#include "core/fileio/penMethodSetFiles.h"

#include "core/base/bmp.h"
#include "core/base/flatConvert.h"
#include "core/base/messageSink.h"
#include "core/brush/penMethodSet.h"
#include "core/fileio/blockFileCodes.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace morvane {

namespace {

// A path names an existing file when the file system reports a status for it.
bool exists(const std::string &path) {
    // Taking an error code keeps a failed status query from throwing; it counts as not existing.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(path), error);
}

// Codes outside 0 to 65, such as -1 or 66, never reach the text lookup.
std::string errorText(std::int32_t code) {
    return code >= 0 && code <= 65 ? std::string(blockFileErrorText(code))
                                   : std::string("(invalid error code)");
}

// Formats in two passes: the first measures, the second writes, with one byte more for the
// terminator. A pattern that fails to format gives an empty string. The arguments go to a C
// variadic function, so strings must be passed as c_str().
template <typename... Args> std::string format(const char *pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

// Opens a set file for reading, other writers kept out while it is read; 0, or the code of
// why it could not be opened.
std::int32_t openForReading(File &file, const std::string &path) {
    FileException error(FileCause::Generic, 0, path);
    if (file.open(path, File::ModeRead | File::ShareDenyWrite, &error))
        return BlockCode::kOk;
    // The cause becomes a block code, so callers handle a failed open and a failed read through
    // one value.
    return openFailureCode(error.cause());
}

} // namespace

std::string PenMethodSetFiles::filter() {
    return format("Brush set(*%s)|*%s||", kExtension, kExtension);
}

void PenMethodSetFiles::addRecent(const std::string &path) {
    // Erasing first moves a known path to the front instead of listing it twice.
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    if (recent.size() > static_cast<std::size_t>(kRecentCount))
        recent.resize(kRecentCount);
}

bool PenMethodSetFiles::offerSave() {
    // True means the caller may go on; answering No also gives true and leaves the flag set.
    if (!changed)
        return true;
    const BoxResult answer =
        threadSink().confirmExecute("ブラシ集は変更されています。\n保存しますか？\n");
    if (answer == BoxResult::Cancel)
        return false;
    // Yes asks for the changes to be kept: a save that is cancelled or fails stops the
    // operation as Cancel would, so they are not lost.
    if (answer == BoxResult::Yes)
        return saveSetAs();
    return true;
}

std::int32_t PenMethodSetFiles::loadStartupSet() {
    MessageSink &sink = threadSink();
    std::string path = host_.startupSetPath();
    if (!path.empty() && !exists(path)) {
        sink.warning(format("起動ブラシ集が見つかりません！\n   path = %s\n", path.c_str()));
        path.clear();
        // The missing path is also cleared in the settings, so later starts go straight to the
        // default set.
        host_.setStartupSetPath(path);
    }
    if (path.empty()) {
        path = host_.defaultSetPath();
        if (!exists(path))
            return 0;
    }
    // Stays -1 when the file cannot be opened or loadPack reports an error; a readable file
    // without brushes gives 0, which is warned about below as well.
    std::int32_t result = -1;
    File file;
    if (openForReading(file, path) == BlockCode::kOk) {
        std::int32_t read = 0;
        const std::int32_t code = set_.loadPack(file, read);
        result = code != 0 ? -1 : read;
    }
    if (result >= 1) {
        // When the default set was read, its path becomes the start-up setting here.
        host_.setStartupSetPath(path);
        currentPath = path;
    } else {
        sink.warning(format("起動ブラシ集の読み込みに失敗しました！ (%d)\n   path = %s\n", result,
                            path.c_str()));
    }
    return result;
}

void PenMethodSetFiles::givePlaces() {
    // A slot index of 0 or more means the set already has its places, which must not be
    // overwritten.
    if (set_.slotIndex >= 0)
        return;
    // The first place is the brush; the set fills the places it is not given with the
    // eraser and the entries 2 to 4.
    const std::int32_t brush = set_.brushIndex;
    set_.setSlots(0, &brush, 1);
}

std::int32_t PenMethodSetFiles::loadInitialSet() {
    const std::int32_t read = loadStartupSet();
    if (read < 1)
        set_.buildDefaults();
    // Comes after the built-in brushes are made, since the first place is taken from the set's
    // brush index.
    givePlaces();
    return read;
}

bool PenMethodSetFiles::loadSetFile(const std::string &path, bool add) {
    MessageSink &sink = threadSink();
    if (add) {
        changed = true;
    } else {
        // Removing from the end keeps the index valid as the count shrinks.
        while (set_.count() > 0)
            set_.remove(set_.count() - 1);
        set_.brushIndex = -1;
        set_.eraserIndex = -1;
        // With -1 here, givePlaces fills in the places if the file brings none.
        set_.slotIndex = -1;
        changed = false;
        // The set no longer comes from the old file; a read that fails names none.
        currentPath.clear();
    }
    std::int32_t read = 0;
    File file;
    std::int32_t code = openForReading(file, path);
    if (code == BlockCode::kOk)
        code = set_.loadPack(file, read);
    if (code == 0) {
        const std::string done = format("%d個のブラシを読み込みました. (%s)\n", read, path.c_str());
        sink.trace(done);
        host_.showStatus(done);
        // After adding, the set still belongs to its earlier file, so overwriting saves the
        // combined brushes there.
        if (!add)
            currentPath = path;
        addRecent(path);
    } else {
        sink.warning(format("%s\nブラシ集を開けませんでした！\n", errorText(code).c_str()));
    }
    // Tests the count, not the code: a file read without error but holding no brushes falls back
    // too, and the result is still true. The fallback may set the current path to the start-up
    // set's.
    if (set_.count() == 0) {
        sink.warning("ブラシが1つもないため、起動時の状態に戻します...\n");
        loadInitialSet();
    } else {
        givePlaces();
    }
    // Told after a failed read as well, because the old brushes may be gone by then.
    host_.setReloaded();
    return code == 0;
}

bool PenMethodSetFiles::chooseSetFile(bool add) {
    // Adding discards nothing, so it asks no question.
    if (!add && !offerSave())
        return false;
    const std::string path = host_.chooseFileToOpen("ブラシ集を開く", filter());
    return !path.empty() && loadSetFile(path, add);
}

bool PenMethodSetFiles::openRecent(std::int32_t n, bool add) {
    if (n < 0 || n >= static_cast<std::int32_t>(recent.size()))
        return false;
    // A copy, not a reference: loadSetFile reorders the list through addRecent, and the path is
    // needed again afterwards.
    const std::string path = recent[static_cast<std::size_t>(n)];
    if (!add && !offerSave())
        return false;
    if (loadSetFile(path, add))
        return true;
    std::erase(recent, path);
    return false;
}

bool PenMethodSetFiles::saveSetAs() {
    if (set_.count() == 0)
        return false;
    // Suggests the current file's name without folder or extension: "sets/ink.pbs" gives "ink".
    const std::string title =
        exists(currentPath) ? std::filesystem::path(currentPath).stem().string() : std::string();
    const std::string path = host_.chooseFileToSave("ブラシ集の保存", filter(), title);
    if (path.empty() || !writeSetFile(path))
        return false;
    addRecent(path);
    currentPath = path;
    return true;
}

bool PenMethodSetFiles::writeSetFile(const std::string &path) {
    std::int32_t code = BlockCode::kNoData;
    if (set_.count() > 0) {
        code = BlockCode::kCannotOpen;
        bool opened = false;
        replaceFile(path, [&](File &file) {
            opened = true;
            // A nonzero code makes the callback return false, so an incomplete file does not take
            // the old one's place.
            code = set_.saveChecked(file);
            return code == 0;
        });
        if (!opened)
            code = BlockCode::kCannotOpen;
    }
    if (code != 0) {
        threadSink().warning(
            format("%s\nブラシ集の保存に失敗しました！\n", errorText(code).c_str()));
        return false;
    }
    changed = false;
    const std::string done = format("ブラシ集を保存しました. (%s)\n", path.c_str());
    threadSink().trace(done);
    host_.showStatus(done);
    return true;
}

void PenMethodSetFiles::overwriteSet() {
    // Without a file to overwrite it only beeps; it does not turn into a save under a new name.
    if (set_.count() == 0 || !exists(currentPath)) {
        host_.beep();
        return;
    }
    if (host_.askBeforeOverwrite() &&
        threadSink().confirmWindow(format("ブラシ集を上書き保存してよろしいですか？\n    file=%s\n",
                                          currentPath.c_str())) != BoxResult::Ok)
        return;
    writeSetFile(currentPath);
}

void PenMethodSetFiles::setStartupSet() {
    if (!exists(currentPath))
        return;
    // Only the setting changes; the set in memory stays, and loadStartupSet uses the path the next
    // time it runs.
    if (threadSink().confirmWindow(format(
            "このファイルを起動ブラシ集に設定しますか？\n    path = %s\n", currentPath.c_str())) ==
        BoxResult::Ok)
        host_.setStartupSetPath(currentPath);
}

bool PenMethodSetFiles::queryClose() {
    return offerSave();
}

bool PenMethodSetFiles::importIcon() {
    PenMethodEntry *entry = set_.at(set_.brushIndex);
    if (!entry)
        return false;
    const std::string path =
        host_.chooseIconFile("ブラシアイコンの取り込み", "Bitmap files (*.bmp)|*.bmp||");
    if (path.empty())
        return false;
    // Any failure from here on ends the command without a word.
    BMP bitmap;
    if (!bitmap.loadFile(path))
        return false;
    const std::int32_t w = bitmap.headerWidth();
    // A bitmap stored top-down has a negative height: -32 means 32 rows.
    const std::int32_t h = std::abs(bitmap.headerHeight());
    Dib32 picture;
    Point at{0, 0};
    Box whole{0, 0, w, h};
    if (w <= 0 || h <= 0 || !picture.create(w, h, true) || !copyFromBmp(picture, at, bitmap, whole))
        return false;
    // The icon is fitted to a square with the side the window shows.
    const std::int32_t side = host_.iconSide();
    if (!entry->setIcon(picture, side, side))
        return false;
    changed = true;
    host_.iconsChanged();
    return true;
}

bool PenMethodSetFiles::clearIcon() {
    PenMethodEntry *entry = set_.at(set_.brushIndex);
    // Both icons must be valid; otherwise nothing is released and the set is not marked as
    // changed.
    if (!entry || !entry->storedIcon.isValid() || !entry->displayIcon.isValid())
        return false;
    entry->storedIcon.release();
    entry->displayIcon.release();
    changed = true;
    host_.iconsChanged();
    return true;
}

} // namespace morvane
