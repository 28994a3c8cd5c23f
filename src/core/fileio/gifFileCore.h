#pragma once

#include "core/fileio/gifInput.h"
#include "platform/fileException.h"

#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

class File;
class MessageSink;
struct ImageFileInfo;

// The GIF reader's base: the header, colour tables, extensions and image descriptors of GIF
// 87a and 89a files, and the scan that counts images and graphic control extensions without
// decoding anything.
class GifFileCore {
public:
    // Error codes kept in lastError().
    enum Error : std::int32_t {
        kNoError = 0,
        kFileException = 32,
        kBadSignature = 130,
        kBadVersion = 131,
        kBadBlock = 132,
        kShortRead = 133,
        kNoTrailer = 134,
        kBadExtension = 135,
        kUnknownExtension = 136,
        kNoBlockLength = 137,
        kBadData = 138,
        kBadAspect = -1,
        kNoTarget = -2,
    };

    explicit GifFileCore(File &file);
    virtual ~GifFileCore();
    GifFileCore(const GifFileCore &) = delete;
    GifFileCore &operator=(const GifFileCore &) = delete;

    std::int32_t lastError() const { return error_; }
    // Why the file failed when lastError() is kFileException.
    FileCause fileCause() const { return fileCause_; }
    std::int32_t screenWidth() const { return screenWidth_; }
    std::int32_t screenHeight() const { return screenHeight_; }
    std::int32_t backgroundIndex() const { return background_; }
    std::int32_t imageCount() const { return imageCount_; }
    std::int32_t graphicControlCount() const { return gceCount_; }
    // The colour table of the first image: its local one when it has one (known only after a
    // decode), else the global one. Entries are 0x00BBGGRR; returns the count (0 to 256).
    std::int32_t getPalette(std::uint32_t *out) const;

protected:
    struct GraphicControl {
        bool present = false;
        std::uint8_t packed = 0;
        std::uint16_t delay = 0;
        std::uint8_t transparentIndex = 0;
        bool transparent() const { return present && (packed & 1) != 0; }
        std::int32_t disposal() const { return (packed >> 2) & 7; }
    };
    struct ImageDescriptor {
        std::uint16_t left = 0, top = 0, width = 0, height = 0;
        std::uint8_t packed = 0;
        bool interlaced() const { return (packed & 0x40) != 0; }
    };

    // Scans the whole file; true on success (a missing trailer after an image is accepted).
    bool scan();
    bool readHeader();
    // Reads the next block introducer; -1 at the end of the file.
    int nextIntroducer() { return input_.readByte(); }
    // An extension after its "!" byte; decoding reads the loop block of an animation too.
    bool readExtension(bool decoding);
    // The 9 descriptor bytes and the local colour table, kept for the first image when asked.
    bool readImageDescriptor(ImageDescriptor &out, bool keepLocalTable);
    // The minimum code size byte and the data sub-blocks, unread.
    bool skipImageData();
    void acceptMissingTrailer();
    bool fail(std::int32_t code) {
        error_ = code;
        return false;
    }

    MessageSink *sink;
    std::string path;
    File *file;
    GifInput input_;
    std::int32_t error_ = kNoError;
    FileCause fileCause_ = FileCause::None;
    // 0 for 87a, 1 for 89a, -1 before the header.
    std::int32_t version_ = -1;
    std::int32_t screenWidth_ = 0;
    std::int32_t screenHeight_ = 0;
    std::int32_t background_ = 0;
    std::int32_t globalCount_ = 0;
    std::uint8_t globalTable_[256][3] = {};
    std::int32_t localCount_ = 0;
    std::uint8_t localTable_[256][3] = {};
    std::int32_t imageCount_ = 0;
    std::int32_t gceCount_ = 0;
    // The graphic control extension waiting for the next image, and the first image's one.
    GraphicControl pending_;
    GraphicControl firstControl_;
    ImageDescriptor firstImage_;

private:
    bool skipSubBlocks();
    bool readGraphicControl();
    bool skipPlainText();
};

// Adds the frame information the probe reports and the checked entry point that scans a file.
class GifFileReader : public GifFileCore {
public:
    explicit GifFileReader(File &file) : GifFileCore(file) {}

    // Scans the file and fills 8 bits per pixel and the logical screen's size; shows a
    // warning when the file cannot be read.
    bool readInfo(ImageFileInfo &info);
    // Frame count, transparency and delay from the state after a scan or a decode. The
    // transparency is that of the first image, the one the program shows.
    void reportFrameInfo();

    bool transparent = false;
    std::int32_t disposal = 0;
    std::int32_t transparentIndex = 0;
    // Hundredths of a second.
    std::int32_t frameDelay = 0;
    std::int32_t frameCount = 1;
    // The rectangle of the first image after a decode.
    std::int32_t imageX = 0, imageY = 0, imageWidth = 0, imageHeight = 0;

protected:
    // Runs fn and turns its failure or exception into the warning box of the action.
    bool guarded(const char *action, const std::function<bool()> &step);
};

} // namespace morvane
