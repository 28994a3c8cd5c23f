/*
 * Walks the block structure of a GIF without decoding pixels and keeps the results in members that
 * a decoding subclass shares. After readHeader(), the scan takes one introducer byte at a time:
 * '!' starts an extension, ',' an image, and ';' ends the file. Format errors are recorded by
 * fail(), whose false return is passed up the calls until guarded() turns it into a warning.
 * reportFrameInfo() then derives the public frame fields from the counts and the first image's
 * graphic control.
 */
#include "core/fileio/gifFileCore.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/fileio/imageFileInfo.h"
#include "platform/file.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// GIF stores 16-bit numbers low byte first, and building the value from bytes works on any host:
// 0x40, 0x01 gives 0x0140, which is 320.
std::uint16_t le16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

GifFileCore::GifFileCore(File &f) : sink(&threadSink()), path(f.path()), file(&f), input_(f) {}

GifFileCore::~GifFileCore() = default;

// The caller's array needs room for 256 entries, the largest table there can be. Stored bytes are
// red, green, blue, so 0x11, 0x22, 0x33 comes out as 0x00332211.
std::int32_t GifFileCore::getPalette(std::uint32_t *out) const {
    const bool local = localCount_ > 0;
    const std::int32_t count = local ? localCount_ : globalCount_;
    const auto &table = local ? localTable_ : globalTable_;
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = std::uint32_t{table[i][0]} | std::uint32_t{table[i][1]} << 8 |
                 std::uint32_t{table[i][2]} << 16;
    return count;
}

bool GifFileCore::readHeader() {
    std::uint8_t h[13];
    if (!input_.read(h, sizeof(h)))
        return fail(kShortRead);
    if (std::memcmp(h, "GIF", 3) != 0)
        return fail(kBadSignature);
    if (std::memcmp(h + 3, "87a", 3) == 0)
        version_ = 0;
    else if (std::memcmp(h + 3, "89a", 3) == 0)
        version_ = 1;
    else
        return fail(kBadVersion);
    const std::uint8_t aspect = h[12];
    // Zero means no aspect ratio is given. Otherwise the integer quotient must not exceed 1: a
    // byte of 49 gives 64 / 64 = 1 and passes, 113 gives 128 / 64 = 2 and is refused.
    if (aspect != 0 && (aspect + 15) / 64 > 1)
        return fail(kBadAspect);
    screenWidth_ = le16(h + 6);
    screenHeight_ = le16(h + 8);
    background_ = h[11];
    // Cleared before the table is read, so a header with no table, or with a truncated one, leaves
    // no colours from an earlier read.
    globalCount_ = 0;
    if (h[10] & 0x80) {
        // The three size bits give a power of two: 0 means 2 entries and 7 means 256, which just
        // fills globalTable_.
        const std::int32_t n = 2 << (h[10] & 7);
        if (!input_.read(globalTable_, 3 * std::size_t(n)))
            return fail(kShortRead);
        globalCount_ = n;
        // As n is a power of two, the mask keeps the index inside the table: with 16 colours, 20
        // becomes 20 & 15 = 4.
        background_ &= n - 1;
    }
    return true;
}

// A file that ends at a length byte is left for the caller's next introducer read to notice, while
// one that ends inside a sub-block fails here.
bool GifFileCore::skipSubBlocks() {
    for (;;) {
        const int n = input_.readByte();
        if (n <= 0)
            return true; // a zero length, or the end of the file at a length byte
        if (!input_.skip(static_cast<std::size_t>(n)))
            return fail(kShortRead);
    }
}

bool GifFileCore::skipPlainText() {
    for (;;) {
        const int c = input_.readByte();
        if (c < 0)
            return false;
        if (c == 0)
            return true;
    }
}

// Takes the block whole: size 4, flags, 16-bit delay, transparent index, terminator 0. pending_
// changes only when both ends check out, and a second control before the same image replaces the
// first.
bool GifFileCore::readGraphicControl() {
    std::uint8_t b[6];
    if (!input_.read(b, sizeof(b)) || b[0] != 4 || b[5] != 0)
        return fail(kBadExtension);
    pending_.present = true;
    pending_.packed = b[1];
    pending_.delay = le16(b + 2);
    pending_.transparentIndex = b[4];
    return true;
}

bool GifFileCore::readExtension(bool decoding) {
    const int label = input_.readByte();
    if (label < 0)
        return fail(kShortRead);
    std::uint8_t b[13];
    switch (label) {
    case 0x01:
        if (!input_.read(b, 13) || b[0] != 12 || !skipPlainText())
            return fail(kBadExtension);
        return true;
    case 0xF9:
        if (!readGraphicControl())
            return false;
        // Only the scan counts; a decode passes over the same blocks again and would count them
        // twice.
        if (!decoding)
            ++gceCount_;
        return true;
    case 0xFE:
        // skipSubBlocks() has already recorded kShortRead when it fails, and this replaces it with
        // kBadExtension.
        return skipSubBlocks() || fail(kBadExtension);
    case 0xFF: {
        if (!input_.read(b, 12) || b[0] != 11)
            return fail(kBadExtension);
        if (decoding && std::memcmp(b + 1, "NETSCAPE2.0", 11) == 0) {
            // The loop block of an animation: size 3, id, 16-bit count, terminator.
            const std::uint64_t after = input_.position();
            std::uint8_t loop[5];
            if (input_.read(loop, 5) && loop[0] == 3 && loop[4] == 0)
                return true;
            // These bytes were not a loop block, so they are given back and skipped as ordinary
            // sub-blocks.
            input_.seek(after);
        }
        return skipSubBlocks() || fail(kBadExtension);
    }
    default:
        return fail(kUnknownExtension);
    }
}

