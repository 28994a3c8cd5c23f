#pragma once

#include "gui/uiframe/uiPartDesc.h"

#include <span>

namespace morvane {

// The part tables of the dialogs and pop-up bars. The dialogs replace the rectangles from
// their own controls before building the parts, the bars copy and adjust theirs; every owner
// fills the parameter blocks (handler, font) in its copy. The minimum rectangle is empty in
// every record.
std::span<const UIPartDesc> fltDlgContrastParts();
std::span<const UIPartDesc> fltDlgGammaParts();
std::span<const UIPartDesc> fltDlgHLSParts();
std::span<const UIPartDesc> fltDlgLevelParts();
std::span<const UIPartDesc> fltDlgBar1Parts();
std::span<const UIPartDesc> gradEditDlgParts();
std::span<const UIPartDesc> layerPropDlgParts();
std::span<const UIPartDesc> maskPropDlgParts();
std::span<const UIPartDesc> newLayerDlgParts();
std::span<const UIPartDesc> popupBarParts();
std::span<const UIPartDesc> popupValueBarParts();

// Every table above, for checks over all of them.
struct NamedPartTable {
    const char *owner;
    std::span<const UIPartDesc> parts;
};
std::span<const NamedPartTable> dialogPartTables();

} // namespace morvane
