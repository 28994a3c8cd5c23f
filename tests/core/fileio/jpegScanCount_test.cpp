#include "core/fileio/jpegScanCount.h"
#include "platform/file.h"
#include "support/manyScanJpeg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

using test::manyScanJpeg;

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// A stream of one DC scan and `acScans` AC scans, with `segment` put right after its start
// marker and `data` after its first scan's header, where entropy-coded data goes.
std::string stream(int acScans, const std::string &segment, const std::string &data) {
    std::string jpeg = manyScanJpeg(16, 16, acScans);
    const std::size_t firstScan = jpeg.find(bytes({0xFF, 0xDA}));
    jpeg.insert(firstScan + 10, data);
    jpeg.insert(2, segment);
    return jpeg;
}

// The walk counts start-of-scan markers only where the decoder would meet them: not inside a
// segment it skips by length, not in entropy-coded data where 0xFF is stuffed or a restart
// marker, and it ends where the stream or the file ends.
TEST(JpegScanCount, CountsTheScansTheDecoderWouldMeet) {
    // An application segment whose payload is full of start-of-scan byte pairs.
    std::string app = bytes({0xFF, 0xE1, 0x00, 0x42});
    for (int i = 0; i < 32; ++i)
        app += bytes({0xFF, 0xDA});
    const std::string entropy =
        bytes({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xFF, 0xD4, 0x78, 0xFF, 0x00});
    struct Case {
        const char *name;
        std::string file;
        std::int64_t start;
        std::int32_t stopAfter;
        std::int32_t scans;
    };
    const std::string plain = stream(5, {}, {});
    const Case cases[] = {
        {"plain stream", plain, 0, 100, 6},
        {"start-of-scan pairs inside a segment", stream(5, app, {}), 0, 100, 6},
        {"stuffed bytes, restarts and fill bytes in scan data", stream(5, {}, entropy), 0, 100, 6},
        {"stops once past the limit", stream(1000, {}, {}), 0, 32, 33},
        {"bytes after the end of the image", plain + plain, 0, 100, 6},
        {"a stream inside a larger file", "PSD thumbnail" + plain, 13, 100, 6},
        {"cut inside a segment's length", plain.substr(0, plain.find(bytes({0xFF, 0xC2})) + 3), 0,
         100, 0},
        {"a length shorter than itself", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xDA}), 0,
         100, 0},
        {"not a JPEG", "GIF89a" + plain, 0, 100, 0},
        {"empty", {}, 0, 100, 0},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("stream.jpg");
        ASSERT_TRUE(writeFileBytes(path, c.file));
        File file(path, File::ModeRead);
        file.seek(3, File::SeekFrom::Begin);
        EXPECT_EQ(countJpegScans(file, static_cast<std::uint64_t>(c.start), c.stopAfter), c.scans);
        EXPECT_EQ(file.position(), 3u) << "the walk leaves the file's position alone";
    }
}

} // namespace
} // namespace morvane
