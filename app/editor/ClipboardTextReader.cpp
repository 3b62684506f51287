/*
 * Reads the CLIPBOARD selection over a private xcb connection with a hidden input-only window.
 * Read opens the session, takes a server timestamp and asks for TARGETS. It names the targets and
 * answers Rich when any is rich. Otherwise it converts the first offered text target in the order
 * UTF8_STRING, "text/plain;charset=utf-8", "text/plain", STRING. Every wait goes through Next,
 * which watches the stop flag and the patience and records a Halt reason. After each Convert the
 * callers read Halted to tell a stop, a timeout and a failure apart.
 */
#include "app/editor/ClipboardTextReader.h"

#include <QClipboard>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace Tavrel {
namespace {

// xcb allocates its replies and events with malloc, so they are released with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Owned = std::unique_ptr<T, FreeDeleter>;
using Event = Owned<xcb_generic_event_t>;
using Clock = std::chrono::steady_clock;

// Words asked of the server per property read: a large text comes in pieces of 1 MB.
constexpr uint32_t kReadWords = 256 * 1024;

// halt_ is never cleared. Once it is set, a later Next returns nothing unless a matching event is
// already queued.
enum class Halt { None, Stopped, TimedOut, Failed };

// One X connection with a hidden window that asks for the CLIPBOARD selection, as ICCCM
// describes it, the INCR protocol for large texts included.
class SelectionSession {
public:
    // stop_ is held by reference, so the caller's flag must outlive the session.
    SelectionSession(const std::atomic_bool& stop, std::chrono::milliseconds patience)
        : stop_(stop), patience_(patience) {}
    // xcb_connect returns a connection object even on failure, so any non-null connection is
    // disconnected.
    ~SelectionSession() {
        if (connection_)
            xcb_disconnect(connection_);
    }

    bool Open();
    Halt Halted() const { return halt_; }
    bool HasOwner();
    // The selection converted to target; nullopt: refused (see Halted for why, if halted).
    std::optional<QByteArray> Convert(xcb_atom_t target);
    std::vector<QByteArray> Names(const std::vector<xcb_atom_t>& atoms);

    // Latin1 is the predefined STRING atom; the other atoms are interned by Open.
    xcb_atom_t Targets = XCB_NONE;
    xcb_atom_t Utf8 = XCB_NONE;
    xcb_atom_t Utf8Plain = XCB_NONE;
    xcb_atom_t Plain = XCB_NONE;
    xcb_atom_t Latin1 = XCB_ATOM_STRING;

private:
    xcb_atom_t Intern(const char* name);
    Event Next(const std::function<bool(const xcb_generic_event_t&)>& match);
    bool TakeServerTime();
    // The property's value, deleted once read, and its type.
    std::optional<xcb_atom_t> TakeProperty(QByteArray& into);
    std::optional<QByteArray> TakeIncrements();

    const std::atomic_bool& stop_;
    const std::chrono::milliseconds patience_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    Halt halt_ = Halt::None;
};

bool SelectionSession::Open() {
    int screenNumber = 0;
    // screenNumber comes from the DISPLAY setting and is then walked down to that screen's root.
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (; screens.rem && screenNumber > 0; --screenNumber)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The 1×1 input-only window on the root gets only property-change events. TakeServerTime and
    // the INCR transfer both rely on them.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    clipboard_ = Intern("CLIPBOARD");
    property_ = Intern("CORVIMO_PASTE");
    incr_ = Intern("INCR");
    Targets = Intern("TARGETS");
    Utf8 = Intern("UTF8_STRING");
    Utf8Plain = Intern("text/plain;charset=utf-8");
    Plain = Intern("text/plain");
    // Open fails if any atom could not be interned or no server time arrived.
    return clipboard_ && property_ && incr_ && Targets && Utf8 && Utf8Plain && Plain &&
           TakeServerTime();
}

xcb_atom_t SelectionSession::Intern(const char* name) {
    // The only_if_exists argument is 0, so the atom is created when the server lacks it. A failed
    // reply gives XCB_NONE.
    const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name);
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// The next event match takes; none once stopped, once the owner has been quiet for the whole
// patience, or on an X error.
Event SelectionSession::Next(const std::function<bool(const xcb_generic_event_t&)>& match) {
    // The deadline is set on entry, so each step gets the whole patience anew.
    const Clock::time_point deadline = Clock::now() + patience_;
    for (;;) {
        while (Event event{xcb_poll_for_event(connection_)}) {
            // A response_type of 0 is an X error.
            if (event->response_type == 0) {
                halt_ = Halt::Failed;
                return {};
            }
            // Events that do not match are dropped.
            if (match(*event))
                return event;
        }
        // Checked in this order: a broken connection wins over a stop, and a stop wins over a
        // timeout.
        if (xcb_connection_has_error(connection_))
            halt_ = Halt::Failed;
        else if (stop_)
            halt_ = Halt::Stopped;
        else if (Clock::now() >= deadline)
            halt_ = Halt::TimedOut;
        if (halt_ != Halt::None)
            return {};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&socket, 1, int(std::clamp<qint64>(left.count(), 1, 100)));
    }
}

// Owners refuse a request stamped "now": a real time of the server's comes from a property
// change of our own.
bool SelectionSession::TakeServerTime() {
    // Appending zero bytes leaves the value as it is, but the server still sends a PropertyNotify
    // that carries its time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, property_, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(connection_);
    const Event event = Next([this](const xcb_generic_event_t& e) {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        // The mask 0x7f clears the bit that marks an event sent by another client.
        return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change.window == window_ &&
               change.atom == property_;
    });
    if (!event)
        return false;
    time_ = reinterpret_cast<const xcb_property_notify_event_t&>(*event).time;
    return true;
}

