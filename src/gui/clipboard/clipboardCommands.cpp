/*
 * Moves pictures between a paper and the desktop clipboard. A copy asks the paper for its blocks,
 * gathers them in one QMimeData and installs that as the last step, so a failed copy leaves the
 * clipboard as it was. A paste takes the contents from ClipboardWatch, checks the private blocks,
 * picks the best picture on offer, settles its alpha and depth, and hands the result to the
 * ClipPasteSender, which makes the layer or paper.
 */
#include "gui/clipboard/clipboardCommands.h"

#include "core/base/blkPlanes.h"
#include "core/base/gbmp.h"
#include "core/base/messageSink.h"
#include "core/cmd/paperIF.h"
#include "core/fileio/clipBlockReader.h"
#include "core/fileio/clipBlockWriter.h"
#include "gui/clipboard/clipPasteSender.h"
#include "gui/clipboard/clipboardImage_p.h"
#include "gui/clipboard/clipboardWatch_p.h"
#include "gui/clipboard/pasteAlphaDialog_p.h"
#include "gui/fileio/clipFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>

namespace morvane {

namespace {

// Two separate numberings: the first six constants are the block kinds asked of the paper, the
// kSlot ones index ClipFormats. They do not always agree: the layer record is built as kind 3 but
// stored under slot 2.
constexpr std::int32_t kPaperImage = 0;
constexpr std::int32_t kPaperAttr = 1;
constexpr std::int32_t kLayerAttrRenamed = 3;
constexpr std::int32_t kLayerImage = 4;
constexpr std::int32_t kChannel0 = 5;
constexpr std::int32_t kChannel1 = 6;
constexpr std::int32_t kSlotPaperAttr = 1;
constexpr std::int32_t kSlotLayerAttr = 2;
constexpr std::int32_t kSlotChannel0 = 5;
constexpr std::int32_t kSlotChannel1 = 6;
constexpr const char *kBmpType = "image/bmp";
constexpr const char *kPngType = "image/png";

QString typeOf(const ClipFormats &formats, std::int32_t slot) {
    return QString::fromStdString(formats[slot]);
}

void errorLine(const std::string &text) {
    threadSink().error(text);
}

std::vector<std::uint8_t> build(PaperIF &paper, std::int32_t kind, std::intptr_t argument,
                                std::int32_t &code) {
    // Reset first, so the number in an error line belongs to this call and not to an earlier one.
    // Callers take an empty block as failure.
    code = 0;
    return paper.clipboardBlock(ClipBlockWriter::instance(), kind, argument, &code);
}

void putBytes(QMimeData &data, const QString &type, const std::vector<std::uint8_t> &bytes) {
    // QByteArray copies the bytes here, so the vector need not outlive the call.
    data.setData(type, QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size())));
}

// The picture under both the desktop's image type and the exact packed bytes.
bool putPicture(QMimeData &data, const std::vector<std::uint8_t> &dib) {
    // The conversion doubles as a check: a block that cannot be read as a DIB adds neither format
    // to the set.
    const QImage image = ClipboardImage::toQImage(dib);
    if (image.isNull())
        return false;
    data.setImageData(image);
    putBytes(data, kPackedDibType, dib);
    return true;
}

// The paper attributes into the set; false (with a line) when they cannot be built.
bool putPaperAttr(PaperIF &paper, const ClipFormats &formats, QMimeData &data) {
    std::int32_t code = 0;
    const std::vector<std::uint8_t> block = build(paper, kPaperAttr, 0, code);
    if (block.empty()) {
        errorLine("copyClipboard: fail to create CF_PAPERATTR. (err=" + std::to_string(code) +
                  ")\n");
        return false;
    }
    putBytes(data, typeOf(formats, kSlotPaperAttr), block);
    return true;
}

// What a paste reads: this program's own copy, or another program's data as it is read.
std::shared_ptr<const QMimeData> clipboardData() {
    return ClipboardWatch::instance().contents();
}

