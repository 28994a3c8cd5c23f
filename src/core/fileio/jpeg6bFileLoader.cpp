#include "core/fileio/jpeg6bFileLoader.h"

#include "core/base/bmp.h"
#include "core/base/bmpif.h"
#include "core/base/messageSink.h"
#include "core/fileio/jpegScanCount.h"
#include "platform/file.h"

#include <jerror.h>

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

const char *colourSpaceText(int space) {
    static const char *const kNames[] = {"unknown", "Gray", "RGB", "YCbCr", "CMYK", "YCCK"};
    return space >= 0 && space < 6 ? kNames[space] : kNames[0];
}

Jpeg6bFileLoader &ownerOf(j_common_ptr cinfo) {
    return *static_cast<Jpeg6bFileLoader *>(cinfo->client_data);
}

// Rows handed to the library per call.
constexpr int kRowBatch = 16;

// The reader's own library messages, after the library's table.
enum : int { kTooManyScans = 1000 };
const char *const kOwnMessages[] = {"Progressive JPEG file has more than %d scans", nullptr};

} // namespace

Jpeg6bFileLoader::Jpeg6bFileLoader(File &f) : sink(&threadSink()), path(f.path()), file(&f) {}

Jpeg6bFileLoader::~Jpeg6bFileLoader() {
    if (created_)
        jpeg_destroy_decompress(&cinfo_);
}

void Jpeg6bFileLoader::errorExit(j_common_ptr cinfo) {
    Jpeg6bFileLoader &self = ownerOf(cinfo);
    char text[kJpegLineMax];
    jpegMessageLine(cinfo, "%s\n    file = %s\n", self.path.c_str(), text);
    self.sink->warning(text);
    self.failed = true;
    std::longjmp(self.error_.jump, 1);
}

void Jpeg6bFileLoader::outputMessage(j_common_ptr cinfo) {
    Jpeg6bFileLoader &self = ownerOf(cinfo);
    char text[kJpegLineMax];
    jpegMessageLine(cinfo, "%s  (file = %s)\n", self.path.c_str(), text);
    self.sink->info(text);
}

void Jpeg6bFileLoader::stopPastScanLimit(j_common_ptr cinfo) {
    // The library calls this as it reads each scan; the count is of start-of-scan markers seen.
    const auto *decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number > kMaxScans)
        ERREXIT1(cinfo, kTooManyScans, kMaxScans);
}

void Jpeg6bFileLoader::setUp() {
    cinfo_.err = jpeg_std_error(&error_.pub);
    error_.pub.error_exit = errorExit;
    error_.pub.output_message = outputMessage;
    error_.pub.addon_message_table = kOwnMessages;
    error_.pub.first_addon_message = kTooManyScans;
    error_.pub.last_addon_message = kTooManyScans;
    jpeg_create_decompress(&cinfo_);
    created_ = true;
    progress_.progress_monitor = stopPastScanLimit;
    cinfo_.progress = &progress_;
    cinfo_.mem->max_memory_to_use = static_cast<long>(memoryLimit_);
    cinfo_.client_data = this;
    source_.attach(&cinfo_, *file);
}

bool Jpeg6bFileLoader::guardedHeader(ImageFileInfo &info) {
    if (setjmp(error_.jump))
        return false;
    setUp();
    jpeg_read_header(&cinfo_, TRUE);
    // The scans are counted before anything of the claimed size is made: a refused file then
    // costs a walk through its own bytes, not the decoder's coefficients or a bitmap.
    applyReduction();
    unusedScans_.clear();
    bool tooManyScans = false;
    if (cinfo_.progressive_mode && decodesAfterHeader()) {
        // The list is gone before the library may jump out of here.
        const std::vector<JpegScan> scans = listJpegScans(*file, streamStart_, kMaxScans);
        tooManyScans = scans.size() > kMaxScans;
        if (!tooManyScans)
            noteUnusedScans(scans);
    }
    if (tooManyScans)
        ERREXIT1(&cinfo_, kTooManyScans, kMaxScans);
    info.bitsPerPixel = 24;
    info.width = static_cast<std::int32_t>(cinfo_.image_width);
    info.height = static_cast<std::int32_t>(cinfo_.image_height);
    width = static_cast<std::int32_t>(cinfo_.output_width);
    height = static_cast<std::int32_t>(cinfo_.output_height);
    colourSpaceName = colourSpaceText(cinfo_.jpeg_color_space);
    densityUnit_ = -1;
    if (cinfo_.saw_JFIF_marker && cinfo_.density_unit <= 2) {
        densityUnit_ = cinfo_.density_unit;
        xDensity_ = cinfo_.X_density;
        yDensity_ = cinfo_.Y_density;
    }
    if (cinfo_.out_color_space != JCS_GRAYSCALE && cinfo_.out_color_space != JCS_RGB) {
        char text[4400];
        std::snprintf(text, sizeof(text),
                      "JPEG6b: output %s color is unsupported.  input color = %s\n    file = %s\n",
                      colourSpaceText(cinfo_.out_color_space), colourSpaceName.c_str(),
                      path.c_str());
        sink->error(text);
        return false;
    }
    info.flag1 = cinfo_.out_color_space == JCS_GRAYSCALE ? 1 : 0;
    info.xDpi = info.yDpi = 0;
    if (densityUnit_ == 1) {
        info.xDpi = xDensity_;
        info.yDpi = yDensity_;
    } else if (densityUnit_ == 2) {
        info.xDpi = xDensity_ * 254 / 100;
        info.yDpi = yDensity_ * 254 / 100;
    }
    return true;
}

