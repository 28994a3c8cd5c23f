/*
 * Converts the head of a view's guide lines to 20 bytes and back at fixed offsets; pack clears the
 * block first, so bytes 5, 7 and 12 to 19 are zero.
 */
#include "core/fileio/docViewCallback.h"

#include "core/base/byteFields.h"

#include <cstring>

namespace morvane {

void GuideHeader::pack(std::uint8_t out[kSize]) const {
    std::memset(out, 0, kSize);
    putU16(out, count);
    putU16(out + 2, lineSize);
    out[4] = flags;
    out[6] = colorNumber;
    putU32(out + 8, color);
}

GuideHeader GuideHeader::unpack(const std::uint8_t in[kSize]) {
    GuideHeader h;
    h.count = getU16(in);
    h.lineSize = getU16(in + 2);
    h.flags = in[4];
    h.colorNumber = in[6];
    h.color = getU32(in + 8);
    return h;
}

} // namespace morvane