std::vector<std::uint8_t> bytesOf(const QMimeData &data, const QString &type) {
    const QByteArray bytes = data.data(type);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The private blocks that pass their framing checks; the others count as absent.
ClipBlocks readBlocks(const QMimeData &data, const ClipFormats &formats) {
    ClipBlocks blocks;
    std::size_t length = 0;
    std::vector<std::uint8_t> bytes = bytesOf(data, typeOf(formats, kSlotPaperAttr));
    // A check returns 0 when the block passes and sets length to the part that counts; bytes
    // beyond it are dropped.
    if (ClipBlockReader::checkPaperAttr(bytes.data(), bytes.size(), length) == 0)
        blocks.paperAttr.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    bytes = bytesOf(data, typeOf(formats, kSlotLayerAttr));
    if (ClipBlockReader::checkLayerAttr(bytes.data(), bytes.size(), length) == 0)
        blocks.layerAttr.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    bytes = bytesOf(data, typeOf(formats, kSlotChannel0));
    // Only the size of a channel block is checked, so it is taken whole.
    if (ClipBlockReader::checkData(bytes.size()) == 0)
        blocks.channel0 = std::move(bytes);
    bytes = bytesOf(data, typeOf(formats, kSlotChannel1));
    if (ClipBlockReader::checkData(bytes.size()) == 0)
        blocks.channel1 = std::move(bytes);
    return blocks;
}

// The clipboard's picture: this program's packed DIB when it is there and sound, else a
// .bmp file through the program's own reader (exact pixels and alpha), else the desktop's
// image or a PNG file from any program.
bool readPicture(const QMimeData &data, GBMP &out) {
    // A source that is present but unreadable does not end the search; control falls through to
    // the next one.
    if (data.hasFormat(kPackedDibType) &&
        ClipboardImage::fromPackedDib(bytesOf(data, kPackedDibType), out))
        return true;
    if (data.hasFormat(kBmpType)) {
        const std::vector<std::uint8_t> file = bytesOf(data, kBmpType);
        if (out.loadMemory(file.data(), file.size()))
            return true;
    }
    QImage image;
    if (data.hasImage())
        image = qvariant_cast<QImage>(data.imageData());
    else if (data.hasFormat(kPngType))
        image.loadFromData(data.data(kPngType), "PNG");
    bool hasAlpha = false;
    // The flag is not needed here, because out already tells the same by its depth: 32 bits with
    // alpha, 24 without. With no source found, image is still null and the result is false.
    return ClipboardImage::fromQImage(image, out, hasAlpha);
}

// Settles the alpha of a 32-bit picture that did not come with both attribute blocks: kept
// or made opaque as the user answers; false when the user cancels.
bool settleAlpha(BMP &image, bool ask, const AlphaQuestion &question) {
    if (image.bitCount() != 32 || !ask)
        return true;
    bool transparent = false;
    // A missing question counts as a cancel. The answer is read only after the question returns
    // true; transparent keeps the pixels as they are, otherwise makeOpaque must succeed.
    if (!question || !question(transparent))
        return false;
    return transparent || image.makeOpaque();
}

} // namespace

AlphaQuestion alphaDialog(QWidget *parent) {
    // Only the pointer is captured, so parent must still exist when the question is asked.
    return [parent](bool &transparent) { return askPasteAlpha(parent, transparent); };
}

