/*
 * Saves the active layer as a BMP or PNG file and loads an image file as a new layer. Saving asks
 * for a path and hands it to a history file, whose write step calls back into saveLayerImage.
 * Loading reads the image, brings it to a pixel format the new-layer command takes, builds an
 * attribute record beside it and sends both. The folder and file type of a save are remembered in
 * shared settings, and only once the save has succeeded.
 */
#include "gui/doc/layerFileCommands.h"

#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmp.h"
#include "core/base/bmpWriter.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/base/rowCacheAccessor.h"
#include "core/cmd/historyFile.h"
#include "core/cmd/paperIF.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/paperFileWriter.h"
#include "core/fileio/pngFileSaver.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/doc/docSender.h"
#include "gui/doc/singleColorDefaults.h"
#include "gui/doc/zarelDoc.h"
#include "platform/file.h"
#include "platform/memoryFile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace morvane {

namespace {

constexpr std::uint32_t kLayerFlags = 1;
constexpr std::int32_t kSingleColorType = 2;
// The flag a single-colour layer's attribute record carries in a layer packet.
constexpr std::int32_t kSingleColorRequest = 0x1000000;

// The order of the types matters: saveLayer takes filter 2 as PNG and any other as BMP when it
// adds the extension.
const char kSaveFilter[] = "BMP files (*.bmp)|*.bmp|PNG files (*.png)|*.png||";
const char kLoadFilter[] = "BMP files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|PNG files "
                           "(*.png)|*.png|画像 files (*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png||";

// Writes the image as the type of the path's extension; false with a message for a type
// that cannot hold a layer (the writers report their own failures).
bool writeLayerFile(File &file, BMPIF &image, DocSender &doc) {
    // The type comes from the open file's own path, not from the dialog's filter, so a typed
    // extension decides the format.
    switch (FileTypeNames::indexOf(file.path())) {
    case FileTypeNames::kBmp:
        return writeBmpFile(file, image);
    case FileTypeNames::kPng: {
        PngFileSaverBmp saver(file, image, true);
        return saver.save();
    }
    default:
        doc.warn("この機能はサポートされていません。 (2)\n");
        return false;
    }
}

// The save that keeps backup generations; its write step writes one layer.
class LayerHistoryFile final : public HistoryFileEx {
public:
    // The layer and the grey choice are fixed here because write is given only a path. The
    // commands object is held by reference and must outlive the save.
    LayerHistoryFile(LayerFileCommands &commands, std::int32_t layer, bool grey,
                     std::int32_t generations)
        : HistoryFileEx(generations), commands_(commands), layer_(layer), grey_(grey) {}

protected:
    bool write(const std::string &path) override {
        return commands_.saveLayerImage(path, layer_, grey_);
    }

private:
    LayerFileCommands &commands_;
    std::int32_t layer_;
    bool grey_;
};

// An attribute-only layer block written into memory; empty when it cannot be written.
std::vector<std::uint8_t> layerInfoBlock(const LayerInfo &info) {
    // An exception counts as a failed write and also gives the empty block, so callers have one
    // case to handle.
    try {
        ScratchFile scratch;
        if (scratch.isOpen() && BlockFileWriter::writeLayerInfoHead(scratch.file(), info) == 0)
            return scratch.bytes();
    } catch (...) {
    }
    return {};
}

// The bitmap that becomes the layer: a transparent palette index or key colour made
// transparent, 1- and 4-bit images widened to 32 bits, 16-bit ones as File > Open widens them
// (the new-layer command takes no 16-bit pixels). Null with a message on failure.
BMP *layerBitmap(BMP &read, BMP &converted, const PngColorKey &key, const std::string &path,
                 DocSender &doc) {
    // The result points at one of the caller's two bitmaps, so both must live as long as it is
    // used. The key tests come first, because a keyed image needs an alpha channel whatever its
    // depth.
    const std::int32_t bits = BMP::bitsOfPixelType(read.pixelType);
    if (key.index >= 0 && key.index < read.colorCount && paletteKeyToAlpha(read, converted, key))
        return &converted;
    if (keyColorToAlpha(read, converted, key))
        return &converted;
    // This test must stand before the one for 8 bits and more, which would hand a 16-bit image on
    // without widening it.
    if (bits == 16) {
        if (normalisePixelType(read))
            return &read;
        doc.warn("ファイルの読み込みに失敗しました！\n  file=" + path + "\n");
        return nullptr;
    }
    if (bits >= 8)
        return &read;
    if (!read.copyTo32(converted, false, read.pixelType)) {
        doc.warn("パレット画像の読み込みに失敗しました！");
        return nullptr;
    }
    return &converted;
}

} // namespace

