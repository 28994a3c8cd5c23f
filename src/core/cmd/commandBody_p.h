#pragma once

// How a command's handler takes its body: decoded once, by the body struct of its code, before
// the handler runs, so that a handler sees typed fields only.

#include "core/cmd/cmdMngr.h"

#include <cstdint>
#include <optional>
#include <type_traits>

namespace morvane {

// Decodes the command's body as Body and runs the handler on it: handler(manager, body), or
// handler(manager, command, body) for one that reads the command's code or extra data too (or
// takes its name, with a command that is not const). -7 (kBadParameter) for a body that is
// not a Body.
template <class Body, class Command, class Handler>
requires std::is_same_v<std::remove_const_t<Command>, CmdParam> std::int32_t
withBody(CmdMngr &manager, Command &command, Handler &&handler) {
    const std::optional<Body> body = Body::decode(command.bodyBytes());
    if (!body)
        return CmdMngr::kBadParameter;
    if constexpr (std::is_invocable_v<Handler, CmdMngr &, Command &, const Body &>)
        return handler(manager, command, *body);
    else
        return handler(manager, *body);
}

} // namespace morvane
