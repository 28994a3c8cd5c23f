#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"
#include "core/paper/layers/editTarget.h"

#include <cstdint>
#include <memory>

namespace morvane {

class CZarelDoc;

// What a filter dialog previews on: a working copy of one layer, which the document shows in
// its place, the layer's unfiltered pixels grown by the filter's margin, and the selection's
// weights while the selection limits the filters. The filter rectangle is what the command
// will change: the selection's bounds cut to the layer (at least 8 x 8 inside it) or the
// whole layer.
class FilterTarget {
public:
    // Makes the target for the document's layer; false (the target empty) when the layer has
    // no image or the copies cannot be had.
    bool prepare(CZarelDoc &doc, std::int32_t layer, std::int32_t margin);
    // Drops the copies; the target names no layer again.
    void reset();

    bool ready() const;
    // The planes the preview writes: the working copy's.
    BlkPlanes *planes() const;
    bool singleColour() const { return singleColour_; }
    std::uint32_t writableChannels() const { return writableChannels_; }

    EditTarget edit;
    std::unique_ptr<PlaneArrayN> source;
    std::unique_ptr<PlaneArrayN> selection;
    Box filterRect;
    Box layerArea;

private:
    bool singleColour_ = false;
    std::uint32_t writableChannels_ = 0;
};

} // namespace morvane