const CommandTable<LayerFileCommands> &LayerFileCommands::table() {
    using T = LayerFileCommands;
    static const CommandTable<T> t = {
        {kSaveLayer, kLoadLayer, &T::onCommand, &T::rule},
        {kSaveGreyLayer, kSaveGreyLayer, &T::onCommand, &T::rule},
    };
    return t;
}

bool LayerFileCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool LayerFileCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

void LayerFileCommands::rule(int id, CommandState &state) {
    if (id == kLoadLayer) {
        // Loading accepts a folder as the active layer, since it adds a layer and leaves the
        // active one's pixels alone.
        state.enabled = doc_.checkEditable(EditFlag::kDraws | EditFlag::kFolderOk) == 0;
        return;
    }
    state.enabled = doc_.checkEditable(kLayerFlags) == 0;
    // The layer is read only when the general check has passed. A grey save then also needs the
    // single-colour type.
    if (state.enabled && id == kSaveGreyLayer) {
        PaperIF &m = doc_.manager();
        LayerInfo info;
        resetLayerInfo(info, 0);
        state.enabled = m.layerInfo(m.activeLayer(), info) && info.type == kSingleColorType;
    }
}

void LayerFileCommands::onCommand(int id) {
    if (id == kLoadLayer)
        loadLayer();
    else
        saveLayer(id == kSaveGreyLayer);
}

bool LayerFileCommands::saveLayer(bool grey) {
    PaperIF &m = doc_.manager();
    const std::int32_t layer = m.activeLayer();
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!m.layerInfo(layer, info))
        return false;
    // The type is tested again here because saveLayer can be called without going through the
    // rule.
    if (grey && info.type != kSingleColorType)
        return false;
    DocSettings &settings = CZarelDoc::settings();
    LayerFileSettings &files = LayerFileSettings::instance();
    // A document without a folder of its own falls back to the folder of the last saved image. The
    // suggested name joins the document's title and the layer's name, as in "page_ink".
    std::string folder = getFolder(document_.filePath());
    if (folder.empty())
        folder = settings.imageSavePath;
    std::string path = joinPath(folder, getFileTitle(document_.title()) + "_" + info.name);
    std::int32_t filter = files.saveFilterIndex;
    if (!dialogs_.saveFile(path, kSaveFilter, filter,
                           grey ? "レイヤのグレイスケール保存" : "レイヤの保存"))
        return false;
    // A name typed with an extension was already confirmed by the dialog itself.
    if (getFileExt(path).empty()) {
        // The dialog saw the name without its extension, so it could not ask about the file that
        // will really be written. The question must therefore follow the extension.
        path += filter == 2 ? ".png" : ".bmp";
        if (!confirmOverwrite(path))
            return false;
    }
    // The number of backup generations is held between 0 and 10, so a setting of 25 keeps 10 and a
    // negative one keeps none.
    LayerHistoryFile history(*this, layer, grey, std::clamp(settings.historyCount, 0, 10));
    history.backupRoot = settings.backupPath;
    // The call to save is where the layer gets written, through LayerHistoryFile::write. A failure
    // returns before the settings below are touched.
    if (!history.save(path))
        return false;
    if (history.count() >= 0)
        logTrace("HistoryFile: rename \"" + path + "\".\n");
    settings.imageSavePath = getFolder(path);
    files.saveFilterIndex = filter;
    return true;
}

