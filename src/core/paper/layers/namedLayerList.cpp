/*
 * Looks up, renumbers and releases the owned layers; at() lends a pointer, and positions stored in
 * the layers hold until the order next changes.
 */
#include "core/paper/layers/namedLayerList.h"

namespace morvane {

NamedLayerList::~NamedLayerList() {
    while (!layers_.empty()) {
        layers_.pop_back();
    }
}

LayerBase *NamedLayerList::at(std::int32_t index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return layers_[static_cast<std::size_t>(index)].get();
}

std::int32_t NamedLayerList::renumber() {
    std::int32_t i = 0;
    for (auto &layer : layers_) {
        layer->setIndex(i++);
    }
    return i;
}

} // namespace morvane