bool copyClipboardDIB(PaperIF &paper, const ClipFormats &formats) {
    std::int32_t code = 0;
    const std::vector<std::uint8_t> dib = build(paper, kPaperImage, 0, code);
    auto data = std::make_unique<QMimeData>();
    if (dib.empty() || !putPicture(*data, dib)) {
        errorLine("copyClipboardDIB: fail to copy CF_DIB. (err=" + std::to_string(code) + ")\n");
        return false;
    }
    // The result is ignored on purpose of the return value: the copy succeeds with the picture
    // alone, and the error line has already been written.
    putPaperAttr(paper, formats, *data);
    // The clipboard takes ownership of the object, hence release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool copyClipboardLayer(PaperIF &paper, std::int32_t layer, const ClipFormats &formats) {
    std::int32_t code = 0;
    const std::vector<std::uint8_t> dib = build(paper, kLayerImage, layer, code);
    auto data = std::make_unique<QMimeData>();
    if (dib.empty() || !putPicture(*data, dib)) {
        threadSink().warning(
            "copyClipboardLayer: fail to copy CF_LAYERDIB. (err=" + std::to_string(code) + ")\n");
        return false;
    }
    putPaperAttr(paper, formats, *data);
    // The request travels as an address inside an integer argument, so it has to stay alive until
    // build returns.
    const ClipRenameRequest rename{layer, ClipRenameRequest::kRename, "%s (コピー)"};
    const std::vector<std::uint8_t> record =
        build(paper, kLayerAttrRenamed, reinterpret_cast<std::intptr_t>(&rename), code);
    if (record.empty())
        errorLine("copyClipboardLayer: fail to create CF_LAYERATTR. (err=" + std::to_string(code) +
                  ")\n");
    else
        putBytes(*data, typeOf(formats, kSlotLayerAttr), record);
    // The second plane goes only with the first: a paste needs both.
    const std::vector<std::uint8_t> first = build(paper, kChannel0, layer & 0xFFFF, code);
    if (!first.empty()) {
        putBytes(*data, typeOf(formats, kSlotChannel0), first);
        const std::vector<std::uint8_t> second =
            build(paper, kChannel1, (layer & 0xFFFF) | 0x10000, code);
        if (!second.empty())
            putBytes(*data, typeOf(formats, kSlotChannel1), second);
    }
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool cutLayer(PaperIF &paper, ClipPasteSender &sender, const ClipFormats &formats) {
    const std::int32_t mask = paper.currentMask();
    BlkPlaneA8 *image = paper.maskImage(mask);
    // The bounds themselves are not used; the call only tells whether the mask has a non-zero
    // pixel.
    Box content;
    if (!image || !image->planeNonZeroBounds(0, content))
        return false;
    const std::int32_t layer = paper.activeLayer();
    // Copying comes first, so a failed copy leaves the layer uncut. If the cut then fails, the
    // clipboard already holds the new copy.
    if (!copyClipboardLayer(paper, layer, formats))
        return false;
    return sender.cutSelection(layer, mask);
}

bool pasteClipboard(ClipPasteSender &sender, bool asLayer, const ClipFormats &formats,
                    const AlphaQuestion &ask) {
    const std::shared_ptr<const QMimeData> data = clipboardData();
    if (!data)
        return false;
    ClipBlocks blocks = readBlocks(*data, formats);
    // Checked before the picture is decoded, so a paste as a paper that lacks a block ends without
    // asking the user anything.
    if (!asLayer && !blocks.hasBothAttributes())
        return false;
    GBMP picture;
    if (!readPicture(*data, picture))
        return false;
    // Declared outside the branch because image may point to it until the sender has run.
    BMP wide;
    BMP *image = &picture;
    if (picture.bitCount() == 32) {
        // With both attribute blocks present the alpha is kept without a question.
        if (!settleAlpha(picture, !blocks.hasBothAttributes(), ask))
            return false;
    } else {
        // Other depths are widened to 32 bits, the depth newLayerFromClip takes.
        if (!picture.copyTo32(wide, false, BMP::pixelTypeFromBits(picture.bitCount())))
            return false;
        image = &wide;
    }
    // One channel without the other is dropped, so the sender gets both or neither.
    if (!blocks.hasBothChannels()) {
        blocks.channel0.clear();
        blocks.channel1.clear();
    }
    return asLayer ? sender.newLayerFromClip(sender.activeLayer(), *image, blocks)
                   : sender.newPaperFromClip(*image, blocks);
}

std::int32_t newPaperFromClipDib(ClipPasteSender &sender, const ClipFormats &formats,
                                 const AlphaQuestion &ask) {
    const std::shared_ptr<const QMimeData> data = clipboardData();
    GBMP picture;
    if (!data || !readPicture(*data, picture))
        return 0;
    const ClipBlocks blocks = readBlocks(*data, formats);
    // Unlike pasteClipboard, either attribute block alone is enough to skip the question. The
    // blocks serve only this test and are not passed on.
    if (!settleAlpha(picture, blocks.paperAttr.empty() && blocks.layerAttr.empty(), ask))
        return -1;
    BMP converted;
    BMP *image = &picture;
    const std::int32_t bits = picture.bitCount();
    // Depths 1 and 4 are raised to 8 bits and 16 to 32; 8, 24 and 32 go to the sender unchanged.
    if (bits == 1 || bits == 4) {
        if (!converted.convertTo8(picture))
            return 0;
        image = &converted;
    } else if (bits == 16) {
        if (!picture.copyTo32(converted, false, BMP::pixelTypeFromBits(bits)))
            return 0;
        image = &converted;
    }
    return sender.newPaperFromBmp(*image) ? 1 : 0;
}

bool clipboardHasImage() {
    // Only type names are compared and no data is decoded, so a paste can still fail after this
    // returns true.
    const QStringList formats = ClipboardWatch::instance().formats();
    return formats.contains(kPackedDibType) || formats.contains(ClipFormats::kImageType) ||
           formats.contains(kBmpType) || formats.contains(kPngType);
}

} // namespace morvane
