#pragma once

#include "core/paper/layers/layerBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

// The owning level of the layer list: the layers in stack order (index 0 is the bottom)
// with the default-name counter. A destroyed list deletes its layers from the top down.
class NamedLayerList {
public:
    NamedLayerList() = default;
    virtual ~NamedLayerList();
    NamedLayerList(const NamedLayerList &) = delete;
    NamedLayerList &operator=(const NamedLayerList &) = delete;

    std::int32_t count() const { return static_cast<std::int32_t>(layers_.size()); }
    // The layer at a position, none outside 0..count-1.
    LayerBase *at(std::int32_t index) const;

    // Writes each layer's position into its index; the count.
    virtual std::int32_t renumber();

    const std::string &baseName() const { return baseName_; }
    std::int32_t nameCounter() const { return nameCounter_; }

protected:
    std::vector<std::unique_ptr<LayerBase>> layers_;
    std::int32_t nameCounter_ = 0;
    std::string baseName_ = "レイヤ";
};

} // namespace morvane
