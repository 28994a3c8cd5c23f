#pragma once

// libjpeg's own decode of a JPEG file at 1/scale (1, 2, 4 or 8), with nothing of the program's
// reader in between: blue, green, red rows without padding. Empty when the file cannot be
// opened; the library's own error handling ends the process on a broken file, so it is for
// files the caller made.

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace morvane::test {

inline std::vector<std::uint8_t> bareJpegDecode(const std::string &path, unsigned scale, int &w,
                                                int &h) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return {};
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = scale;
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.data() + std::size_t(cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return rows;
}

} // namespace morvane::test
