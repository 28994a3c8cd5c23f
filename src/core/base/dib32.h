#pragma once

#include "core/base/dibCore.h"

namespace morvane {

// The flat image of four-byte pixels B, G, R, A (0xAARRGGBB read as a little-endian 32-bit
// value). Rows are exactly width * 4 bytes; pixels start on a 32-byte boundary.
class Dib32 : public DibCore {
public:
    Dib32() : DibCore(4) {}

    bool create(std::int32_t w, std::int32_t h, bool topDown) override {
        return createOwned(w, h, topDown);
    }
    const char *className() const override { return "Dib32"; }

    std::uint32_t *pixel32(std::int32_t x, std::int32_t y) const {
        return reinterpret_cast<std::uint32_t *>(getPixelPtr(x, y));
    }

    void fillAll(std::uint32_t value) override;
    void fillChannels(const Box &box, std::uint32_t value, std::uint32_t channels) override;
    void fillBox(const Box &box, std::uint32_t value) override;
    void andBox(const Box &box, std::uint32_t value) override;
    void orBox(const Box &box, std::uint32_t value) override;
    void xorBox(const Box &box, std::uint32_t value) override;
    void mapPixels(const Box &box, void *arg, PixelMapFn fn) override;
    // A 32-bit .bmp file, rows bottom-up.
    bool saveAsBmp(const std::string &path, std::int32_t dpi) override;

protected:
    // Dib32's subclasses with their own allocators pass their pixel size on.
    explicit Dib32(std::int32_t pixelBytes) : DibCore(pixelBytes) {}

private:
    // Applies fn to every pixel of the box.
    template <typename Fn> void forEachPixel(const Box &box, Fn fn);
};

} // namespace morvane