bool LayerFileCommands::saveLayerImage(const std::string &path, std::int32_t layer, bool grey) {
    try {
        File file;
        if (!file.open(path, File::ModeCreate | File::ModeReadWrite | File::ShareExclusive)) {
            doc_.warn("ファイルの新規作成に失敗しました！ (22)\n");
            return false;
        }
        // The copy is owned here and the image adapters below only point into it, so it must
        // outlive them.
        const std::unique_ptr<BlkPlaneBGRA8> copy = doc_.manager().layerOverPaper(layer);
        if (!copy) {
            doc_.warn("レイヤ画像作成に失敗しました！\n");
            return false;
        }
        bool written = false;
        if (grey) {
            // The ink is the alpha plane; inverted it reads dark on a white ground. The copy
            // is ours, so the layer itself is not touched.
            BlkImgChannel *ink = copy->plane(copy->alphaIndex());
            // The mask flips the top byte of each pixel, the alpha, and leaves the colour bytes
            // alone: an alpha of 200 becomes 55. The flip must come before the accessor reads the
            // plane.
            if (!ink || !copy->xorBox(copy->box(), 0xFF000000))
                return false;
            RowCacheAccessor image(ink);
            written = writeLayerFile(file, image, doc_);
        } else {
            BlkPlaneCachedBMPIF image(copy.get());
            written = writeLayerFile(file, image, doc_);
        }
        if (!written)
            return false;
        // The file is closed inside the try block, so an exception from closing also returns false
        // instead of being logged as a save.
        file.close();
    } catch (...) {
        return false;
    }
    logInfo("CZarelDoc: save layer. \"" + path + "\"\n");
    return true;
}

bool LayerFileCommands::loadLayer() {
    LayerFileSettings &files = LayerFileSettings::instance();
    std::string path;
    if (!dialogs_.openFile(path, "レイヤを開く", kLoadFilter, files.loadPath,
                           files.loadFilterIndex))
        return false;
    return loadLayerFile(path);
}

// Takes a path directly, so a file can be loaded without the open dialog. It returns false when
// reading or converting fails or the user cancels the question about grey images.
bool LayerFileCommands::loadLayerFile(const std::string &path) {
    BMP read;
    PngColorKey key;
    // A negative index means no transparent palette entry; layerBitmap tests for it. The reader
    // reaches the key through the pointer in info, so key must stay alive during the read.
    key.index = -1;
    ImageFileInfo info;
    info.transparencyKey = &key;
    {
        File file;
        FileException error(FileCause::Generic, 0, path);
        if (!file.open(path, File::ModeRead | File::ShareDenyWrite, &error)) {
            // The cause follows: not there, not the user's to read, not a file.
            doc_.warn("ファイルを開けませんでした！\n  file=" + path + "\n" +
                      std::string(fileCauseText(error.cause())) + "\n");
            return false;
        }
        bool ok = false;
        // The cause stays None when the reader gives no reason, and the message then leaves out
        // the cause line.
        FileCause cause = FileCause::None;
        try {
            ok = readImageFile(read, file, &info, &cause);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            doc_.warn("ファイルの読み込みに失敗しました！\n  file=" + path + "\n" +
                      (cause == FileCause::None ? std::string()
                                                : std::string(fileCauseText(cause)) + "\n"));
            return false;
        }
    }
    BMP converted;
    BMP *bitmap = layerBitmap(read, converted, key, path, doc_);
    if (!bitmap)
        return false;

    LayerInfo record;
    record.init(0, 255, 0);
    record.name = getFileTitle(path);
    // The size comes from the bitmap that will be sent, which may be the converted one. A BMP
    // stored top down has a negative height, so -600 must become 600 here.
    record.rect = {0, 0, bitmap->headerWidth(), std::abs(bitmap->headerHeight())};
    // Only a grey image without alpha may be ink; the user says whether it is.
    if (info.flag1 && !info.flag2) {
        bool singleColor = false;
        // Cancelling the question gives up the whole load; no layer is made with a guessed type.
        if (!dialogs_.askGreyLayerKind(singleColor))
            return false;
        if (singleColor) {
            record.type = kSingleColorType;
            // A single-colour layer takes its colour from the shared defaults, because a grey
            // image supplies only the density of the ink.
            record.color = SingleColorDefaults::instance().color;
            record.request |= kSingleColorRequest;
        }
    }
    // The block carries the name, size and type beside the pixels. It may be empty, and the
    // command is still sent with the bitmap.
    const std::vector<std::uint8_t> block = layerInfoBlock(record);
    return senders_.cmdNewLayerFromBmp(doc_.manager().activeLayer(), *bitmap, {}, block);
}

} // namespace morvane
