// Reads a preset file of the new-paper dialog from arbitrary bytes, then does with the list
// what the dialog does: looks entries up, registers and removes presets, and writes it back.
#include "core/app/paperPresets.h"
#include "memoryFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    PaperPresetList list;
    std::int32_t selection = -1;
    if (readPaperPresets(input.file(), list, selection) != 0)
        return 0;
    for (const PaperPreset &p : list.entries)
        if (!std::isfinite(p.width) || !std::isfinite(p.height) || p.unit < 0 || p.unit > 2)
            std::abort();
    PaperPreset found;
    list.findById(kUserPresetId, found);
    std::int32_t id = 0;
    list.addUserPreset(found, id);
    list.removeById(list.entries.front().id);
    ScratchFile out;
    if (out.isOpen())
        writePaperPresets(out.file(), list, selection);
    return 0;
}