bool GifFileCore::readImageDescriptor(ImageDescriptor &out, bool keepLocalTable) {
    std::uint8_t b[9];
    if (!input_.read(b, sizeof(b)))
        return fail(kShortRead);
    out.left = le16(b);
    out.top = le16(b + 2);
    out.width = le16(b + 4);
    out.height = le16(b + 6);
    out.packed = b[8];
    if (!(out.packed & 0x80))
        return true;
    const std::int32_t n = 2 << (out.packed & 7);
    if (keepLocalTable) {
        if (!input_.read(localTable_, 3 * std::size_t(n)))
            return fail(kShortRead);
        localCount_ = n;
        return true;
    }
    // An unwanted table must still be passed over, because its bytes lie between the descriptor
    // and the image data.
    return input_.skip(3 * std::size_t(n)) || fail(kShortRead);
}

bool GifFileCore::skipImageData() {
    if (input_.readByte() < 0)
        return fail(kShortRead);
    return skipSubBlocks();
}

// Callers come here only after at least one image was read. Clearing error_ makes lastError()
// report success, so the logged line is the only trace.
void GifFileCore::acceptMissingTrailer() {
    char text[4200];
    std::snprintf(text, sizeof(text), "GIF: bad end mark!  (file = %s)\n", path.c_str());
    sink->error(text);
    error_ = kNoError;
}

// Starts from cleared counts and controls, so it can be run again. It leaves the input wherever it
// stopped, and a caller that decodes afterwards has to seek back itself.
bool GifFileCore::scan() {
    error_ = kNoError;
    imageCount_ = gceCount_ = 0;
    pending_ = firstControl_ = {};
    if (!readHeader())
        return false;
    for (;;) {
        const int c = nextIntroducer();
        if (c < 0) {
            if (imageCount_ == 0)
                return fail(kNoTrailer);
            acceptMissingTrailer();
            return true;
        }
        if (c == 0)
            continue;
        if (c == '!') {
            if (!readExtension(false))
                return false;
        } else if (c == ',') {
            ImageDescriptor d;
            if (!readImageDescriptor(d, false) || !skipImageData())
                return false;
            // pending_ holds the last control read before this image, or the blank value set at
            // the start when there was none.
            if (imageCount_ == 0) {
                firstImage_ = d;
                firstControl_ = pending_;
            }
            ++imageCount_;
            // The scan keeps the pending flag: afterwards it tells whether the file has any
            // graphic control extension.
        } else if (c == ';') {
            return true;
        } else {
            return fail(kBadBlock);
        }
    }
}

// A false return, a file exception and a memory failure each end in one warning and false; any
// other exception goes on to the caller. FileException is caught first so that its cause is kept
// for fileCause().
bool GifFileReader::guarded(const char *action, const std::function<bool()> &step) {
    char text[4400];
    try {
        if (step())
            return true;
        std::snprintf(text, sizeof(text),
                      "GIF file %sに失敗しました！  (file = %s)\n"
                      "ﾌｫｰﾏｯﾄが異常か対応できない形式が含まれていたと思われます。",
                      action, path.c_str());
    } catch (const FileException &e) {
        error_ = kFileException;
        fileCause_ = e.cause();
        std::snprintf(text, sizeof(text), "%s", e.what());
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        std::snprintf(text, sizeof(text), "ﾒﾓﾘｰ不足のため GIF file %sに失敗しました！", action);
    }
    sink->warning(text);
    return false;
}

bool GifFileReader::readInfo(ImageFileInfo &info) {
    if (!guarded("へのｱｸｾｽ", [this] { return scan(); }))
        return false;
    // Pixels are palette indices stored one to a byte, however few colours the file has.
    info.bitsPerPixel = 8;
    info.width = screenWidth_;
    info.height = screenHeight_;
    return true;
}

void GifFileReader::reportFrameInfo() {
    frameCount = imageCount_;
    const GraphicControl &control = firstControl_;
    if (control.transparent()) {
        transparent = true;
        // Disposal matters only when another frame follows. It sits in bits 2 to 4 of the flags:
        // 0x09 gives (9 >> 2) & 7 = 2, with bit 0 marking transparency.
        disposal = imageCount_ > 1 ? control.disposal() : 0;
        transparentIndex = control.transparentIndex;
    } else {
        transparent = false;
        disposal = 0;
        transparentIndex = background_;
    }
    // Eight frames a second unless an animation gives its first frame's delay.
    frameDelay = imageCount_ > 1 && control.present ? control.delay : 100 / 8;
}

} // namespace morvane
