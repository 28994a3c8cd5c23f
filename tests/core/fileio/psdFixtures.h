#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

// PSD files laid out byte by byte, as other programs write them, for the reader's tests.

struct PsdChannelBytes {
    std::int16_t id = 0;          // 0, 1, 2 colour; -1 transparency; -2 user mask
    std::int16_t compression = 0; // 0 raw, 1 RLE, 2 ZIP, 3 ZIP with prediction
    std::string data;             // what follows the compression word
};

struct PsdLayerBytes {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string name; // CP932, at most 255 bytes
    std::vector<PsdChannelBytes> channels;
    // The layer mask record (top, left, bottom, right, default colour, flags, two pad bytes:
    // 20 bytes) that a channel -2 needs; empty for none.
    std::string mask = {};
    std::string blendKey = "norm";
    std::uint8_t opacity = 255;
    std::uint8_t flags = 0; // 0x02 hidden
    // The additional layer information after the name: tagged blocks (psdTaggedBlock).
    std::string extra = {};
};

// One tagged block of the additional layer information: "8BIM", the key, the length, data.
std::string psdTaggedBlock(const std::string &key, const std::string &data);

// The image resource of a JPEG thumbnail (1036) whose head says width x height.
std::string psdJpegThumbnail(const std::string &jpeg, std::uint32_t width, std::uint32_t height);

struct PsdBytes {
    std::uint16_t channelCount = 3;
    std::uint32_t width = 0, height = 0;
    std::uint16_t depth = 8;
    std::uint16_t colorMode = 3;
    std::string resources;             // the image resources, one after another (psdJpegThumbnail)
    std::vector<PsdLayerBytes> layers; // bottom first; none writes an empty layer section
    std::int16_t compositeCompression = 0;
    std::string composite; // what follows the composite's compression word

    std::string build() const;
};

// Samples of a channel stored with zlib: plain (compression 2), or with each sample of a row
// stored as its difference to the one before it (3), in samples of depth bits (8 or 16,
// big-endian). rowBytes is the length of a row.
std::string zipChannel(const std::string &samples, std::size_t rowBytes, std::int32_t depth,
                       bool predicted);

// A copy of the PSD file at path in which every layer channel is stored ZIP-compressed, with
// and without prediction by turns; everything else is as it was.
std::string zipCompressedCopy(const std::string &path);

} // namespace morvane::test
