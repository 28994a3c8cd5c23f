// Reads a pen radius or zoom list (".prl", ".pzl") from arbitrary bytes.
#include "core/materials/penValueList.h"
#include "memoryFile.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    PenValueList list(PenValueList::kRadius);
    // Set before the read, since the check after it traps on any entry outside 1 to 5000.
    list.minimum = 1;
    list.maximum = 5000;
    const std::uint32_t n = list.readLines(input.file());
    if (n != static_cast<std::uint32_t>(list.count()))
        __builtin_trap();
    for (const auto &e : list.entries)
        if (e.value < 1 || e.value > 5000)
            __builtin_trap();
    // An empty list gives 0 and five entries give 2, so the sort also runs with an index set on
    // nothing.
    list.selected = list.count() / 2;
    list.sortByValue();
    return 0;
}
