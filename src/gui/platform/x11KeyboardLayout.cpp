/*
 * Asks the X server for the keyboard rules property on the root window, cuts the layout list out
 * of it and maps the first layout to a keyboard kind. Each step that yields nothing ends the
 * search with an empty result, which callers can tell apart from a US keyboard.
 */
#include "gui/platform/x11KeyboardLayout.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace morvane {

KeyboardLayout::Kind keyboardKindOfLayouts(std::string_view layouts) {
    // Without a comma find() gives npos and the whole list is taken; "us,jp" gives "us", and an
    // empty list ends as US.
    const std::string_view first = layouts.substr(0, layouts.find(','));
    return first == "jp" ? KeyboardLayout::Kind::Japanese106 : KeyboardLayout::Kind::Us;
}

std::optional<KeyboardLayout::Kind> readX11KeyboardLayout() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem)
        return std::nullopt;
    constexpr char kName[] = "_XKB_RULES_NAMES";
    using Reply = std::unique_ptr<void, decltype(&std::free)>;
    // The 1 asks only for an existing atom, so a server that never had the name answers with none
    // instead of creating it.
    const Reply atomReply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName),
                              nullptr),
        &std::free);
    const auto *atom = static_cast<const xcb_intern_atom_reply_t *>(atomReply.get());
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;
    // The length counts 4-byte units, so up to 4096 bytes are fetched.
    const Reply propertyReply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen.data->root, atom->atom,
                                                XCB_ATOM_STRING, 0, 1024),
                               nullptr),
        &std::free);
    auto *property = static_cast<xcb_get_property_reply_t *>(propertyReply.get());
    // A property that is not set comes back with format 0.
    if (!property || property->format != 8)
        return std::nullopt;
    // Five strings, each ended by a zero byte: rules, model, layouts, variants, options.
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(property));
    const std::string_view all(bytes,
                               static_cast<std::size_t>(xcb_get_property_value_length(property)));
    std::size_t start = 0;
    // Skips rules and model: in "evdev\0pc105\0jp\0" start moves from 0 to 6, then to 12, where
    // "jp" begins.
    for (int field = 0; field < 2; ++field) {
        const std::size_t end = all.find('\0', start);
        if (end == std::string_view::npos)
            return std::nullopt;
        start = end + 1;
    }
    const std::size_t end = all.find('\0', start);
    return keyboardKindOfLayouts(
        all.substr(start, end == std::string_view::npos ? end : end - start));
}

} // namespace morvane
