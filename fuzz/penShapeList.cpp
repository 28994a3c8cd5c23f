// Reads a pen-tip set from arbitrary bytes, then renders a dab with every tip it took, the way
// the pen-tip window shows them.
#include "core/brush/penShapeList.h"
#include "core/brush/penShapeStamp.h"
#include "core/brush/penTipEngine.h"
#include "memoryFile.h"

#include <cstdint>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    File &file = input.file();
    PenShapeList list;
    std::int32_t read = 0;
    list.loadPack(file, read);
    static PenTipEngine engine;
    for (std::int32_t i = 0; i < list.count() && i < 8; ++i) {
        const PenShapeObj *tip = list.at(i);
        if (!tip)
            continue;
        engine.setDensityCurve(tip->params.curve);
        PenShapeStamp stamp(&engine);
        stamp.setOptions(tip->params.options.density, tip->params.options.coverage,
                         tip->params.options.curve);
        const Point at{0x4000, 0xC000};
        if (tip->hasImage()) {
            stamp.setImage(tip, tip->params.shape.angle / 10, &at);
            continue;
        }
        // Keep the fuzzer fast: radii are bounded by what the stamp accepts anyway.
        std::int32_t radius = static_cast<std::int32_t>(
            (static_cast<std::int64_t>(tip->params.shape.radius) % 6400) * 65536 / 100);
        const std::int32_t flattening = tip->params.shape.flattening / 10;
        if (flattening == 100)
            stamp.setCircle(radius, &at);
        else
            stamp.setEllipse(radius, flattening, -tip->params.shape.angle / 10, &at);
    }
    return 0;
}
