// Opens arbitrary bytes through loadByType as every file type in turn: the probe, the check
// of the declared size against the paper limits, the loader and the new-paper step. Whatever
// the bytes, a bitmap handed on as a new paper is whole.
#include "core/base/bmp.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "memoryFile.h"
#include "platform/fileException.h"

#include <cstdint>
#include <cstdlib>

using namespace morvane;

namespace {

// Images the checks let through but that only cost memory and time are skipped: the fuzzer
// looks for faults. Larger declared sizes go on, for loadByType to refuse.
constexpr std::int64_t kPaperSide = 12000;

class FuzzDocument final : public FileTypeDocument {
public:
    bool cmdGlobalBegin() override { return true; }
    bool cmdNewPaperFromBmp(BMP &bitmap) override {
        // Every row of the bitmap is read to its end, as the new-paper command copies it.
        const std::int32_t w = bitmap.headerWidth(), h = std::abs(bitmap.headerHeight());
        if (!bitmap.hasBits() || w <= 0 || h <= 0)
            return false;
        const std::uint32_t bytes = bitmap.rowBytes();
        std::uint32_t sum = 0;
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t *row = bitmap.rowAddress(0, y);
            for (std::uint32_t x = 0; x < bytes; ++x)
                sum += row[x];
        }
        return sum != 1;
    }
    BMPIF *compositeImage() override { return nullptr; }
    JpegOptions jpegOptions() const override { return {}; }
    bool saveBmp32() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    File &file = input.file();
    FuzzDocument document;
    for (std::int32_t type = 0; type < FileTypeNames::kCount; ++type) {
        const FileTypeHandlers handlers = fileTypeHandlers(type);
        if (handlers.probe) {
            ImageFileInfo info;
            file.seekToBegin();
            if (handlers.probe(file, info)) {
                const std::int64_t w = std::abs(std::int64_t{info.width});
                const std::int64_t h = std::abs(std::int64_t{info.height});
                if (w <= kPaperSide && h <= kPaperSide && !smallEnough(w, h))
                    continue;
            }
        }
        file.seekToBegin();
        Box out;
        try {
            loadByType(document, file, type, out);
        } catch (const FileException &) {
            // A failure of the file itself passes to the caller by contract.
        }
    }
    return 0;
}
