// Reads a pattern or tone set ("PTXR") from arbitrary bytes.
#include "core/materials/materialList.h"
#include "memoryFile.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    MaterialItemList list;
    std::int32_t count = 0;
    std::int32_t current = -1;
    list.readSet(input.file(), count, current);
    if (count != list.count())
        __builtin_trap();
    // Whatever was read can be written again.
    ScratchFile out;
    if (out.isOpen() && list.count() > 0)
        list.writeSet(out.file(), current);
    return 0;
}
