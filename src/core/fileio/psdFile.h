#pragma once

#include "core/fileio/fillBuffer.h"
#include "platform/file.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace morvane {

class BMPIF;
class BMP;

// Result codes of the PSD reader and writer (0 = success).
namespace PsdCode {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kNoMemory = 2;
inline constexpr std::int32_t kBadTarget = 8;
inline constexpr std::int32_t kBadCompression = 9;
inline constexpr std::int32_t kBadMode = 10;
inline constexpr std::int32_t kBadDepth = 11;
inline constexpr std::int32_t kCallbackRefused = 16;
inline constexpr std::int32_t kBadArgument = 17;
inline constexpr std::int32_t kNotReady = 18;
inline constexpr std::int32_t kNoChannelWritten = 19;
inline constexpr std::int32_t kThumbnailDecode = 26;
inline constexpr std::int32_t kLayerIndex = 28;
inline constexpr std::int32_t kChannelIndex = 29;
inline constexpr std::int32_t kPaperSetup = 32;
inline constexpr std::int32_t kTargetCreate = 33;
inline constexpr std::int32_t kLayerCreate = 34;
inline constexpr std::int32_t kMaskCreate = 36;
inline constexpr std::int32_t kNotOpen = 40;
inline constexpr std::int32_t kAlreadyOpen = 41;
inline constexpr std::int32_t kCannotOpen = 42;
inline constexpr std::int32_t kNoStatus = 43;
inline constexpr std::int32_t kSectionIndex = 48;
inline constexpr std::int32_t kSectionStart = 49;
inline constexpr std::int32_t kSectionLength = 50;
inline constexpr std::int32_t kResourcesEnd = 51;
inline constexpr std::int32_t kLayerSectionShort = 52;
inline constexpr std::int32_t kChannelDataPastEnd = 53;
inline constexpr std::int32_t kHeaderShort = 60;
inline constexpr std::int32_t kResourceShort = 61;
inline constexpr std::int32_t kLayerCountShort = 62;
inline constexpr std::int32_t kRecordShort = 63;
inline constexpr std::int32_t kBlendShort = 64;
inline constexpr std::int32_t kChannelInfoShort = 65;
inline constexpr std::int32_t kExtraShort = 66;
inline constexpr std::int32_t kMaskShort = 67;
inline constexpr std::int32_t kCompressionMissing = 68;
inline constexpr std::int32_t kImageShort = 69;
inline constexpr std::int32_t kNotPsd = 80;
inline constexpr std::int32_t kBadSignature = 81;
inline constexpr std::int32_t kAbsent = 82;
inline constexpr std::int32_t kBadSize = 83;
inline constexpr std::int32_t kBadBlendSignature = 84;
inline constexpr std::int32_t kNoMaskData = 85;
inline constexpr std::int32_t kAlphaNames = 86;
inline constexpr std::int32_t kAlphaIds = 87;
inline constexpr std::int32_t kChannelTooLong = 100;
inline constexpr std::int32_t kChannelTooShort = 101;
} // namespace PsdCode

// What version 1 of the format allows, and the bounds the reader keeps to.
namespace PsdLimits {
inline constexpr std::int64_t kMaxSide = 30000;
inline constexpr std::int32_t kMaxChannels = 56;
// Layer coordinates beyond this cannot belong to any image the program holds.
inline constexpr std::int64_t kMaxCoordinate = 0x3FFFFFFF;
// Unicode names are cut to this many UTF-16 units.
inline constexpr std::uint32_t kMaxNameUnits = 1023;
} // namespace PsdLimits

