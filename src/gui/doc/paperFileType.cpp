/*
 * Connects the document to the paper and PSD file code. Loading runs through document commands,
 * while saving builds a view source with the guides, grid and selection state, wraps it with the
 * path in a writer, and lets the document's paper interface call that writer back with a save
 * request. The writer translates the request into the file code's arguments and returns a result
 * code; any code other than success is shown to the user. The paper handlers take effect once they
 * are installed for their file type.
 */
#include "gui/doc/paperFileType.h"

#include "gui/doc/docView.h"
#include "gui/doc/docViewSource.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/paperIF.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/paperFileWriter.h"
#include "core/fileio/psdExport.h"
#include "core/fileio/recordingPages.h"
#include "core/fileio/scriptFileType.h"
#include "gui/doc/zarelDoc.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

// The recording as the paper file writer takes it: the complete commands of the stream.
bool copyRecording(const CmdStream &stream, RecordingPages &out) {
    out.commandCount = stream.commandCount();
    // Counts down the bytes still to copy; whatever lies from the last packet's start onwards is
    // left out.
    std::uint32_t left = stream.lastPacketStart();
    for (const auto &page : stream.pages()) {
        if (left == 0)
            break;
        if (!page || !page->isValid())
            return false;
        // The last page is usually taken in part. With 100 bytes left and both page limits at 64,
        // the first page gives 64 and the second 36.
        const std::uint32_t n = std::min({left, page->capacity(), RecordingPages::kPageSize});
        if (!out.append(page->data(), n))
            return false;
        left -= n;
    }
    // False when the pages ran out before the expected length was reached, so a short recording is
    // never passed on as complete.
    return left == 0;
}

// Writes a paper or PSD file at the path it is given (the save routine's file beside the
// target).
class PaperFileWriter final : public PaperSaveWriter {
public:
    // Both arguments are kept as references, so the path and the view must outlive the writer; the
    // callers here hold them until the save returns.
    PaperFileWriter(const std::string &path, const DocViewCallback &view)
        : path_(path), view_(view) {}

    std::int32_t savePaper(const SaveRequest &request) override {
        RecordingPages pages;
        const bool withRecording =
            request.recorder != nullptr && (request.contents & PaperContent::kRecording) != 0;
        // Copied before the file is opened, so a failure here leaves the target path untouched.
        // The pages are a local that args only points to, and they live until the write is over.
        if (withRecording && !copyRecording(*request.recorder, pages))
            return BlockCode::kNoMemory;
        File file;
        if (!file.open(path_, File::ModeCreate | File::ModeReadWrite | File::ShareExclusive))
            return BlockCode::kCannotCreate;
        std::unique_ptr<DibBMPIF> thumbnail;
        // The casts drop const only because the adapter and the arguments take plain pointers.
        // Without a thumbnail in the request, args receives null.
        if (request.thumbnail != nullptr)
            thumbnail = std::make_unique<DibBMPIF>(const_cast<Dib32 *>(request.thumbnail), true);
        PaperFileArgs args;
        args.recording = withRecording ? &pages : nullptr;
        args.paper = const_cast<Paper *>(request.paper);
        args.flags = request.contents;
        args.viewSource = &view_;
        args.thumbnail = thumbnail.get();
        args.progress = request.progress;
        const std::int32_t code = BlockFileWriter::savePaperSafe(file, args);
        if (code != BlockCode::kOk)
            return code;
        file.flush();
        file.close();
        return BlockCode::kOk;
    }
    // Scripts are not written by this writer, so the request is answered with a code and no file
    // is touched.
    std::int32_t saveScript(const SaveRequest &) override { return PaperIF::kNotSupported; }
    // level: the PSD writer's compatibility level; options: its option bits.
    std::int32_t savePsd(const SaveRequest &request, std::int32_t level,
                         std::int32_t options) override {
        std::unique_ptr<DibBMPIF> thumbnail;
        if (request.thumbnail != nullptr)
            thumbnail = std::make_unique<DibBMPIF>(const_cast<Dib32 *>(request.thumbnail), true);
        PaperFileArgs args;
        args.paper = const_cast<Paper *>(request.paper);
        // The request's own contents are not passed on: a PSD gets the paper flag alone and no
        // recording.
        args.flags = SaveRequest::kPaper;
        args.viewSource = &view_;
        args.thumbnail = thumbnail.get();
        args.progress = request.progress;
        std::int32_t code = 0;
        // This call takes the path rather than an open file and reports its result through code.
        savePSDSafe(path_, args, level, static_cast<std::uint32_t>(options), code);
        return code;
    }

private:
    const std::string &path_;
    const DocViewCallback &view_;
};

