#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

struct LayerDesc;

// The dialogs the Layer menu opens, each answering what the user chose or false when they
// cancelled. The desktop installs the real dialogs; tests answer them directly.
class LayerDialogs {
public:
    virtual ~LayerDialogs() = default;
    // The new layer's name, kind and attributes; the caller places it.
    virtual bool newLayer(LayerDesc &desc) = 0;
    // A horizontal and vertical offset in pixels.
    virtual bool layerOffset(Size paper, Point &offset) = 0;
    // A new width and height, from the paper's size and resolution.
    virtual bool layerScale(Size paper, std::int32_t dpi, Size &size) = 0;
    // An angle in tenths of a degree, 0 to 3600.
    virtual bool layerRotation(std::int32_t &tenths) = 0;
    // How the selection joins the layer's opacity: 0 replace, 1 add, 2 subtract, 3 common part.
    virtual bool selectionToOpacity(std::int32_t &method) = 0;
};

} // namespace morvane