// Status bits of PsdFile::flags. The reading meanings; the writer sets 0x2 to 0x80 with its
// own (prepared, header, resources, layers, image data).
namespace PsdFlag {
inline constexpr std::uint32_t kOpen = 0x1;
inline constexpr std::uint32_t kPrepared = 0x2;
inline constexpr std::uint32_t kHeader = 0x4;
inline constexpr std::uint32_t kSections = 0x8;
inline constexpr std::uint32_t kResources = 0x10;
inline constexpr std::uint32_t kLayers = 0x20;
inline constexpr std::uint32_t kLayersWritten = 0x40;
inline constexpr std::uint32_t kImage = 0x80;
inline constexpr std::uint32_t kResolution = 0x100;
inline constexpr std::uint32_t kMergedAlpha = 0x200;
inline constexpr std::uint32_t kAlphaNames = 0x400;
inline constexpr std::uint32_t kUnicodeAlphaNames = 0x800;
inline constexpr std::uint32_t kAlphaIds = 0x1000;
} // namespace PsdFlag

// Bits of PsdLayerRec::recordFlags.
namespace PsdRecordFlag {
inline constexpr std::int32_t kExtra = 0x1;
inline constexpr std::int32_t kAdjustment = 0x2;
inline constexpr std::int32_t kEffects = 0x4;
inline constexpr std::int32_t kLayerId = 0x8;
inline constexpr std::int32_t kUnicodeName = 0x10;
inline constexpr std::int32_t kSectionKind = 0x20;
inline constexpr std::int32_t kDividerKind = 0x40;
} // namespace PsdRecordFlag

// Where a section's data lies: just after its 32-bit length field.
struct PsdSection {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

struct PsdResource {
    std::uint64_t blockOffset = 0;
    std::uint32_t id = 0;
    std::string name;
    std::uint64_t dataOffset = 0;
    std::uint32_t length = 0;
};

struct PsdChannelRec {
    std::int32_t index = -1;
    std::int32_t id = 0; // 0, 1, 2 colour; -1 transparency; -2 user mask
    std::int32_t storedLength = 0;
    std::int32_t compression = -1;
    std::uint64_t dataOffset = 0;
    std::int32_t dataLength = 0;
};

// Left, top, right, bottom.
struct PsdBounds {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t width() const { return std::int64_t{right} - left; }
    std::int64_t height() const { return std::int64_t{bottom} - top; }
    friend bool operator==(const PsdBounds &, const PsdBounds &) = default;
};

struct PsdLayerRec {
    std::int32_t index = -1;
    std::int32_t channelCount = 0;
    PsdBounds bounds;
    std::uint64_t recordPos = 0;
    // "8BIM", blend key, opacity, clipping, flags, filler, extra data length (as stored).
    std::array<std::uint8_t, 16> blend{};
    std::string name; // UTF-8
    std::vector<PsdChannelRec> channels;
    std::uint64_t maskOffset = 0;
    std::uint32_t maskLength = 0;
    std::uint64_t rangesOffset = 0;
    std::uint32_t rangesLength = 0;
    std::uint64_t extraOffset = 0;
    std::uint32_t extraLength = 0;
    std::int32_t recordFlags = 0;
    std::int32_t blockCount = 0;
    std::int32_t layerId = 0;
    std::int32_t sectionKind = -1;
    std::int32_t dividerKind = -1;
    // The blend key of the section-divider block; zeros when the block has none.
    std::array<char, 4> sectionBlendKey{};
    std::string unicodeName; // UTF-8
    std::int32_t adjustmentIndex = -1;
    std::uint8_t hasMask = 0;
    std::uint8_t maskFlags = 0;
    std::uint8_t maskDefaultColor = 0;
    PsdBounds maskBounds;

