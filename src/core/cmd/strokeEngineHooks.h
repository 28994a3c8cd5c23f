#pragma once

#include "core/cmd/cmdMngr.h"

namespace morvane {

// Brings the environment records a command runs in to the document's stroke engine: colours,
// gradient, pen tip and brush. The same hooks serve live commands and replayed scripts, so a
// recording paints what the live strokes painted. They keep no state of their own: one
// instance serves every command manager.
class StrokeEngineHooks final : public CmdEngineHooks {
public:
    static StrokeEngineHooks &instance();

    void penTextureChanged(CmdMngr &mngr) override;
    bool applyLayerState(CmdMngr &mngr, const LayerStateBody &state) override;
    bool applyColor(CmdMngr &mngr, const ColourBody &colours) override;
    // Binds the engine's gradient mapper to the recorded context's stops with the record's
    // settings and line; stops that cannot be mapped leave the mapper as it was.
    bool applyGradient(CmdMngr &mngr, const GradientBody &gradient) override;
    // False for a radius of 0 or beyond the largest size a tip is drawn at under the
    // document's limits.
    bool applyPenTip(CmdMngr &mngr, CtxRec rec) override;
    // False, with the tip unchanged, when an image tip's image is not in the pen-tip map.
    bool applyPenShape(CmdMngr &mngr, const PenShapeBody &shape) override;
    bool applyBrush(CmdMngr &mngr, CtxRec rec) override;
    // Gives the engine the manager's pen texture (laid over each dab while the matiere tone is
    // on), points its tone span at the manager's pattern and chooses its row routines again;
    // an engine made for a new paper first takes the gradient the context holds.
    void finalRefresh(CmdMngr &mngr) override;
};

} // namespace morvane
