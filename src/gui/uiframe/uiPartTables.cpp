/*
 * Holds the constant records from which the parts of the dialogs and pop-up bars are built, one
 * array for an owner, and hands them out as read-only spans. The arrays have static storage, so a
 * span stays good for the whole run and nothing is copied. An owner that needs other rectangles or
 * parameter blocks must therefore change its own copy. The ids in an array count up from 0 in step
 * with the positions, which a UIPartList takes as the ids of its parts.
 */
#include "gui/uiframe/uiPartTables_p.h"

namespace morvane {

namespace {

// A record: id, kind, x, y, width, height, style, flags.
constexpr UIPartDesc rec(std::int32_t id, std::int32_t kind, std::int32_t x, std::int32_t y,
                         std::int32_t w, std::int32_t h, std::uint32_t style, std::uint32_t flags) {
    // Fields not set here, params among them, keep the defaults of UIPartDesc, so an owner's copy
    // still has to get its parameter block.
    UIPartDesc d;
    d.id = id;
    d.kind = kind;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.style = style;
    d.flags = flags;
    return d;
}

constexpr UIPartDesc kFltDlgContrast[] = {
    rec(0, kUISlider, 40, 20, 112, 16, 0x0, 0x401),
    rec(1, kUISlider, 40, 40, 112, 16, 0x0, 0x401),
};
constexpr UIPartDesc kFltDlgGamma[] = {
    rec(0, kUISlider, 40, 20, 112, 16, 0x0, 0x401),
    rec(1, kUISlider, 40, 40, 112, 16, 0x0, 0x401),
    rec(2, kUISlider, 40, 60, 112, 16, 0x0, 0x401),
};
// The same records as kFltDlgGamma in an array of their own: a change to one leaves the other as
// it is.
constexpr UIPartDesc kFltDlgHLS[] = {
    rec(0, kUISlider, 40, 20, 112, 16, 0x0, 0x401),
    rec(1, kUISlider, 40, 40, 112, 16, 0x0, 0x401),
    rec(2, kUISlider, 40, 60, 112, 16, 0x0, 0x401),
};
constexpr UIPartDesc kFltDlgLevel[] = {
    rec(0, kUICanvas, 10, 60, 256, 50, 0x6, 0x3),
    rec(1, kUISlider, 10, 150, 256, 16, 0x0, 0x401),
    rec(2, kUISlider, 10, 200, 256, 16, 0x0, 0x401),
};
constexpr UIPartDesc kFltDlgBar1[] = {
    rec(0, kUISlider, 40, 20, 112, 16, 0x0, 0x401),
};
// Both canvases have the same rectangle here, so the order of the records decides which of them a
// search by point meets first.
constexpr UIPartDesc kGradEditDlg[] = {
    rec(0, kUICanvas, 10, 60, 256, 50, 0x0, 0x3),
    rec(1, kUICanvas, 10, 60, 256, 50, 0x0, 0x3),
};
constexpr UIPartDesc kLayerPropDlg[] = {
    rec(0, kUICanvas, 10, 10, 100, 100, 0x6, 0x3),
    rec(1, kUIChoice, 67, 8, 112, 20, 0x25, 0x401),
    rec(2, kUISlider, 67, 31, 112, 16, 0x0, 0x401),
    rec(3, kUISlider, 67, 54, 112, 16, 0x0, 0x401),
};
constexpr UIPartDesc kMaskPropDlg[] = {
    rec(0, kUICanvas, 10, 10, 100, 100, 0x6, 0x3),
};
constexpr UIPartDesc kNewLayerDlg[] = {
    rec(0, kUIChoice, 67, 8, 112, 20, 0x25, 0x401),
};
constexpr UIPartDesc kPopupBar[] = {
    rec(0, kUISlider, 4, 3, 101, 16, 0x0, 0x0),
    rec(1, kUILabel, 108, 2, 30, 16, 0x26, 0x0),
};
constexpr UIPartDesc kPopupValueBar[] = {
    rec(0, kUISlider, 4, 7, 16, 101, 0x0, 0x0),
};

// A new array must be entered here by hand, or checks that go through dialogPartTables miss it.
// The spans take their lengths from the arrays.
constexpr NamedPartTable kTables[] = {
    {"FltDlgContrast", kFltDlgContrast}, {"FltDlgGamma", kFltDlgGamma},
    {"FltDlgHLS", kFltDlgHLS},           {"FltDlgLevel", kFltDlgLevel},
    {"FltDlgBar1", kFltDlgBar1},         {"GradEditDlg", kGradEditDlg},
    {"LayerPropDlg", kLayerPropDlg},     {"MaskPropDlg", kMaskPropDlg},
    {"NewLayerDlg", kNewLayerDlg},       {"PopupBar", kPopupBar},
    {"PopupValueBar", kPopupValueBar},
};

} // namespace

std::span<const UIPartDesc> fltDlgContrastParts() {
    return kFltDlgContrast;
}
std::span<const UIPartDesc> fltDlgGammaParts() {
    return kFltDlgGamma;
}
std::span<const UIPartDesc> fltDlgHLSParts() {
    return kFltDlgHLS;
}
std::span<const UIPartDesc> fltDlgLevelParts() {
    return kFltDlgLevel;
}
std::span<const UIPartDesc> fltDlgBar1Parts() {
    return kFltDlgBar1;
}
std::span<const UIPartDesc> gradEditDlgParts() {
    return kGradEditDlg;
}
std::span<const UIPartDesc> layerPropDlgParts() {
    return kLayerPropDlg;
}
std::span<const UIPartDesc> maskPropDlgParts() {
    return kMaskPropDlg;
}
std::span<const UIPartDesc> newLayerDlgParts() {
    return kNewLayerDlg;
}
std::span<const UIPartDesc> popupBarParts() {
    return kPopupBar;
}
std::span<const UIPartDesc> popupValueBarParts() {
    return kPopupValueBar;
}
std::span<const NamedPartTable> dialogPartTables() {
    return kTables;
}

} // namespace morvane
