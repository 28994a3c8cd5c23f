/*
 * Exports the document's merged image in a web format at a chosen size. saveForWeb() asks for the
 * size, then choosePath() settles the file and the JPEG options, and only after that does
 * WebHistoryFile run the save. Its write step comes back into writeWebImage(), which scales the
 * composite when the sizes differ and passes it to saveImageAs(). The extension of the path
 * decides the format there, not the filter picked in the dialog. Choices carry over to the next
 * save through the document settings, webSaveFilterIndex() and doc_.jpeg.
 */
#include "gui/doc/saveForWeb.h"

#include "core/base/appException.h"
#include "core/base/appServices.h"
#include "core/base/bmpWriter.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/cmd/historyFile.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/pngFileSaver.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "platform/file.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

constexpr const char *kFilter =
    "BMP files (*.bmp)|*.bmp|JPEG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG files (*.png)|*.png||";
// The extension a filter index appends to a name typed without one.
constexpr const char *kExtOfFilter[] = {".bmp", ".bmp", ".jpg", ".png"};

// The filter index of a file type: only the three web types have one.
std::int32_t filterOfType(std::int32_t type) {
    switch (type) {
    case FileTypeNames::kBmp:
        return 1;
    case FileTypeNames::kJpeg:
        return 2;
    case FileTypeNames::kPng:
        return 3;
    default:
        return 0;
    }
}

// Answers as if the user had cancelled, so until another dialog is installed saveForWeb() ends
// before it asks for a path.
class CancelledWebSizeDialog : public WebSizeDialog {
public:
    bool outputSize(Size, std::int32_t, const PaperLimits &, Size &) override { return false; }
};

CancelledWebSizeDialog cancelledWebSize;
// Never null, because setWebSizeDialog() swaps null for the default; saveForWeb() calls through it
// unchecked. The pointer is not owned, so an installed dialog must outlive its use here.
WebSizeDialog *installedWebSize = &cancelledWebSize;

// The save with backup generations whose write step writes the web image.
class WebHistoryFile final : public HistoryFileEx {
public:
    WebHistoryFile(SaveForWeb &owner, Size output, std::int32_t generations)
        : HistoryFileEx(generations), owner_(owner), output_(output) {}

protected:
    // Called back with the path to write, which is why the size has to be stored in the object:
    // the base class passes only the path.
    bool write(const std::string &path) override { return owner_.writeWebImage(path, output_); }

private:
    SaveForWeb &owner_;
    Size output_;
};

} // namespace

void setWebSizeDialog(WebSizeDialog *dialog) {
    installedWebSize = dialog ? dialog : &cancelledWebSize;
}

std::int32_t &webSaveFilterIndex() {
    static std::int32_t index = 1;
    return index;
}

bool SaveForWeb::runCommand(int id) {
    if (id != kId)
        return false;
    // The menu may be stale: a script that started since it was drawn refuses the command.
    if (!doc_.isPlaying())
        saveForWeb();
    // True even when playback blocked the save, since the result says whether the id belongs here
    // and not whether anything was written.
    return true;
}

bool SaveForWeb::commandState(int id, CommandState &state) {
    if (id != kId)
        return false;
    state.enabled = !doc_.isPlaying();
    return true;
}

void SaveForWeb::saveForWeb() {
    if (doc_.paper() == nullptr)
        return;
    PaperIF &manager = doc_.paperIF();
    const Size paper = manager.paperSize();
    // Seeded with the paper's size, so a dialog accepted without a change leads to an unscaled
    // save.
    Size output = paper;
    if (!installedWebSize->outputSize(paper, manager.resolution(), doc_.limits(), output))
        return;
    std::string path;
    if (!choosePath(path))
        return;
    DocSettings &settings = CZarelDoc::settings();
    const WaitCursor wait;
    // The setting is held to 0 to 10 generations: a stored 25 counts as 10 and a stored -3 as 0.
    WebHistoryFile history(*this, output, std::clamp(settings.historyCount, 0, 10));
    history.backupRoot = settings.backupPath;
    if (history.save(path) && history.count() >= 0)
        logTrace("HistoryFile: rename \"" + path + "\".\n");
}

