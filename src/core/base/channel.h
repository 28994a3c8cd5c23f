#pragma once

#include "core/base/dibCore.h"

namespace morvane {

// The flat image of one-byte pixels: grey values, masks, selection and plane channels. Rows
// are exactly width bytes; pixels start on a 32-byte boundary.
class Channel : public DibCore {
public:
    Channel() : DibCore(1) {}

    bool create(std::int32_t w, std::int32_t h, bool topDown) override {
        return createOwned(w, h, topDown);
    }
    const char *className() const override { return "Channel"; }

    void fillAll(std::uint32_t value) override;
    // Channel 0 is the only channel: the box is filled when bit 0 of channels is set.
    void fillChannels(const Box &box, std::uint32_t value, std::uint32_t channels) override;
    void andBox(const Box &box, std::uint32_t value) override;
    void orBox(const Box &box, std::uint32_t value) override;
    void xorBox(const Box &box, std::uint32_t value) override;
    void mapPixels(const Box &box, void *arg, PixelMapFn fn) override;
    // An 8-bit grey .bmp file, rows bottom-up.
    bool saveAsBmp(const std::string &path, std::int32_t dpi) override;

private:
    template <typename Fn> void forEachByte(const Box &box, Fn fn);
};

} // namespace morvane