    bool isFolderMarker() const;
};

// A layer folder: the divider record at its bottom and the folder record at its top.
struct PsdFolderRange {
    std::int32_t dividerIndex = -1;
    std::int32_t count = 0;
    std::int32_t folderIndex = -1;
    std::int32_t depth = -1;
    bool isValid() const { return dividerIndex >= 0 && dividerIndex < folderIndex && count >= 0; }
    friend bool operator==(const PsdFolderRange &, const PsdFolderRange &) = default;
};

struct PsdImageChannel {
    std::uint64_t tableOffset = 0;
    std::uint32_t tableSize = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::string alphaName;
    std::string unicodeAlphaName;
    std::int32_t alphaId = -1;
};

struct PsdInfo {
    std::int32_t bitsPerPixel = 0;
    std::int32_t reserved = 0;
    std::uint32_t width = 0, height = 0;
    std::int32_t hDpi = 0, vDpi = 0;
    std::int32_t typeCode = -1;
    std::int32_t colorChannels = 0;
    std::int32_t channelCount = 0;
    std::int32_t layerCount = 0;
    std::int32_t targetLayer = -1;
    std::int32_t layerIdSeed = -1;
    std::int32_t quickMaskChannel = -1;
    std::uint8_t quickMaskEmpty = 1;
    std::uint8_t mergedAlpha = 0;
    std::uint8_t hasAlphaNames = 0, hasUnicodeAlphaNames = 0, hasAlphaIds = 0;
    std::int32_t folderCount = 0;
    std::int32_t unmatchedMarkers = 0;
};

// Layer flags of a record.
namespace PsdLayerFlag {
inline constexpr std::uint8_t kAlphaProtect = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kBit4Valid = 0x08;
inline constexpr std::uint8_t kPixelsIrrelevant = 0x10;
} // namespace PsdLayerFlag

struct PsdLayerAttr {
    std::int32_t index = 0;
    std::int32_t layerId = -1;
    std::int32_t channelCount = 0;
    PsdBounds bounds;
    std::int32_t blendMode = 0;
    std::array<char, 4> blendKey{};
    std::uint8_t opacity = 255, clipping = 0, layerFlags = 0;
    std::uint8_t hasMask = 0, maskFlags = 0, maskDefaultColor = 0;
    PsdBounds maskBounds;
    std::int32_t sectionKind = -1, dividerKind = -1;
    std::array<char, 4> sectionBlendKey{};
    std::uint8_t hasEffects = 0;
    std::uint8_t isAdjustment = 0;
    std::int32_t adjustmentIndex = -1;
    std::string name; // UTF-8 of at most 255 CP932 bytes
    bool hasUnicodeName = false;
    std::string unicodeName;
};

// One channel's pixels: the request and its result. The buffer is the caller's when given;
// a read without one allocates it into owned.
struct PsdChannelData {
    std::int32_t layerIndex = 0;
    std::int32_t channelIndex = 0;
    std::int32_t channelId = 0;
    std::int32_t compression = 0;
    std::uint8_t *data = nullptr;
    std::int32_t bufferSize = 0;
    std::int32_t delivered = 0;
    // Rows of a PackBits channel that stopped short of the width and were padded with zeros;
    // they count as delivered, but a layer mask must not take the zeros as its values.
    std::int32_t paddedRows = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::string name;
    std::string unicodeName;
    // The buffer the read made when data was null on entry.
    std::unique_ptr<std::uint8_t[]> owned;
    // An RLE channel read but not expanded yet: its big-endian row counts, then its rows.
    FillBuffer stored;
    // The rows of one band as expandStoredRowBands expands them.
    FillBuffer expanded;
    bool storedRows = false;
};

// The blend keys the program knows, in their PSD order, and the program's blend mode each one
// reads as.
struct PsdBlendEntry {
    char key[5];
    std::int32_t mode;
};
extern const PsdBlendEntry psdBlendModeMap[23];
// The additional-information keys of adjustment layers, in index order.
extern const char psdAdjustmentKeys[10][5];
// The program's blend mode of a raw key; -1 for a key outside the table.
std::int32_t psdBlendModeOfKey(const std::uint8_t key[4]);
// The key written for a program blend mode: its own, add as its nearest ("lddg"), "    " for
// a number that is no mode.
const char *psdKeyOfBlendMode(std::int32_t mode);

struct PsdWriteCallbacks;

// Runs fn (which returns a flag) for a PSD entry point: a memory exception gives code 6, a
// file exception 7 and any other 4, with false.
template <typename Fn> bool runPsdGuarded(std::int32_t &code, Fn fn) noexcept {
    try {
        return fn();
    } catch (const std::bad_alloc &) {
        code = 6;
    } catch (const FileException &) {
        code = 7;
    } catch (...) {
        code = 4;
    }
    return false;
}

// One PSD document (version 1) being read or written: the open file, the positions of its
// sections, the image resources, the layer records with their channels, the folders and the
// layout of the composite image. The reading steps check the status bits of the steps they
// depend on (18 when missing); every step keeps its failure code in lastError.
class PsdFile {
public:
    PsdFile() { resetState(); }
    ~PsdFile() = default;
    PsdFile(const PsdFile &) = delete;
    PsdFile &operator=(const PsdFile &) = delete;