// Tells that a save failed with the code of the writer.
void warnSaveFailed(std::int32_t code, const std::string &path) {
    // Holds only the fixed text and the number: at most 56 bytes in UTF-8 with an 11-character
    // code, plus the terminator. The path is appended afterwards as a string, so its length does
    // not matter here.
    char text[64];
    std::snprintf(text, sizeof text, "保存に失敗しました！ (err=%d)\n  file=", code);
    threadSink().warning(std::string(text) + path + "\n");
}

bool loadPaperByType(FileTypeDocument &document, File &file, Box &out) {
    auto *doc = dynamic_cast<CZarelDoc *>(&document);
    // Short-circuiting fixes the order: the paper is loaded only after the global begin command
    // has succeeded.
    if (doc == nullptr || !doc->cmdGlobalBegin() || !doc->cmdLoadPaper(file))
        return false;
    // The loaded recording goes on from a new beginning that carries the environment.
    if (doc->docCmdMngr().isRecording())
        doc->cmdGlobalBegin();
    // Read after loading, so the box has the size of the loaded paper.
    out = Box::fromSize(doc->paperIF().paperSize());
    return true;
}

// The box and the number belong to the handler's signature and are ignored; the whole paper is
// saved.
bool savePaperByType(FileTypeDocument &document, const std::string &path, Box, std::int32_t) {
    auto *doc = dynamic_cast<CZarelDoc *>(&document);
    if (doc == nullptr)
        return false;
    const DocViewSource view = DocViewSource::of(*doc);
    PaperFileWriter writer(path, view);
    const std::int32_t code = doc->paperIF().savePaper(writer, 0);
    if (code == BlockCode::kOk)
        return true;
    warnSaveFailed(code, path);
    return false;
}

} // namespace

bool savePsdDocument(CZarelDoc &doc, const std::string &path) {
    // PSD has no paper colour: one other than white becomes a layer first (an undoable
    // command), so that the file's layers show the paper as the composite does.
    if ((doc.paperIF().paperColour() & 0xFFFFFF) != 0xFFFFFF) {
        // The answer is not used: this only announces the conversion, which then goes ahead. A
        // question that can stop the save follows only if the conversion fails, and declining it
        // returns false without the save warning.
        threadSink().confirm("白以外の用紙色が使用されています。\n"
                             "互換性のため用紙色はレイヤに変換されます。\n");
        if (!doc.cmdPaperColorToLayer() &&
            threadSink().confirmWindow("用紙色のレイヤ変換に失敗しました...\n\n"
                                       "PSD での保存を続行しますか？\n") != BoxResult::Ok)
            return false;
    }
    const DocViewSource view = DocViewSource::of(doc);
    PaperFileWriter writer(path, view);
    const std::uint32_t options = CZarelDoc::settings().psdSaveNoSelect ? kPsdSaveNoSelection : 0;
    const std::int32_t code =
        doc.paperIF().savePsd(writer, 0, kPsdWriterLevel, static_cast<std::int32_t>(options));
    if (code == BlockCode::kOk)
        return true;
    warnSaveFailed(code, path);
    return false;
}

DocViewSource DocViewSource::of(CZarelDoc &doc) {
    const DocView *view = doc.activeDocView();
    // Without an active view the selection counts as shown, and the grid and guide style keep
    // their defaults.
    DocViewSource source(doc.guides, view == nullptr || view->selectionShown());
    if (view != nullptr) {
        GridSettings grid;
        view->gridAndGuideStyle(grid, source.gridShown_, source.guideStyle_);
        source.grid_ = grid;
    }
    return source;
}

bool DocViewSource::getGuideHeader(GuideHeader &out) const {
    if (guides_.empty())
        return false;
    out = guideStyle_;
    // Set after the style is copied, which would otherwise overwrite it. The count is capped to
    // fit 16 bits: 70000 guides are stored as 65535.
    out.count = static_cast<std::uint16_t>(std::min<std::size_t>(guides_.size(), 0xFFFF));
    out.lineSize = GuideHeader::kLineSize;
    return true;
}

bool DocViewSource::getGuide(std::int32_t index, GuideLine &out) const {
    // Indices start at 0; the first one past the end answers false and leaves out unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= guides_.size())
        return false;
    out = guides_[static_cast<std::size_t>(index)];
    return true;
}

bool installPaperFileType() {
    // The order is probe, load, save; the result tells whether the installation succeeded.
    return installFileTypeHandlers(FileTypeNames::kPaper,
                                   {probePaperFile, loadPaperByType, savePaperByType});
}

} // namespace morvane
