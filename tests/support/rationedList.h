#pragma once

#include "core/paper/layers/layerList.h"

#include <cstdint>
#include <memory>

namespace morvane::test {

// A list whose layer factory runs dry after a number of objects: operations that make layers
// then fail part-way, as they would when memory runs out.
class RationedList : public LayerList {
public:
    using LayerList::LayerList;
    std::unique_ptr<LayerBase> newLayerObject(std::int32_t index, std::int32_t type) override {
        if (ration_ >= 0 && made_ >= ration_)
            return nullptr;
        ++made_;
        return LayerList::newLayerObject(index, type);
    }
    void ration(std::int32_t objects) {
        ration_ = objects;
        made_ = 0;
    }

private:
    std::int32_t ration_ = -1;
    std::int32_t made_ = 0;
};

} // namespace morvane::test
