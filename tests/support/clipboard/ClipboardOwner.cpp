// Plays another program that copied text: owns the X CLIPBOARD and hands the text over the way
// ICCCM asks (INCR for large data), so tests can paste from an owner that is not one of ours.
//   clipboard_owner --text FILE [--html FILE] [--silent | --slow] [--chunk BYTES]
// Prints "owned" once the server names it the owner; ends with 0 when another program takes the
// clipboard, stdin ends or SIGTERM comes, with 2 when it cannot own the clipboard.
// --slow plays a program that hands its text over slowly: it prints "asked" when the text is
// asked for, then hands it over by INCR a byte a tenth of a second apart, never the last byte,
// until a line comes on stdin; the rest then goes in whole chunks.
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A requestor that takes no chunk for this long has gone away.
constexpr auto transferTimeout = std::chrono::seconds(10);
// A slow owner's pace: well within a requestor's patience for the next piece.
constexpr auto slowPace = std::chrono::milliseconds(100);

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

[[noreturn]] void fail(const std::string& reason) {
    std::fprintf(stderr, "clipboard_owner: %s\n", reason.c_str());
    std::exit(2);
}

std::string errorText(const xcb_generic_error_t* error) {
    return error ? " (X error " + std::to_string(error->error_code) + ")" : "";
}

// The reply, or the end of the program when the server answered with an error or not at all.
template <typename Reply>
Owned<Reply> expect(Reply* reply, xcb_generic_error_t* error, const char* what) {
    Owned<xcb_generic_error_t> owned(error);
    if (!reply)
        fail(std::string(what) + " failed" + errorText(error));
    return Owned<Reply>(reply);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.is_open() || in.bad())
        fail("cannot read " + path);
    return bytes;
}

struct Options {
    std::string text;
    std::optional<std::string> html;
    bool silent = false;
    bool slow = false;
    size_t chunk = 4096;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    bool hasText = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--text" && hasValue) {
            options.text = readFile(argv[++i]);
            hasText = true;
        } else if (arg == "--html" && hasValue) {
            options.html = readFile(argv[++i]);
        } else if (arg == "--chunk" && hasValue) {
            char* end = nullptr;
            options.chunk = std::strtoul(argv[++i], &end, 10);
            if (*end != '\0' || options.chunk == 0)
                fail("--chunk wants a positive number of bytes");
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--slow") {
            options.slow = true;
        } else {
            fail("usage: clipboard_owner --text FILE [--html FILE] [--silent | --slow] "
                 "[--chunk BYTES]");
        }
    }
    if (!hasText)
        fail("--text FILE is required");
    if (options.silent && options.slow)
        fail("--silent and --slow exclude each other");
    return options;
}

struct Transfer {
    xcb_atom_t type;
    const std::string* data;
    size_t sent;
    Clock::time_point deadline;
    // A slow owner's next piece, asked for and not yet written.
    std::optional<Clock::time_point> due;
};

class ClipboardOwner {
public:
    ClipboardOwner(xcb_connection_t* connection, int screen, Options options)
        : connection(connection), options(std::move(options)), clipboard(intern("CLIPBOARD")),
          targets(intern("TARGETS")), timestamp(intern("TIMESTAMP")),
          utf8String(intern("UTF8_STRING")), plainUtf8(intern("text/plain;charset=utf-8")),
          html(intern("text/html")), incr(intern("INCR")) {
        // One request must carry a whole chunk besides its own header.
        if (this->options.chunk > size_t{xcb_get_maximum_request_length(connection)} * 4 - 64)
            fail("--chunk is larger than one request to this server can carry");
        createWindow(screen);
        takeClipboard();
    }

    bool handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            sendNextChunk(reinterpret_cast<const xcb_property_notify_event_t&>(event));
            break;
        case XCB_SELECTION_CLEAR:
            return reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection !=
                   clipboard;
        }
        return true;
    }

    void dropStaleTransfers() {
        const auto now = Clock::now();
        std::erase_if(transfers, [now](const auto& entry) { return entry.second.deadline <= now; });
    }

    // Writes the slow pieces that are due, all that is asked for once released.
    void sendDuePieces() {
        const auto now = Clock::now();
        for (auto it = transfers.begin(); it != transfers.end();) {
            Transfer& transfer = it->second;
            if (!transfer.due || (!released && *transfer.due > now)) {
                ++it;
                continue;
            }
            transfer.due.reset();
            it = writePiece(it) ? std::next(it) : transfers.erase(it);
        }
    }

    void release() {
        released = true;
        sendDuePieces();
    }

    int msUntilStale() const {
        if (transfers.empty())
            return -1;
        auto first = transfers.begin()->second.deadline;
        for (const auto& entry : transfers)
            first = std::min(first, entry.second.due.value_or(entry.second.deadline));
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now());
        return std::max<int>(0, wait.count());
    }