bool SaveForWeb::choosePath(std::string &path) {
    DocSettings &settings = CZarelDoc::settings();
    DocFrame &frame = CZarelDoc::frame();
    const std::string title = doc_.title().toStdString();
    // A document titled with a .png name starts on filter 3; one of a type outside the three web
    // types gets 0 and falls back to the filter used last.
    std::int32_t filter = filterOfType(FileTypeNames::indexOf(title));
    if (filter == 0)
        filter = webSaveFilterIndex();
    path = joinPath(settings.imageSavePath, getFileTitle(title));
    if (!frame.saveFileDialog(path, kFilter, filter, {}))
        return false;
    // A bare name "cat" with filter 3 becomes "cat.png", and a filter outside 1 to 3 takes entry
    // 0, ".bmp". This has to come before the overwrite question and the JPEG test, which both need
    // the final name.
    if (getFileExt(path).empty())
        path += kExtOfFilter[filter >= 1 && filter <= 3 ? filter : 0];
    // The file dialog asks only about a name typed with its extension; this asks every time.
    if (!confirmOverwrite(path))
        return false;
    // Folder and filter are remembered before the JPEG options are asked, so cancelling those
    // still keeps both for the next save.
    settings.imageSavePath = getFolder(path);
    webSaveFilterIndex() = filter;
    if (FileTypeNames::indexOf(path) != FileTypeNames::kJpeg)
        return true;
    // The dialog works on a copy with grey and progressive switched off, so cancelling leaves the
    // document's options as they were. An accepted copy must be stored back, because saveImageAs()
    // reads doc_.jpeg and is not handed the options.
    JpegOptions options = doc_.jpeg;
    options.grey = 0;
    options.progressive = 0;
    if (!frame.jpegOptionsDialog(options))
        return false;
    doc_.jpeg = options;
    return true;
}

bool SaveForWeb::writeWebImage(const std::string &path, Size output) {
    BMPIF *composite = doc_.compositeImage();
    if (composite == nullptr || !composite->isValid())
        return false;
    const Size size = composite->getSize();
    if (size.w == output.w && size.h == output.h)
        return saveImageAs(path, *composite);
    Dib32 scaled;
    bool made = false;
    try {
        // A size of zero or less never reaches create(), and running out of memory is turned into
        // the same warning as a failed create, so no exception leaves the write step.
        made = output.w > 0 && output.h > 0 && scaled.create(output.w, output.h, true);
    } catch (const std::bad_alloc &) {
        made = false;
    }
    if (!made) {
        threadSink().warning(AppException::messageOf(3));
        return false;
    }
    // Wraps the bitmap by pointer, so scaled must stay alive until saveImageAs() has finished with
    // target.
    DibRefBMPIF target(&scaled);
    if (!scaleImageHQ32(appServices().cpuLevel, composite, &target, composite->getRect(),
                        target.getRect()))
        return false;
    return saveImageAs(path, target);
}

bool SaveForWeb::saveImageAs(const std::string &path, BMPIF &image) {
    const std::int32_t type = FileTypeNames::indexOf(path);
    File file;
    if (!file.open(path, File::ModeCreate | File::ModeReadWrite | File::ShareExclusive |
                             File::TypeBinary)) {
        threadSink().warning(AppException::messageOf(22));
        return false;
    }
    bool written = false;
    switch (type) {
    case FileTypeNames::kBmp:
        // The saveBmp32 setting chooses between the two BMP writers; the other two formats ignore
        // it.
        written = CZarelDoc::settings().saveBmp32 ? writeBmpFile(file, image)
                                                  : writeBmpFile24(file, image);
        break;
    case FileTypeNames::kJpeg:
        written = Jpeg6bFileSaverBMPIF(image).save(file, doc_.jpeg);
        break;
    case FileTypeNames::kPng:
        written = PngFileSaverBmp(file, image, true).save();
        break;
    default:
        threadSink().warning(AppException::messageOf(2));
        return false;
    }
    if (!written)
        return false;
    logInfo("CZarelDoc: save as web file. \"" + path + "\"\n");
    return true;
}

} // namespace morvane
