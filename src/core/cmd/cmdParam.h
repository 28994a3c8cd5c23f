#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace morvane {

// Command groups of the packets.
enum CmdGroup : std::uint8_t {
    kGroupDefinition = 0,
    kGroupEnvironment = 1,
    kGroupPaper = 4,
    kGroupLayer = 8,
    kGroupSelection = 10,
    kGroupFill = 16,
    kGroupFilter = 28,
    kGroupStrokeBegin = 32,
    kGroupStrokePoints = 33,
    kGroupStrokeEnd = 34,
    kGroupBleed = 35,
};

// A command on its way to the command manager: the header bytes, who sent it, and where its
// body and extra data lie. The sender owns both blocks; the manager only reads them, except
// that a handler may change its private copy (the extra pointer of a named command).
//
// Only the header, the body and the extra data are ever recorded. Names and other in-process
// objects travel beside the body (extra data, or the handler's own arguments), never as
// pointers inside it.
struct CmdParam {
    std::uint8_t group = 0;
    std::uint8_t code = 0;
    // 0 live command of the document, 1 replayed by the player.
    std::uint16_t source = 0;
    std::int32_t bodyLength = 0;
    const std::uint8_t *body = nullptr;
    std::int32_t extraLength = 0;
    const std::uint8_t *extra = nullptr;
    // The name a command gives (UTF-8), or none. It travels beside the body: the handler
    // records it as extra data and puts its padded length into the body's name slot.
    const char *name = nullptr;

    // The body's bytes; empty when there are none.
    std::span<const std::uint8_t> bodyBytes() const {
        if (body == nullptr || bodyLength <= 0)
            return {};
        return {body, static_cast<std::size_t>(bodyLength)};
    }

    // The extra data's bytes; empty when there are none.
    std::span<const std::uint8_t> extraBytes() const {
        if (extra == nullptr || extraLength <= 0)
            return {};
        return {extra, static_cast<std::size_t>(extraLength)};
    }

    // Group in the low byte, code in the high byte: the two bytes as recorded.
    std::uint16_t header() const { return static_cast<std::uint16_t>(group | (code << 8)); }
};

inline std::uint8_t headerGroup(std::uint16_t header) {
    return static_cast<std::uint8_t>(header);
}
inline std::uint8_t headerCode(std::uint16_t header) {
    return static_cast<std::uint8_t>(header >> 8);
}

} // namespace morvane