private:
    xcb_atom_t intern(const char* name) {
        xcb_generic_error_t* error = nullptr;
        const auto cookie =
            xcb_intern_atom(connection, 0, std::char_traits<char>::length(name), name);
        return expect(xcb_intern_atom_reply(connection, cookie, &error), error, name)->atom;
    }

    bool check(xcb_void_cookie_t cookie, const char* what) {
        Owned<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        if (error)
            std::fprintf(stderr, "clipboard_owner: %s failed%s\n", what,
                         errorText(error.get()).c_str());
        return !error;
    }

    bool put(xcb_window_t on, xcb_atom_t property, xcb_atom_t type, uint8_t format, size_t count,
             const void* data) {
        return check(xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, on, property,
                                                 type, format, count, data),
                     "writing a property");
    }

    void createWindow(int screen) {
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screen > 0 && roots.rem > 0; --screen)
            xcb_screen_next(&roots);
        window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (!check(xcb_create_window_checked(connection, XCB_COPY_FROM_PARENT, window,
                                             roots.data->root, 0, 0, 1, 1, 0,
                                             XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                             XCB_CW_EVENT_MASK, &events),
                   "creating a window"))
            fail("no window to own the clipboard with");
    }

    // ICCCM wants a real time for SetSelectionOwner: an empty append to a property of our own
    // window brings a PropertyNotify that carries the server's time.
    xcb_timestamp_t serverTime() {
        if (!put(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr))
            fail("cannot touch our own window");
        while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(connection)}) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window)
                return notify->time;
        }
        fail("lost the X connection while waiting for the server's time");
    }

    void takeClipboard() {
        ownedAt = serverTime();
        if (!check(xcb_set_selection_owner_checked(connection, window, clipboard, ownedAt),
                   "taking the clipboard"))
            fail("cannot take the clipboard");
        xcb_generic_error_t* error = nullptr;
        const auto cookie = xcb_get_selection_owner(connection, clipboard);
        auto owner = expect(xcb_get_selection_owner_reply(connection, cookie, &error), error,
                            "asking for the clipboard owner");
        if (owner->owner != window)
            fail("another program owns the clipboard");
    }

    const std::string* dataFor(xcb_atom_t target) const {
        if (target == utf8String || target == plainUtf8)
            return &options.text;
        if (target == html && options.html)
            return &*options.html;
        return nullptr;
    }

    bool putTargets(xcb_window_t requestor, xcb_atom_t property) {
        std::vector<xcb_atom_t> list{targets, timestamp, utf8String, plainUtf8};
        if (options.html)
            list.push_back(html);
        return put(requestor, property, XCB_ATOM_ATOM, 32, list.size(), list.data());
    }

    // Small data goes in one property; larger data by INCR, one chunk per Delete of the requestor.
    bool putData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                 const std::string& data) {
        if (options.slow && !asked) {
            asked = true;
            if (std::fputs("asked\n", stdout) < 0 || std::fflush(stdout) != 0)
                fail("cannot write to stdout");
        }
        if (data.size() <= options.chunk && !options.slow)
            return put(requestor, property, type, 8, data.size(), data.data());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const uint32_t size = data.size();
        if (!check(xcb_change_window_attributes_checked(connection, requestor, XCB_CW_EVENT_MASK,
                                                        &events),
                   "watching the requestor") ||
            !put(requestor, property, incr, 32, 1, &size))
            return false;
        transfers[{requestor, property}] = {type, &data, 0, Clock::now() + transferTimeout, {}};
        return true;
    }

    bool give(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        if (request.selection != clipboard)
            return false;
        if (request.target == targets)
            return putTargets(request.requestor, property);
        if (request.target == timestamp)
            return put(request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &ownedAt);
        const std::string* data = dataFor(request.target);
        return data && putData(request.requestor, property, request.target, *data);
    }

    void answer(const xcb_selection_request_event_t& request) {
        if (options.silent && dataFor(request.target))
            return; // a program that never hands its text over
        // Obsolete clients name no property: the target serves as one.
        const xcb_atom_t property =
            request.property == XCB_NONE ? request.target : request.property;
        const xcb_atom_t answered = give(request, property) ? property : XCB_NONE;
        const xcb_selection_notify_event_t notify{
            XCB_SELECTION_NOTIFY, 0,       0, request.time, request.requestor, request.selection,
            request.target,       answered};
        if (!check(xcb_send_event_checked(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                                          reinterpret_cast<const char*>(&notify)),
                   "answering a request"))
            transfers.erase({request.requestor, property});
    }

    void sendNextChunk(const xcb_property_notify_event_t& event) {
        const auto found = transfers.find({event.window, event.atom});
        if (event.state != XCB_PROPERTY_DELETE || found == transfers.end())
            return;
        if (options.slow && !released) {
            found->second.due = Clock::now() + slowPace;
            found->second.deadline = Clock::now() + transferTimeout;
            return;
        }
        if (!writePiece(found))
            transfers.erase(found);
    }

    // The next piece of a transfer; false once it has ended.
    bool writePiece(std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer>::iterator at) {
        const auto [requestor, property] = at->first;
        Transfer& transfer = at->second;
        const size_t left = transfer.data->size() - transfer.sent;
        // Held back, a slow owner keeps its last byte: an empty piece would end the text.
        const size_t count = released || !options.slow ? std::min(options.chunk, left)
                             : left > 1                ? 1
                                                       : 0;
        if (options.slow && !released && count == 0) {
            transfer.due = Clock::now() + slowPace;
            return true;
        }
        // After the last chunk an empty property tells the requestor that all has come.
        const bool written = put(requestor, property, transfer.type, 8, count,
                                 transfer.data->data() + transfer.sent);
        transfer.sent += count;
        transfer.deadline = Clock::now() + transferTimeout;
        return written && count > 0;
    }

    xcb_connection_t* connection;
    Options options;
    xcb_window_t window = XCB_NONE;
    xcb_timestamp_t ownedAt = XCB_CURRENT_TIME;
    const xcb_atom_t clipboard, targets, timestamp, utf8String, plainUtf8, html, incr;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    bool asked = false;
    bool released = false;
};

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 0;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

