#pragma once

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"

#include <cstdint>

namespace morvane {

class DocSender;
class LayerDialogs;
struct LayerInfo;

// The Layer and Edit menus' commands that change what a layer holds or where its pixels lie:
// protection, properties, fill and erase, transparent parts, initialising, opacity, the
// watercolour border and the transforms. Every command re-checks its rule before it runs.
class LayerContentCommands : public CommandTarget {
public:
    enum Id {
        kProtectAlpha = cmd::kProtectAlpha,
        kProtectColor = cmd::kProtectColor,
        kInvertProtection = cmd::kInvertProtection,
        kProperties = cmd::kLayerProperties,
        kFill = cmd::kFill,
        kEffectFill = cmd::kEffectFill,
        kErase = cmd::kErase,
        kEffectErase = cmd::kEffectErase,
        kFillTransparent = cmd::kFillTransparent,
        kResetTransparent = cmd::kResetTransparent,
        kInitialise = cmd::kInitialiseLayer,
        kInitialiseButton = cmd::kInitialiseLayerButton,
        kAllTransparent = cmd::kAllTransparent,
        kAllOpaque = cmd::kAllOpaque,
        kInvertAlpha = cmd::kInvertAlpha,
        kSelectionToOpacity = cmd::kSelectionToOpacity,
        kFixBorder = cmd::kFixWatercolorBorder,
        kDeleteBorder = cmd::kDeleteWatercolorBorder,
        kMove = cmd::kOffsetLayer,
        kFlipVertical = cmd::kFlipLayerVertical,
        kFlipHorizontal = cmd::kFlipLayerHorizontal,
        kScale = cmd::kScaleLayer,
        kRotate = cmd::kRotateLayer,
        kRotate90 = cmd::kRotateLayer90,
        kRotate180 = cmd::kRotateLayer180,
        kRotate270 = cmd::kRotateLayer270,
    };
    // Kinds of transformActiveLayer.
    static constexpr std::int32_t kVerticalFlip = 0;
    static constexpr std::int32_t kHorizontalFlip = 1;
    static constexpr std::int32_t kOffset = 2;

    LayerContentCommands(DocSender &doc, LayerDialogs &dialogs)
        : doc_(doc), dialogs_(dialogs), layers_(doc), selection_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // Flips or moves the active layer, its folder's members or its selected part; true when a
    // command was sent. A move beyond the paper's size and an empty folder beep instead.
    bool transformActiveLayer(std::int32_t kind, double dx = 0, double dy = 0);

private:
    static const CommandTable<LayerContentCommands> &table();
    void onProtection(int id);
    void onFill(int id);
    void onOpacity(int id);
    void onTransform(int id);
    void protectionRule(int id, CommandState &state);
    void fillRule(int id, CommandState &state);
    void opacityRule(int id, CommandState &state);
    void transformRule(int id, CommandState &state);

    std::int32_t active();
    bool readable(LayerInfo &out);
    // Visible and not protected in both alpha and colour.
    static bool paintable(const LayerInfo &info);
    // The colour that leaves the picture unchanged in the active layer's blend mode.
    std::uint32_t neutralColor();
    bool fillTransparent(bool neutral);

    DocSender &doc_;
    LayerDialogs &dialogs_;
    LayerSenders layers_;
    SelectionSenders selection_;
};

} // namespace morvane
