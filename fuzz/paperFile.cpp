// Opens arbitrary bytes as a paper file: the whole load into a new paper with its recording
// and view state, then the thumbnail alone as a preview reads it. Whatever the bytes, the
// loaded paper must be whole: every layer and mask readable over its rectangle.
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/recordingPages.h"
#include "core/paper/paper.h"
#include "nullViewState.h"
#include "platform/cpuLevel.h"
#include "quietSink.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace morvane;

namespace {

void readEveryRow(const BlkPlanes &planes) {
    const Box r = planes.grid.rect;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
    for (std::int32_t p = 0; p < planes.planeCount; ++p)
        if (const BlkImgChannel *plane = planes.plane(p))
            for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                plane->readRow(Point{r.x, y}, r.w, row.data(), static_cast<std::uint32_t>(r.w));
}

// Whether the last input loaded with code 0 and read its preview.
bool g_clean = false;

} // namespace

extern "C" int morvaneFuzzInputWasClean() {
    return g_clean ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static const bool tables = (initBlendEngine(detectCpuLevel()), BlendModeTable::init(), true);
    (void)tables;
    g_clean = false;
    static const int fd = memfd_create("paperFile", 0);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    PaperLimits limits;
    limits.maxWidth = 512; // keeps a run fast; the checks scale with the limits
    limits.maxHeight = 512;
    {
        File file;
        if (!file.open(path, File::ModeRead))
            return 0;
        Paper paper(&limits);
        RecordingPages recording;
        NullViewState view;
        PaperFileArgs args;
        args.paper = &paper;
        args.recording = &recording;
        args.viewState = &view;
        args.flags = PaperContent::kLoadPaper;
        std::int32_t code = 0;
        if (BlockFileReader::loadPaperSafe(file, args, code)) {
            g_clean = code == 0;
            for (std::int32_t i = 0; i < paper.layers().count(); ++i)
                if (const BlkPlanes *image = paper.layers().at(i)->image())
                    readEveryRow(*image);
            for (std::int32_t i = 0; i < paper.masks().count(); ++i)
                if (const BlkPlanes *image = paper.masks().at(i)->image())
                    readEveryRow(*image);
            if (recording.usedBytes > recording.pages.size() * RecordingPages::kPageSize)
                __builtin_trap();
        }
    }
    {
        File file;
        if (!file.open(path, File::ModeRead))
            return 0;
        Dib32 thumbnail;
        DibBMPIF image(&thumbnail, true);
        PaperHeader header;
        if (BlockFileReader::readPaperPreview(file, image, header) != 0)
            g_clean = false;
    }
    return 0;
}
