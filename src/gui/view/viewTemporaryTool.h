#pragma once

#include "gui/modes/modeMngr.h"

#include <cstdint>

namespace morvane {

class CZarelView;

// The temporary tool of one view: the modifier keys, Space or the middle button put another
// tool over the current one for the length of a press. It is hooked for this view alone and
// given back at the release, when the tool it replaced hears how the press changed the scale
// and the rotation.
class ViewTemporaryTool {
public:
    explicit ViewTemporaryTool(CZarelView &view) : view_(view) {}

    // The temporary tool the modifiers (and Space) choose now; false when none applies.
    bool query(ToolPair &tool, bool skipSelectionTest);
    // Refused (false) while one is hooked, and for a tool that edits the paper while the
    // document plays a script.
    bool hook(ToolPair tool);
    // False when none is hooked; notify tells the tool given back what the display did.
    bool unhook(bool notify);
    // The middle button's tool of the settings' index.
    bool hookMiddleButton(std::int32_t index);
    // A tool is hooked now and the one it replaced is the brush.
    bool hookedFromBrush() const;
    // Hooks a tool that the keys hold rather than a press: a release of a button leaves it
    // hooked; the tool gives it back itself (unhook) when its key work ends.
    bool hookForKeys(ToolPair tool);
    bool heldByKeys() const { return keys_; }
    // Forgets a hook held by keys without giving the replaced tool back: another tool is
    // being chosen in its place.
    void forgetKeyHook();
    // The tool the last hook replaced; it stays after the release.
    ToolPair saved() const { return saved_; }

private:
    CZarelView &view_;
    ToolPair saved_{};
    bool keys_ = false;
    // The display the hook started from.
    std::int32_t scale_ = 0;
    double rotation_ = 0.0;
};

} // namespace morvane
