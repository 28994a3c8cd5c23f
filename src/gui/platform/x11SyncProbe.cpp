/*
 * Watches the X events passing through Qt for changes of a request property and later echoes the
 * property's value back on the same window. nativeEventFilter() only records the window and calls
 * the callback; answer() does the reading and writing, and empties the list. The two are kept
 * apart so that the reply goes out when the program calls answer(), not when the request comes in.
 */
#include "gui/platform/x11SyncProbe.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

using Reply = std::unique_ptr<void, decltype(&std::free)>;

// Creates the atom if the server does not have it yet, so the probe can start before a driver has
// used the names. A failed request gives XCB_ATOM_NONE.
std::uint32_t internAtom(xcb_connection_t *connection, const char *name) {
    const Reply reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    const auto *atom = static_cast<const xcb_intern_atom_reply_t *>(reply.get());
    return atom ? atom->atom : std::uint32_t{XCB_ATOM_NONE};
}

} // namespace

std::unique_ptr<X11SyncProbe> X11SyncProbe::install(std::function<void()> requested) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!connection || !dispatcher)
        return nullptr;
    const std::uint32_t request = internAtom(connection, "_MORVANE_SYNC");
    const std::uint32_t answer = internAtom(connection, "_MORVANE_SYNCED");
    if (request == XCB_ATOM_NONE || answer == XCB_ATOM_NONE)
        return nullptr;
    std::unique_ptr<X11SyncProbe> probe(
        new X11SyncProbe(connection, request, answer, std::move(requested)));
    // The dispatcher keeps a bare pointer and does not own the filter; the caller's unique_ptr
    // decides how long it lives, and the destructor unregisters it.
    dispatcher->installNativeEventFilter(probe.get());
    return probe;
}

X11SyncProbe::X11SyncProbe(xcb_connection_t *connection, std::uint32_t request,
                           std::uint32_t answer, std::function<void()> requested)
    : connection_(connection), requestAtom_(request), answerAtom_(answer),
      requested_(std::move(requested)) {}

X11SyncProbe::~X11SyncProbe() {
    // The dispatcher may already be gone while the application shuts down.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
}

bool X11SyncProbe::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t" || message == nullptr)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; masking it off lets those match too.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    // Deleting the property also raises a notify event, and that is not a request.
    if (notify->atom != requestAtom_ || notify->state != XCB_PROPERTY_NEW_VALUE)
        return false;
    // A window that asks twice before an answer is listed once.
    if (std::find(windows_.begin(), windows_.end(), notify->window) == windows_.end())
        windows_.push_back(notify->window);
    if (requested_)
        requested_();
    // False lets Qt go on handling the event as usual.
    return false;
}

void X11SyncProbe::answer() {
    if (windows_.empty())
        return;
    for (const std::uint32_t window : windows_) {
        // The value is read now, not when the event came: if 4 and then 5 were set before the
        // answer, only 5 is echoed. Each read waits for the server.
        const Reply reply(
            xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, window, requestAtom_, XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            &std::free);
        auto *property = static_cast<xcb_get_property_reply_t *>(reply.get());
        // A window that went meanwhile, or a value of another kind, gets no answer.
        if (!property || property->format != 32 || xcb_get_property_value_length(property) != 4)
            continue;
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(property), sizeof value);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, answerAtom_,
                            XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    // Skipped windows are dropped too, so they are not tried again.
    windows_.clear();
    xcb_flush(connection_);
}

} // namespace morvane
