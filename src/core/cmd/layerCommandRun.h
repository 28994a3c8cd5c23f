#pragma once

#include "core/base/box.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/undoInfo.h"

#include <cstdint>

namespace morvane {

class CmdMngr;
class LayerList;
class Paper;

// The steps every layer handler shares: the paper's state before, the picture-unchanged bit,
// the layer cache, the changed rectangle and the undo description pushed at the end.
class LayerCommandRun {
public:
    // The rectangle reported when the picture did not change.
    static constexpr Box kTokenRect{0, 0, 8, 8};
    // The paper is not in a state for the command (a transform without its layer).
    static constexpr std::int32_t kNotReady = -12;
    enum class Stale { None, Same, From, Any };

    LayerCommandRun(CmdMngr &manager, std::uint8_t op);

    // Bit 0 (picture unchanged) from the layer: set when it is hidden or fully transparent,
    // cleared when it shows; left alone without a layer.
    void applyVisibility(std::int32_t index);
    void setUnchanged(bool unchanged);
    bool unchanged() const;
    // Marks the layer cache stale when its layer is affected.
    void markStale(Stale rule, std::int32_t index);
    // The changed rectangle (the token one when asked and the picture is unchanged) as the
    // command's and the record's, then fileUndo: 2, the refusal of a change put back for
    // want of its undo record, or 3 for a change kept that could not be put back.
    std::int32_t finish(const Box &rect, bool useToken);

    CmdMngr &manager;
    Paper &paper;
    LayerList &layers;
    UndoInfo info;
};

// The 20-byte body of the long layer commands: the layer or folder acted on (u16 at 0), a
// second index (u16 at 2), two 32-bit words at 4 and 8 and three option bytes at 12..14, which
// the resampling command reads as the old size (two 32-bit values at 12 and 16) instead. What
// the second index, the words and the options mean is per command: they are read through the
// views named after it.
class LongBody {
public:
    static constexpr auto kSize = static_cast<std::int32_t>(kLayerLongBodySize);

    static LongBody read(const std::uint8_t *body);

    std::int32_t layer() const { return layer_; }
    // The second index: the mask, the lower layer of a merge, or the row a move goes to.
    std::int32_t mask() const { return second_; }
    std::int32_t lowerLayer() const { return second_; }
    std::int32_t targetRow() const { return second_; }
    // The two words as an offset in pixels, as a new size, as the bits of an angle in degrees
    // (a 32-bit float), as a colour (0x00RRGGBB) or as a plane's fill value or combine type.
    Point offset() const { return {word1_, word2_}; }
    Size newSize() const { return {word1_, word2_}; }
    std::int32_t angleBits() const { return word1_; }
    std::uint32_t colour() const { return static_cast<std::uint32_t>(word1_); }
    std::uint8_t fillValue() const { return static_cast<std::uint8_t>(word1_); }
    std::int32_t combineType() const { return word1_; }
    // The first word's low byte and second byte: the layer type and the keep-image flag of a
    // conversion, the merge kind, the split and cut flags, the blend mode and opacity of a
    // single-colour layer, the quarter-turn byte (its two low bits count the turns); its low 16
    // bits a depth and its high 16 bits a member count.
    std::int32_t layerType() const { return lowByte(); }
    std::int32_t quarterTurns() const { return lowByte(); }
    bool keepImage() const { return secondByte() != 0; }
    std::int32_t mergeKind() const { return lowByte(); }
    bool split() const { return lowByte() != 0; }
    bool cut() const { return secondByte() != 0; }
    std::int32_t blendMode() const { return lowByte(); }
    std::uint8_t opacity() const { return static_cast<std::uint8_t>(secondByte()); }
    std::int32_t depth() const { return static_cast<std::int16_t>(word1_ & 0xFFFF); }
    std::int32_t members() const {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(word1_) >> 16) & 0xFFFF);
    }
    // The second word: the colour a conversion or a single-colour layer takes.
    std::uint32_t layerColour() const { return static_cast<std::uint32_t>(word2_); }
    // The options of the offsets: the first says what moves (a whole layer's bounds follow its
    // content; a masked move takes the unselected part), the second makes a copy instead of
    // moving, the third how the moved part blends back in.
    bool fromContent() const { return options_[0] != 0; }
    bool outside() const { return options_[0] != 0; }
    bool copy() const { return options_[1] != 0; }
    std::int32_t blendKind() const { return options_[2]; }
    Size oldSize() const { return {oldWidth_, oldHeight_}; }

private:
    std::int32_t lowByte() const { return word1_ & 0xFF; }
    std::int32_t secondByte() const { return (word1_ >> 8) & 0xFF; }

    std::int32_t layer_ = 0;
    std::int32_t second_ = 0;
    std::int32_t word1_ = 0;
    std::int32_t word2_ = 0;
    std::uint8_t options_[3] = {};
    std::int32_t oldWidth_ = 0;
    std::int32_t oldHeight_ = 0;
};

// The bounds of the layer's painted part; {0, 0, 8, 8} for a missing or empty layer.
Box imageRectOf(const Paper &paper, std::int32_t index);

} // namespace morvane
