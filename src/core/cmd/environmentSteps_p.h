#pragma once

#include "core/cmd/cmdContext.h"

#include <cstdint>

namespace morvane {

class Channel;
class CmdMngr;

// Brings a command manager's recorded environment up to the live one before a command: each
// record that changed (the stamps, the font and text, the tones and the pattern, the tool
// state, the colours and gradient, the pen) is taken over, applied to the engine and written
// to the recording, in the order the recording keeps them.
class EnvironmentSteps {
public:
    explicit EnvironmentSteps(CmdMngr &manager) : m_(manager) {}

    // 2, or the first failure: -4 a record the live context lacks, -6 one the engine did not
    // take, -5 one the recording could not take, or the failure of a definition.
    std::int32_t write(const CmdContext &live);

private:
    std::int32_t recordStep(const CmdContext &live, CtxRec rec);
    std::int32_t textStep(const CmdContext &live);
    std::int32_t toneStep(const CmdContext &live, int which);
    std::int32_t patternStep(const CmdContext &live);
    // The gradient or the pen shape, whose definitions tell whether the record changed.
    std::int32_t definitionStep(const CmdContext &live, CtxRec rec);
    // Applies a record taken over to the engine and writes its packet: 1, -6 the engine did
    // not take it, -5 the recording could not.
    std::int32_t applyAndWrite(CtxRec rec, const std::uint8_t *extra, std::uint32_t extraLength);
    bool applyRecord(CtxRec rec);
    bool applyToolWord();
    bool applyPaperLimits();
    bool applyPaperTone();
    bool applyMatiereTone();
    bool applyPattern();
    bool rebuildPenTexture();
    // The decoded image of a texture id in the recorded map (found tells whether it is there),
    // none when it is the one last given.
    const Channel *mapTexture(std::uint32_t id, std::int32_t &last, bool &found) const;
    bool writeRecordPacket(CtxRec rec, const std::uint8_t *extra, std::uint32_t extraLength);

    CmdMngr &m_;
};

} // namespace morvane