    void resetState();
    // Closes the file, resets the state and forgets the path.
    void close();

    // --- Reading (psdReader.cpp, psdReadPixels.cpp) ---
    // Opens path and reads the whole structure; the file stays open on failure.
    std::int32_t open(const std::string &path);
    // Opens path and reads only what a summary and the thumbnail need: the header, the
    // section lengths, the image resources and the layer count (not the layer records, which
    // can be most of a large file).
    std::int32_t openSummary(const std::string &path);
    // The open steps after the file is open, one by one (the import runs them itself).
    std::int32_t openFile(const std::string &path);
    // openFile, readSections, readResources and readResourceValues: what both opens share.
    std::int32_t openThroughResources(const std::string &path);
    std::int32_t readSections();
    std::int32_t readResources();
    std::int32_t readResourceValues();
    std::int32_t readLayerInfo();
    // The layer count that opens the layer information (and the merged-alpha flag its sign
    // carries); layerCount stays 0 when the section is too short for that many records.
    std::int32_t readLayerCount();
    std::int32_t buildFolders();
    std::int32_t readImageData();

    bool getInfo(PsdInfo &info) const;
    // Reads the data of the first resource with the id: without a buffer its length; with
    // one min(size, length) bytes, giving size when it equals the length, else -length; 0
    // when absent or short.
    std::int64_t getResourceData(std::uint32_t id, std::uint8_t *buffer, std::uint32_t size);
    const PsdResource *findResource(std::uint32_t id) const;
    std::int32_t getLayerAttr(std::int32_t index, PsdLayerAttr &attr);
    bool findFolder(std::int32_t index, PsdFolderRange &out) const;
    bool findEnclosingFolder(std::int32_t index, PsdFolderRange &out) const;
    std::int32_t readLayerChannel(PsdChannelData &request);
    // readLayerChannel that leaves an RLE channel's rows as stored (request.storedRows), to be
    // expanded by expandStoredRows or expandStoredRowBands. It reads the file at offsets and
    // touches neither lastError nor the file's position, so several threads may read channels
    // at once; request.stored keeps its capacity, so a buffer moved from one request to the
    // next is reused.
    std::int32_t readLayerChannelStored(PsdChannelData &request) const;
    // Expands the stored rows of a request into its buffer (nothing for a request without
    // them). Touches neither the file nor lastError; the code of a damaged row.
    std::int32_t expandStoredRows(PsdChannelData &request) const;
    // expandStoredRows for the stored rows of a channel of one byte a pixel, a band of rows at
    // a time through a buffer of bandRows rows, so that a large channel is never expanded
    // whole: the first band holds firstRows rows (at least 1), the others bandRows.
    // band(rows, top, count) takes each band; top counts from the request's first row. Rows are
    // padded and cut to the width as expandStoredRows does. With checkFirst every row is
    // checked before the first band, so a damaged channel hands out no band (kImageShort);
    // without, the bands before the one holding a damaged row are handed out before the call
    // fails with kImageShort (for a caller that undoes them). kBadDepth for rows of another
    // size, kBadArgument for a request without stored rows. The stored rows are emptied; both
    // they and request.expanded keep their capacity, so buffers moved from one request to the
    // next are reused.
    using PsdBandFn =
        std::function<void(const std::uint8_t *rows, std::int32_t top, std::int32_t count)>;
    std::int32_t expandStoredRowBands(PsdChannelData &request, std::int32_t firstRows,
                                      std::int32_t bandRows, const PsdBandFn &band,
                                      bool checkFirst = true) const;
    std::int32_t readImageChannel(PsdChannelData &request);
    std::int32_t readComposite(BMPIF &target);
    std::int32_t readThumbnail(BMP &target);

