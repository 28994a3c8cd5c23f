// Reads material blocks from arbitrary bytes until the reader can go no further.
#include "core/materials/materialStream.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const int fd = memfd_create("materialStream", 0);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    File file;
    if (!file.open("/proc/self/fd/" + std::to_string(fd), File::ModeRead))
        return 0;
    for (int i = 0; i < 64 && file.position() < size; ++i) {
        std::int32_t code = 0;
        std::int8_t owner = 0;
        auto item = MaterialStream::readItem(file, code, &owner);
        if (item) {
            // Whatever was read must be usable: draw and read a few rows.
            std::uint8_t row[64];
            if (item->isGrey())
                static_cast<TextureItem &>(*item).readRow(-5, 7, row, 64);
            Dib32 out;
            if (out.create(16, 16, true))
                item->tileInto(out, Box{0, 0, 16, 16}, item->offsetX, item->offsetY);
        }
        if (code == 29)
            break;
    }
    return 0;
}
