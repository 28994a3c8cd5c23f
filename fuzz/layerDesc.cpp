// Replays an add-layer command body from arbitrary bytes: the first 54 bytes are the layer
// description, the rest its name. Whatever the bytes, the stack must keep its tree shape.
#include "core/paper/layers/layerDesc.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerList.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace morvane;
    static QuietSink quiet;
    ThreadSinkScope scope(quiet);
    static const bool tables = (BlendModeTable::init(), true);
    (void)tables;
    if (size < LayerDesc::kSize) {
        return 0;
    }
    LayerDesc desc;
    if (!desc.read(data, LayerDesc::kSize, data + LayerDesc::kSize, size - LayerDesc::kSize)) {
        return 0;
    }
    PaperLimits limits;
    limits.maxWidth = 1024; // keeps a run fast; the checks scale with the limits
    limits.maxHeight = 1024;
    LayerList list(&limits);
    list.setPaperSize({64, 64});
    list.addLayer(0, {0, 0, 64, 64}, 0, 255, kLayerTypeNormal);
    list.addFolder(0, 255, true, 0, nullptr);
    list.addLayerFromDesc(desc);
    for (std::int32_t i = 1; i < list.count(); ++i) {
        const LayerBase &below = *list.at(i - 1);
        if (list.at(i)->depth() > below.depth() + (below.isFolder() ? 1 : 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