    // --- Writing (psdWriter.cpp) ---
    std::int32_t prepareWrite(const PsdInfo &info);
    std::int32_t save(const std::string &path, const PsdWriteCallbacks *callbacks);
    // The same over a file the caller opened for writing (a new file beside the target).
    std::int32_t saveTo(File &out, const PsdWriteCallbacks *callbacks);

    std::string path;
    File file;
    File *io = &file; // the file read or written: the embedded one or the caller's
    std::uint32_t flags = 0;
    std::int32_t lastError = 0;
    // Why the file could not be opened or replaced (kNoStatus, kCannotOpen); None otherwise.
    FileCause fileCause = FileCause::None;
    std::array<PsdSection, 7> sections{};
    std::vector<PsdResource> resources;
    std::array<std::uint8_t, 26> headerCopy{};
    std::array<std::uint8_t, 16> resolutionCopy{};
    std::uint32_t width = 0, height = 0;
    std::int32_t colorChannels = 0;
    std::int32_t channelCount = 0;
    std::int32_t depth = 0;
    std::int32_t colorMode = 3;
    std::int32_t layerCount = 0;
    std::int32_t hResolution = 0, vResolution = 0;
    std::int32_t quickMaskChannel = -1;
    std::uint8_t quickMaskEmpty = 1;
    std::int32_t targetLayer = -1;
    std::int32_t layerIdSeed = -1;
    std::vector<PsdLayerRec> layers;
    std::uint64_t channelDataStart = 0;
    std::int32_t unmatchedMarkers = 0;
    std::vector<PsdFolderRange> folders;
    std::int32_t imageCompression = -1;
    std::uint64_t imageDataStart = 0;
    std::uint32_t imageDataLength = 0;
    std::vector<PsdImageChannel> imageChannels;
    std::int32_t writerLevel = 7;
    std::int32_t writerOption = 0;

private:
    std::int32_t fail(std::int32_t code) {
        lastError = code;
        return code;
    }
    // fail for a code that may be kOk, which leaves lastError as it was.
    std::int32_t failed(std::int32_t code) { return code != PsdCode::kOk ? fail(code) : code; }
    std::int32_t readHeader();
    std::int32_t readSectionLength(std::int32_t index);
    std::int32_t readLayerRecord(PsdLayerRec &record, std::uint64_t &pos);
    std::int32_t readLayerMask(PsdLayerRec &record);
    std::int32_t readLayerExtra(PsdLayerRec &record);
    std::int32_t readLayerChannels(PsdLayerRec &record, std::uint64_t &pos);
    void readAlphaDescriptions();
    std::int32_t layoutRleImage();
    // The channel readers below read at offsets and leave lastError to their callers.
    std::int32_t readChannelRaw(PsdChannelData &request, std::uint64_t offset,
                                std::uint32_t length) const;
    std::int32_t readLayerChannel(PsdChannelData &request, bool expandNow) const;
    // The bytes of a row of width pixels in an RLE channel of this file's mode and depth.
    std::int32_t rleRowBytes(std::int64_t width, std::int64_t &rowBytes) const;
    std::int32_t readChannelRle(PsdChannelData &request, std::uint64_t countsOffset,
                                std::uint64_t dataOffset, std::uint64_t dataEnd,
                                bool expandNow = true) const;
    // ZIP channel data (compression 2), with the per-row delta prediction (3) when predicted.
    std::int32_t readChannelZip(PsdChannelData &request, std::uint64_t offset, std::uint32_t length,
                                bool predicted) const;
    std::int32_t readCompositeRows(BMPIF &target, std::int32_t n);
    // Reads size bytes at offset, leaving the file's position alone; false when short.
    bool readExact(std::uint64_t offset, void *buffer, std::size_t size) const;
};

} // namespace morvane
