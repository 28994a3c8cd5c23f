/*
 * Reads an X selection over a connection of its own, so that waiting for a slow owner can be
 * limited or abandoned. formats() and data() both go through transfer(), which asks the owner to
 * convert the selection into a property on a short-lived window, waits for the notice and collects
 * the bytes with takeProperty(). Large data may come in pieces, each announced by a property
 * event. Replies and events share the one connection, so requests must not overlap.
 */
#include "gui/clipboard/xSelectionReader_p.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

using Clock = std::chrono::steady_clock;

// The most data one request takes in, and the most formats one owner may name: an owner
// that sends more gets nothing read.
constexpr qsizetype kMaxBytes = qsizetype{1} << 30;
constexpr qsizetype kMaxFormats = 4096;
// How long one wait on the display sleeps before it looks again whether it is still wanted.
constexpr std::chrono::milliseconds kSlice{50};
// How much of a property one read takes, in 32-bit units.
constexpr std::uint32_t kReadUnits = 1u << 20;

// Frees a reply with std::free, as xcb allocates replies with malloc. Null is allowed and tests
// false; copying is barred because two holders would free the same block.
template <typename T> struct Freed {
    T *p;
    explicit Freed(T *pointer) : p(pointer) {}
    ~Freed() { std::free(p); }
    Freed(const Freed &) = delete;
    Freed &operator=(const Freed &) = delete;
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The 0 lets the server create an atom that does not exist yet. A failed request gives
// XCB_ATOM_NONE, which the callers test for.
std::uint32_t internAtom(xcb_connection_t *connection, const QByteArray &name) {
    const Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

// Adding a limit of milliseconds::max() to the present time would overflow, so a limit that
// reaches past the clock's range becomes the latest time point, which means no deadline.
Clock::time_point deadlineOf(std::chrono::milliseconds limit) {
    const Clock::time_point now = Clock::now();
    return limit >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() -
                                                                          now)
               ? Clock::time_point::max()
               : now + limit;
}

bool isNotify(const xcb_generic_event_t *event, std::uint32_t window, std::uint32_t) {
    // The mask drops the top bit, which marks events sent by another client. Owners send this
    // notice that way, so it arrives as 0x9F and matches as 0x1F, which is 31.
    if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
        return false;
    return reinterpret_cast<const xcb_selection_notify_event_t *>(event)->requestor == window;
}

bool isNewPiece(const xcb_generic_event_t *event, std::uint32_t window, std::uint32_t property) {
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    // Taking a property deletes it, which raises a property event too; the state test keeps that
    // deletion from passing for a new piece.
    return notify->window == window && notify->atom == property &&
           notify->state == XCB_PROPERTY_NEW_VALUE;
}

// The first event that matches, or null after the wait (owned by the caller).
using Match = bool (*)(const xcb_generic_event_t *event, std::uint32_t window,
                       std::uint32_t property);
// The limit starts afresh with each call, so data sent in pieces may take longer in total than the
// limit as long as no single piece does. Events that don't match are dropped.
xcb_generic_event_t *waitFor(xcb_connection_t *connection, Match match, std::uint32_t window,
                             std::uint32_t property, const SelectionWait &wait) {
    const Clock::time_point deadline = deadlineOf(wait.limit);
    for (;;) {
        // Queued events are drained before sleeping: reading a reply may already have pulled them
        // off the socket, and then poll() would not wake for them.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if (match(event, window, property))
                return event;
            std::free(event);
        }
        if (xcb_connection_has_error(connection) || (wait.abandoned && wait.abandoned()))
            return nullptr;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // The remaining time is rounded down to whole milliseconds, so one is added: with 0.4 ms
        // left the sleep is 1 ms instead of a busy loop of zero waits. With 5000 ms left it is the
        // 50 ms slice.
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1,
               static_cast<int>(std::min(left + std::chrono::milliseconds(1), kSlice).count()));
    }
}

} // namespace

std::unique_ptr<XSelectionReader> XSelectionReader::open(const char *selection) {
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    // xcb_connect() returns a connection object even when it fails, and that object must still be
    // released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The root window of the display's default screen becomes the parent of the request windows.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XSelectionReader>(
        new XSelectionReader(connection, it.data->root, selection));
}

XSelectionReader::XSelectionReader(xcb_connection_t *connection, std::uint32_t root,
                                   const char *selection)
    : connection_(connection), root_(root), selection_(internAtom(connection, selection)),
      targets_(internAtom(connection, "TARGETS")), incr_(internAtom(connection, "INCR")),
      property_(internAtom(connection, "_MORVANE_SELECTION")) {}

XSelectionReader::~XSelectionReader() {
    xcb_disconnect(connection_);
}

std::uint32_t XSelectionReader::atom(const QByteArray &name) {
    return internAtom(connection_, name);
}

QString XSelectionReader::atomName(std::uint32_t atom) {
    const Freed<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, so its length must be passed along.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.p),
                               xcb_get_atom_name_name_length(reply.p));
}