void watchTerminate() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        fail("no pipe for signals");
    struct sigaction action {};
    action.sa_handler = onTerminate;
    if (sigaction(SIGTERM, &action, nullptr) != 0)
        fail("cannot catch SIGTERM");
}

enum class Input { None, Line, Ended };

// A line on stdin releases a slow owner; the end of stdin is the signal to leave.
Input readInput() {
    char buffer[4096];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN))
        return Input::Ended;
    return count > 0 && std::find(buffer, buffer + count, '\n') != buffer + count ? Input::Line
                                                                                  : Input::None;
}

int serve(ClipboardOwner& owner, xcb_connection_t* connection) {
    pollfd fds[] = {{xcb_get_file_descriptor(connection), POLLIN, 0},
                    {STDIN_FILENO, POLLIN, 0},
                    {signalPipe[0], POLLIN, 0}};
    for (;;) {
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection)})
            if (!owner.handle(*event))
                return 0;
        if (xcb_connection_has_error(connection))
            fail("lost the X connection");
        owner.dropStaleTransfers();
        owner.sendDuePieces();
        xcb_flush(connection);
        const int ready = poll(fds, std::size(fds), owner.msUntilStale());
        if (ready < 0 && errno != EINTR)
            fail("poll failed");
        if (ready > 0 && fds[2].revents != 0)
            return 0;
        if (ready > 0 && fds[1].revents != 0) {
            const Input input = readInput();
            if (input == Input::Ended)
                return 0;
            if (input == Input::Line)
                owner.release();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    watchTerminate();
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X display");
    ClipboardOwner owner(connection, screen, std::move(options));
    if (std::fputs("owned\n", stdout) < 0 || std::fflush(stdout) != 0)
        fail("cannot write to stdout");
    const int status = serve(owner, connection);
    xcb_disconnect(connection);
    return status;
}