bool SelectionSession::HasOwner() {
    const auto cookie = xcb_get_selection_owner(connection_, clipboard_);
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, cookie, nullptr));
    // A failed reply counts as no owner.
    return reply && reply->owner != XCB_NONE;
}

std::optional<QByteArray> SelectionSession::Convert(xcb_atom_t target) {
    // The property is cleared first, so what is read afterwards is the answer to this request.
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, clipboard_, target, property_, time_);
    xcb_flush(connection_);
    const Event event = Next([this](const xcb_generic_event_t& e) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
        return (e.response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify.requestor == window_ &&
               notify.selection == clipboard_;
    });
    // A notify with property XCB_NONE means the owner refused the conversion.
    if (!event ||
        reinterpret_cast<const xcb_selection_notify_event_t&>(*event).property == XCB_NONE)
        return std::nullopt;
    QByteArray value;
    const std::optional<xcb_atom_t> type = TakeProperty(value);
    if (!type)
        return std::nullopt;
    if (*type == incr_)
        return TakeIncrements();
    return value;
}

// Reads with delete set to 0, appending each piece until bytes_after is 0. A 3 MB value takes
// reads at offsets 0, 262144 and 524288 words. A single delete follows, and for INCR that delete
// asks for the next piece. The type XCB_NONE means the property was absent and sets Failed.
std::optional<xcb_atom_t> SelectionSession::TakeProperty(QByteArray& into) {
    xcb_atom_t type = XCB_NONE;
    for (uint32_t offset = 0;; offset += kReadWords) {
        const auto cookie = xcb_get_property(connection_, 0, window_, property_,
                                             XCB_GET_PROPERTY_TYPE_ANY, offset, kReadWords);
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
        if (!reply) {
            halt_ = Halt::Failed;
            return std::nullopt;
        }
        type = reply->type;
        into.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
        if (reply->bytes_after == 0)
            break;
    }
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    if (type == XCB_NONE)
        halt_ = Halt::Failed;
    return type == XCB_NONE ? std::nullopt : std::optional(type);
}

// Deleting the INCR property asked for the first piece; each piece is asked for by deleting
// the one before, and an empty piece ends the text.
std::optional<QByteArray> SelectionSession::TakeIncrements() {
    QByteArray text;
    for (;;) {
        // Only NEW_VALUE notifies count; the deletions this code makes itself are ignored.
        const Event event = Next([this](const xcb_generic_event_t& e) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change.window == window_ &&
                   change.atom == property_ && change.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!event)
            return std::nullopt;
        const qsizetype before = text.size();
        if (!TakeProperty(text))
            return std::nullopt;
        // A piece of zero length leaves the size unchanged and ends the text.
        if (text.size() == before)
            return text;
    }
}

// All requests are sent before any reply is read, so the round trips overlap. A failed reply is
// dropped, so the result may be shorter than atoms.
std::vector<QByteArray> SelectionSession::Names(const std::vector<xcb_atom_t>& atoms) {
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (const xcb_atom_t atom : atoms)
        cookies.push_back(xcb_get_atom_name(connection_, atom));
    std::vector<QByteArray> names;
    for (const auto cookie : cookies) {
        Owned<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection_, cookie, nullptr));
        if (reply)
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
    }
    return names;
}

bool IsRich(const QByteArray& target) {
    // Names are compared exactly; any "image/" type counts as rich.
    return target == "text/html" || target == "text/uri-list" || target.startsWith("image/");
}

// The text an owner hands over, or why there is none. offered: the owner listed the target.
ClipboardTextReader::Result TextOf(SelectionSession& session, xcb_atom_t target, bool offered) {
    using Outcome = ClipboardTextReader::Outcome;
    const std::optional<QByteArray> data = session.Convert(target);
    // A stop gives the default Result: Nothing, no text.
    if (session.Halted() == Halt::Stopped)
        return {};
    // Text offered and not handed over, or handed over broken.
    if (!data)
        return {offered || session.Halted() != Halt::None ? Outcome::Unread : Outcome::Nothing, {}};
    QByteArray bytes = *data;
    // Only one trailing NUL is dropped.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return {};
    return {Outcome::Text,
            target == session.Latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes)};
}

} // namespace

// When this program owns the clipboard, Qt already holds the content, so no X read is needed.
bool ClipboardTextReader::Applies() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !QGuiApplication::clipboard()->ownsClipboard();
}

ClipboardTextReader::Result ClipboardTextReader::Read(const std::atomic_bool& stop,
                                                      std::chrono::milliseconds patience) {
    SelectionSession session(stop, patience);
    if (!session.Open())
        return {stop ? Outcome::Nothing : Outcome::Unavailable, {}};
    if (!session.HasOwner())
        return {};
    const std::optional<QByteArray> targets = session.Convert(session.Targets);
    if (session.Halted() == Halt::Stopped)
        return {};
    if (session.Halted() == Halt::TimedOut)
        return {Outcome::Unread, {}};
    // An owner that does not list its targets may still hand over text.
    if (!targets)
        return TextOf(session, session.Utf8, false);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
    // TARGETS holds 32-bit atoms: 12 bytes give 3 atoms.
    const std::vector<xcb_atom_t> offered(atoms, atoms + targets->size() / sizeof(xcb_atom_t));
    const std::vector<QByteArray> names = session.Names(offered);
    if (std::any_of(names.begin(), names.end(), IsRich))
        return {Outcome::Rich, {}};
    // The first text target the owner lists wins. If none is listed, the result is Nothing.
    for (const xcb_atom_t text : {session.Utf8, session.Utf8Plain, session.Plain, session.Latin1}) {
        if (std::find(offered.begin(), offered.end(), text) != offered.end())
            return TextOf(session, text, true);
    }
    return {};
}

} // namespace Tavrel