// The owner's list is an array of 32-bit atoms; leftover bytes are ignored, so 10 bytes give two.
// A refusal or an overlong list still counts as answered, with no formats. Names are kept in the
// owner's order, without duplicates.
SelectionOffer XSelectionReader::formats(const SelectionWait &wait) {
    const SelectionReply reply = transfer(targets_, wait);
    SelectionOffer offer;
    offer.answered = reply.kind != SelectionReply::Kind::Silent;
    const qsizetype count = reply.bytes.size() / 4;
    if (reply.kind != SelectionReply::Kind::Given || count > kMaxFormats)
        return offer;
    for (qsizetype i = 0; i < count; ++i) {
        std::uint32_t atom = 0;
        std::memcpy(&atom, reply.bytes.constData() + i * 4, 4);
        const QString name = atom != XCB_ATOM_NONE ? atomName(atom) : QString();
        if (!name.isEmpty() && !offer.formats.contains(name))
            offer.formats.append(name);
    }
    return offer;
}

SelectionReply XSelectionReader::data(const QString &format, const SelectionWait &wait) {
    const std::uint32_t target = atom(format.toLatin1());
    if (target == XCB_ATOM_NONE)
        return {};
    return transfer(target, wait);
}

SelectionReply XSelectionReader::transfer(std::uint32_t target, const SelectionWait &wait) {
    SelectionReply reply;
    const Freed<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
    // The reply still has its default kind here, so a selection without an owner counts as
    // refused, not silent.
    if (!owner || owner->owner == XCB_NONE || property_ == XCB_ATOM_NONE)
        return reply;

    // Each request has its own window, so a late answer to a request given up earlier names a
    // different window and is not taken for this one's.
    const std::uint32_t window = xcb_generate_id(connection_);
    // Property events are selected before the conversion is requested, so no piece can arrive
    // unnoticed.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, 0, window, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_convert_selection(connection_, window, selection_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);

    // Silent stands until an answer changes it, so a wait that runs out, here or between two
    // pieces, needs no handling of its own.
    reply.kind = SelectionReply::Kind::Silent;
    if (xcb_generic_event_t *event = waitFor(connection_, isNotify, window, property_, wait)) {
        const bool given =
            reinterpret_cast<xcb_selection_notify_event_t *>(event)->property != XCB_ATOM_NONE;
        std::free(event);
        std::uint32_t type = XCB_ATOM_NONE;
        // When the type is INCR, this first value is no data. Taking it deletes the property,
        // which is the owner's signal to start sending pieces.
        if (!given || !takeProperty(window, reply.bytes, type)) {
            reply.kind = SelectionReply::Kind::Refused;
        } else if (type != incr_) {
            reply.kind = SelectionReply::Kind::Given;
        } else {
            // The owner sends the data in pieces, each once the one before was taken, and an
            // empty piece at the end.
            reply.bytes.clear();
            while (xcb_generic_event_t *piece =
                       waitFor(connection_, isNewPiece, window, property_, wait)) {
                std::free(piece);
                QByteArray part;
                // The sum is tested by subtraction, so it cannot overflow: with all but 10 bytes
                // of the maximum collected, a piece of 11 is refused.
                if (!takeProperty(window, part, type) ||
                    part.size() > kMaxBytes - reply.bytes.size()) {
                    reply.kind = SelectionReply::Kind::Refused;
                    break;
                }
                if (part.isEmpty()) {
                    reply.kind = SelectionReply::Kind::Given;
                    break;
                }
                reply.bytes.append(part);
            }
        }
    }
    // Pieces collected before a refusal or a timeout are dropped, so a caller never gets truncated
    // data.
    if (reply.kind != SelectionReply::Kind::Given)
        reply.bytes.clear();
    xcb_destroy_window(connection_, window);
    xcb_flush(connection_);
    return reply;
}

// Reads the whole property in steps and then deletes it. Offsets count 32-bit units: for a 5 MiB
// property the first read gives 4 MiB, the offset moves to 1048576, and the second read gives the
// last 1 MiB. On false the property stays, and goes with the window when transfer() destroys it.
bool XSelectionReader::takeProperty(std::uint32_t window, QByteArray &out, std::uint32_t &type) {
    out.clear();
    for (std::uint32_t offset = 0;;) {
        const Freed<xcb_get_property_reply_t> part(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, property_,
                                                    XCB_GET_PROPERTY_TYPE_ANY, offset, kReadUnits),
                                   nullptr));
        if (!part)
            return false;
        const int length = xcb_get_property_value_length(part.p);
        if (length < 0 || length > kMaxBytes - out.size())
            return false;
        type = part->type;
        out.append(static_cast<const char *>(xcb_get_property_value(part.p)), length);
        // An empty property ends here with true and no bytes, which transfer() takes as the end of
        // the pieces.
        if (part->bytes_after == 0)
            break;
        // Every part but the last is whole 32-bit units.
        if (length % 4 != 0 || length == 0)
            return false;
        offset += static_cast<std::uint32_t>(length / 4);
    }
    // Deleting the property tells an owner sending pieces to send the next.
    xcb_delete_property(connection_, window, property_);
    xcb_flush(connection_);
    return true;
}

} // namespace morvane
