/*
 * Asks the user for a palette file through an open or a save dialog, then has the palette load or
 * write it. The two run functions preset a dialog from the caller's folder, name and filter index
 * and, once it is accepted, write the choice back through the same references. The other two add
 * the file operation and a warning for a non-zero code; they pass local copies of folder and name
 * but the palette's own filter index, so an accepted filter stays with the palette even when the
 * load or save then fails.
 */
#include "gui/toolwnd/paletteDialogs_p.h"

#include "core/app/colorPalette.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/cmd/historyFile.h"
#include "gui/base/fileMruDlg.h"

#include <filesystem>

namespace morvane {

namespace {

// Folder, name and filter of the dialog's choice; the filter's extension for a bare name.
void takeChoice(const FileMruDlg &dlg, const std::string &path, std::string &folder,
                std::string &name, std::int32_t &filterIndex) {
    folder = getFolder(path);
    name = getFileName(path);
    // Filter indexes count from 1. A selected filter missing from the list gives -1 + 1 = 0, and
    // the caller's index is kept.
    const std::int32_t chosen =
        static_cast<std::int32_t>(dlg.nameFilters().indexOf(dlg.selectedNameFilter())) + 1;
    if (chosen >= 1)
        filterIndex = chosen;
    // Needs filterIndex already updated, so that the extension follows the filter just chosen and
    // not the one the dialog started with.
    if (getFileExt(name).empty())
        name += paletteDefaultExt(filterIndex);
}

void selectFilter(FileMruDlg &dlg, std::int32_t filterIndex) {
    const QStringList filters = dlg.nameFilters();
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dlg.selectNameFilter(filters[filterIndex - 1]);
}

} // namespace

bool runPaletteOpenDialog(QWidget *owner, std::string &folder, std::string &name,
                          std::int32_t &filterIndex) {
    FileMruDlg dlg(true, {}, name, buildPaletteFilter(), owner);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setWindowTitle(QString::fromUtf8("パレットを開く"));
    if (!folder.empty())
        dlg.setDirectory(QString::fromStdString(folder));
    selectFilter(dlg, filterIndex);
    std::string path;
    if (!execFileDialog(dlg, path))
        return false;
    takeChoice(dlg, path, folder, name, filterIndex);
    return true;
}

bool runPaletteSaveDialog(QWidget *owner, std::string &folder, std::string &name,
                          std::int32_t &filterIndex) {
    const std::int32_t ofExt = paletteFilterOfExt(name);
    FileMruDlg dlg(false, {}, ofExt != 0 ? name : getFileTitle(name), buildPaletteFilter(), owner);
    dlg.setWindowTitle(QString::fromUtf8("パレットの保存"));
    if (!folder.empty())
        dlg.setDirectory(QString::fromStdString(folder));
    selectFilter(dlg, ofExt != 0 ? ofExt : filterIndex);
    std::string path;
    if (!execFileDialog(dlg, path))
        return false;
    // Read from path, the dialog's raw answer, because takeChoice may add an extension to name.
    // Declining the second question returns false with the references already changed.
    const bool bare = getFileExt(getFileName(path)).empty();
    takeChoice(dlg, path, folder, name, filterIndex);
    // The dialog asked about the name it was given; the name with the extension added may be
    // another existing file.
    return !bare || confirmOverwrite(joinPath(folder, name));
}

std::int32_t openAndLoadPalette(QWidget *owner, ColorPalette &palette, bool append,
                                std::int32_t &loaded) {
    std::string folder = palette.folder, name;
    if (!runPaletteOpenDialog(owner, folder, name, palette.openFilter))
        return -1;
    const std::int32_t code = palette.loadFile(joinPath(folder, name), append, loaded);
    if (code != 0)
        threadSink().warning(paletteErrorText(code));
    return code;
}

bool savePalette(QWidget *owner, ColorPalette &palette) {
    std::string folder = palette.folder, name;
    std::error_code error;
    // The error_code overload reports failure without throwing; a failed check counts as a missing
    // file, and the dialog starts in palette.folder with an empty name.
    if (!palette.path.empty() && std::filesystem::exists(palette.path, error)) {
        folder = getFolder(palette.path);
        name = getFileTitle(palette.path);
    }
    if (!runPaletteSaveDialog(owner, folder, name, palette.saveFilter))
        return false;
    const std::string path = joinPath(folder, name);
    // The format follows the final name's extension, so a typed extension outweighs the selected
    // filter.
    const std::int32_t code = palette.saveAs(path, paletteTypeFromExt(path));
    if (code != 0) {
        threadSink().warning(paletteErrorText(code));
        return false;
    }
    return true;
}

} // namespace morvane
