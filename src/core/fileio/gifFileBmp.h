#pragma once

#include "core/fileio/gifFileCore.h"
#include "core/fileio/gifLzwDecoder.h"

namespace morvane {

class BMP;

// Decodes the first image of a GIF file into an 8-bit palette bitmap of the logical screen's
// size: the background index everywhere the image does not cover, the first image's colour
// table (its local one, else the global one). Later images of an animation are passed over.
class GifFileBmp final : public GifFileReader {
public:
    GifFileBmp(File &file, BMP &target) : GifFileReader(file), target_(&target) {}

    // Decodes (a warning box tells why when it fails) and reports the frame information.
    bool load();

private:
    bool decode();

    BMP *target_;
    GifLzwDecoder decoder_;
};

} // namespace morvane