void Jpeg6bFileLoader::applyReduction() {
    cinfo_.scale_num = 1;
    cinfo_.scale_denom = static_cast<unsigned int>(
        reduction_ == 2 || reduction_ == 4 || reduction_ == 8 ? reduction_ : 1);
    jpeg_calc_output_dimensions(&cinfo_);
}

void Jpeg6bFileLoader::noteUnusedScans(const std::vector<JpegScan> &scans) {
    // Decoded at an eighth of its size, a component whose blocks each give one pixel takes
    // that pixel from the block's DC coefficient alone: the AC scans of such a component are
    // not read at all, which in a progressive file is most of the decoding. (A subsampled
    // component still gives several pixels a block, from its low AC coefficients.)
    const auto unusedAc = [this](std::uint8_t id) {
        bool found = false;
        for (int ci = 0; ci < cinfo_.num_components; ++ci) {
            const jpeg_component_info &component = cinfo_.comp_info[ci];
            if (component.component_id != id)
                continue;
            if (component.DCT_scaled_size != 1)
                return false;
            found = true;
        }
        return found;
    };
    for (const JpegScan &scan : scans)
        if (scan.firstCoefficient > 0 && scan.componentCount == 1 && scan.end > scan.begin &&
            unusedAc(scan.components[0]))
            unusedScans_.push_back({scan.begin, scan.end});
}

bool Jpeg6bFileLoader::checkColor(ImageFileInfo &info, bool rewind) {
    failed = false;
    rowCount = 0;
    try {
        if (rewind)
            file->seekToBegin();
        streamStart_ = file->position();
    } catch (const FileException &) {
        return false;
    }
    const bool ok = guardedHeader(info);
    if (created_) {
        jpeg_destroy_decompress(&cinfo_);
        created_ = false;
    }
    return ok && !failed;
}

bool Jpeg6bFileLoader::guardedDecode() {
    if (setjmp(error_.jump))
        return false;
    setUp();
    source_.passOver(unusedScans_, decodeStart_);
    jpeg_read_header(&cinfo_, TRUE);
    // The library converts straight into the bitmap's byte order, grey included.
    cinfo_.out_color_space = JCS_EXT_BGR;
    // Smoothing estimates the AC coefficients a file never sent; with scans passed over on
    // purpose it would only spend time, and change what the decode of the whole file gives.
    if (!unusedScans_.empty())
        cinfo_.do_block_smoothing = FALSE;
    applyReduction();
    jpeg_start_decompress(&cinfo_);
    if (static_cast<std::int32_t>(cinfo_.output_width) != width ||
        static_cast<std::int32_t>(cinfo_.output_height) != height || cinfo_.output_components != 3)
        return false;
    JSAMPROW rows[kRowBatch];
    while (cinfo_.output_scanline < cinfo_.output_height) {
        const auto y = static_cast<std::int32_t>(cinfo_.output_scanline);
        const int n = std::min<int>(kRowBatch, height - y);
        for (int i = 0; i < n; ++i)
            if (!(rows[i] = rowPointer(y + i)))
                return false;
        const auto got = static_cast<std::int32_t>(jpeg_read_scanlines(&cinfo_, rows, n));
        rowsDone(y, got);
        rowCount += got;
    }
    jpeg_finish_decompress(&cinfo_);
    return true;
}

bool Jpeg6bFileLoader::decompress(bool rewind) {
    ImageFileInfo info;
    std::uint64_t start = 0;
    try {
        start = file->position();
    } catch (const FileException &) {
        return false;
    }
    if (!checkColor(info, rewind) || !targetOk())
        return false;
    try {
        decodeStart_ = rewind ? 0 : start;
        file->seek(static_cast<std::int64_t>(decodeStart_), File::SeekFrom::Begin);
    } catch (const FileException &) {
        return false;
    }
    failed = false;
    const bool ok = guardedDecode();
    if (created_) {
        jpeg_destroy_decompress(&cinfo_);
        created_ = false;
    }
    return ok && !failed;
}

bool Jpeg6bFileBmp::targetOk() {
    return target_->hasBits() && target_->pixelType == 4 && target_->headerWidth() == width &&
           target_->headerHeight() == height;
}

std::uint8_t *Jpeg6bFileBmp::rowPointer(std::int32_t y) {
    return target_->rowAddress(0, y);
}

bool Jpeg6bFileBmp::decompress(bool rewind) {
    if (!Jpeg6bFileLoader::decompress(rewind))
        return false;
    if (densityUnit() == 1) {
        // Dots per inch to pixels per metre, truncated.
        target_->setXPelsPerMeter(static_cast<std::int32_t>(xDensity() * 100 * 0.39370078));
        target_->setYPelsPerMeter(static_cast<std::int32_t>(yDensity() * 100 * 0.39370078));
    } else if (densityUnit() == 2) {
        target_->setXPelsPerMeter(xDensity() * 100);
        target_->setYPelsPerMeter(yDensity() * 100);
    }
    return true;
}

bool Jpeg6bFileBMPIF::targetOk() {
    const Size s = target_->getSize();
    return target_->isValid() && target_->getBpp() == 24 && target_->hasDirectRows() &&
           s.w == width && s.h == height && target_->beginRows(kRowBatch);
}

std::uint8_t *Jpeg6bFileBMPIF::rowPointer(std::int32_t y) {
    const Box r = target_->getRect();
    return target_->rowAt(r.x, r.y + y);
}

void Jpeg6bFileBMPIF::rowsDone(std::int32_t y, std::int32_t count) {
    const Box r = target_->getRect();
    for (std::int32_t i = 0; i < count; ++i)
        target_->commitRow(r.x, r.y + y + i, width);
}

} // namespace morvane
