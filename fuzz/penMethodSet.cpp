// Reads brushes from arbitrary bytes: a brush set ("PMPK"), or the entry ("PMSL") and brush
// ("PMTD") records on their own, depending on the first tag; then writes what was read back,
// the way the brush-set window saves it.
#include "core/brush/penMethodSet.h"
#include "quietSink.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace morvane;

namespace {

// The memory file fd holding the bytes, opened with the flags.
bool openMemFile(File &file, int fd, const std::uint8_t *data, std::size_t size,
                 std::uint32_t flags) {
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        return false;
    return file.open("/proc/self/fd/" + std::to_string(fd), flags);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static const int in = memfd_create("penMethodIn", 0);
    static const int out = memfd_create("penMethodOut", 0);
    if (in < 0 || out < 0)
        return 0;
    File file;
    if (!openMemFile(file, in, data, size, File::ModeRead))
        return 0;
    PenMethodSet set;
    std::int32_t read = 0;
    if (size >= 4 && std::memcmp(data, "PMPK", 4) == 0) {
        set.loadPack(file, read);
    } else {
        auto entry = std::make_unique<PenMethodEntry>();
        if (size >= 4 && std::memcmp(data, "PMSL", 4) == 0) {
            entry->loadChecked(file, read);
        } else {
            // Brush records one after another, a few at most to keep each input cheap.
            for (int i = 0; i < 8; ++i) {
                auto brush = std::make_unique<PenMethodObj>();
                if (brush->loadChecked(file) == 0 && brush->valid)
                    entry->append(std::move(brush));
            }
        }
        entry->currentIndex = entry->count() - 1;
        set.insertAt(0, std::move(entry));
    }
    File copy;
    if (openMemFile(copy, out, nullptr, 0, File::ModeReadWrite))
        set.saveChecked(copy);
    return 0;
}
