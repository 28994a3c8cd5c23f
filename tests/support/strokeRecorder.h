#pragma once

#include "core/cmd/cmdMngr.h"

#include <cstdint>
#include <vector>

namespace morvane::test {

// Stand-in stroke commands that record themselves the way the stroke commands do: the begin
// packet with its first point, the points in blocks of up to 32, the rest with the end packet,
// and the whole stroke counted as one command. onPoint, when set, sees every point (paper
// coordinates in 16.16) and paints it.
struct StrokeRecorder {
    static inline std::vector<std::uint8_t> pending;
    static inline void (*onPoint)(CmdMngr &, const std::uint8_t *point) = nullptr;

    static void install(CmdMngr &m) {
        m.setGroupHandler(kGroupStrokeBegin, begin);
        m.setGroupHandler(kGroupStrokePoints, point);
        m.setGroupHandler(kGroupStrokeEnd, end);
    }

    static std::int32_t begin(CmdMngr &m, CmdParam &c, const CmdContext &live) {
        if (c.extraLength != 12 || c.bodyLength < 10 || m.writeEnvironment(live) < 0)
            return CmdMngr::kFailed;
        pending.clear();
        if (onPoint)
            onPoint(m, c.extra);
        return m.writePacket(c, c.body, 10, c.extra, 12) ? CmdMngr::kDone : CmdMngr::kWriteFailed;
    }
    static std::int32_t point(CmdMngr &m, CmdParam &c, const CmdContext &) {
        if (c.extraLength != 12)
            return CmdMngr::kFailed;
        take(m, c.extra);
        return pending.size() == 32 * 12 && !flush(m, kGroupStrokePoints) ? CmdMngr::kWriteFailed
                                                                          : CmdMngr::kDone;
    }
    static std::int32_t end(CmdMngr &m, CmdParam &c, const CmdContext &) {
        if (c.extraLength != 12)
            return CmdMngr::kFailed;
        take(m, c.extra);
        CmdParam counted = c;
        counted.code = static_cast<std::uint8_t>(pending.size() / 12);
        return flush(m, kGroupStrokeEnd) && m.setLastPos(counted) ? CmdMngr::kDone
                                                                  : CmdMngr::kWriteFailed;
    }

private:
    static void take(CmdMngr &m, const std::uint8_t *p) {
        if (onPoint)
            onPoint(m, p);
        pending.insert(pending.end(), p, p + 12);
    }
    static bool flush(CmdMngr &m, std::uint8_t group) {
        CmdParam block;
        block.group = group;
        block.code = static_cast<std::uint8_t>(pending.size() / 12);
        const bool ok = m.writePacket(block, pending.data(),
                                      static_cast<std::uint32_t>(pending.size()), nullptr, 0);
        pending.clear();
        return ok;
    }
};

} // namespace morvane::test
