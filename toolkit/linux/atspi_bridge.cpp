// The windows told to the desktop's accessibility service (AT-SPI 2), spoken
// straight over its D-Bus interfaces with the D-Bus library opened at run
// time. The service's own adaptor (ATK with atk-bridge) would bring GLib's
// object system and main loop into a program that has neither; what a
// screen reader asks of a window of fifty controls is a few dozen calls,
// answered here from the one tree (toolkit/accessible_tree.h).
//
// Everything runs on the event loop's thread: serve() reads what has
// arrived without waiting, and the loop sleeps on the buses' sockets as on
// the display's. A lost bus or registry is found again when it comes back;
// no call here ever waits for an answer, except the bus's own greeting.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/accessible_tree.h"
#include "toolkit/application.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/linux/dbus_calls.h"

namespace skarvel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* root_path = "/org/a11y/atspi/accessible/root";
// The root's own path begins with this too, which is why node_of_path() compares with root_path
// before it strips the prefix.
constexpr std::string_view node_prefix = "/org/a11y/atspi/accessible/";
// The object path of a reference to nothing, such as a missing child or a parent not yet known.
// D-Bus has no null value, so a path must be written all the same.
constexpr const char* null_path = "/org/a11y/atspi/null";
constexpr const char* accessible_iface = "org.a11y.atspi.Accessible";
constexpr const char* application_iface = "org.a11y.atspi.Application";
constexpr const char* component_iface = "org.a11y.atspi.Component";
constexpr const char* action_iface = "org.a11y.atspi.Action";
constexpr const char* properties_iface = "org.freedesktop.DBus.Properties";
// At most this many requests a serve(); the rest wait for the next, so a
// client that floods us cannot stop the windows from being answered.
constexpr int requests_per_serve = 200;

// These numbers go over the bus as they are and come from the AT-SPI role list, so they cannot be
// renumbered. The return after the switch serves only a value outside the enumeration.
std::uint32_t role_code(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::none: return 0;
    case AccessibleRole::application: return 75;
    case AccessibleRole::frame: return 23;
    case AccessibleRole::window: return 69;
    case AccessibleRole::alert: return 2;
    case AccessibleRole::push_button: return 43;
    case AccessibleRole::list: return 31;
    case AccessibleRole::list_item: return 32;
    case AccessibleRole::label: return 29;
    case AccessibleRole::link: return 88;
    case AccessibleRole::image: return 27;
    }
    return 0;
}

// Must stay in step with role_code(): a client may ask for either form of the same role.
const char* role_name(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::none: return "invalid";
    case AccessibleRole::application: return "application";
    case AccessibleRole::frame: return "frame";
    case AccessibleRole::window: return "window";
    case AccessibleRole::alert: return "alert";
    case AccessibleRole::push_button: return "push button";
    case AccessibleRole::list: return "list";
    case AccessibleRole::list_item: return "list item";
    case AccessibleRole::label: return "label";
    case AccessibleRole::link: return "link";
    case AccessibleRole::image: return "image";
    }
    return "invalid";
}

// The service's state numbers, as bits of two words.
enum State : int {
    active = 1,
    enabled = 8,
    focusable = 11,
    focused = 12,
    modal = 16,
    multi_line = 17,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    // Has no row in state_bits: GetState works it out from the label role and a clear multi_line
    // flag, so no change signal is sent for it.
    single_line = 26,
    visible = 30,
};

// Ties one flag of the tree to one state of the service. GetState reads the bit number and
// tell_changes() the name, both from the same table, so a state added there is both answered and
// announced.
struct StateBit {
    bool AccessibleStates::*flag;
    State state;
    const char* name;
};
// One flag may stand for two states: visible sets both visible and showing, enabled sets both
// enabled and sensitive. When such a flag flips, two signals go out.
constexpr StateBit state_bits[] = {
    {&AccessibleStates::visible, State::visible, "visible"},
    {&AccessibleStates::visible, State::showing, "showing"},
    {&AccessibleStates::enabled, State::enabled, "enabled"},
    {&AccessibleStates::enabled, State::sensitive, "sensitive"},
    {&AccessibleStates::focusable, State::focusable, "focusable"},
    {&AccessibleStates::focused, State::focused, "focused"},
    {&AccessibleStates::selectable, State::selectable, "selectable"},
    {&AccessibleStates::selected, State::selected, "selected"},
    {&AccessibleStates::active, State::active, "active"},
    {&AccessibleStates::modal, State::modal, "modal"},
    {&AccessibleStates::multi_line, State::multi_line, "multi-line"},
};

// Window 3 ends in "w3", its list in "w3l" and its control at index 7 in "w3c7". node_of_path()
// reads the same form back, so the two must change together. The path holds no more than these
// numbers, so it can still be built for a node that is gone.
std::string path_of(const AccessibleNode& node) {
    using Kind = AccessibleNode::Kind;
    switch (node.kind) {
    case Kind::application: return root_path;
    case Kind::window: return std::string(node_prefix) + "w" + std::to_string(node.window);
    case Kind::list: return std::string(node_prefix) + "w" + std::to_string(node.window) + "l";
    case Kind::control:
        return std::string(node_prefix) + "w" + std::to_string(node.window) + "c" + std::to_string(node.index);
    }
    return root_path;
}

// The node a path names, whether it still exists or not; nullopt for a path
// that names none.
std::optional<AccessibleNode> node_of_path(std::string_view path) {
    using Kind = AccessibleNode::Kind;
    if (path == root_path) return AccessibleTree::root();
    if (!path.starts_with(node_prefix)) return std::nullopt;
    path.remove_prefix(node_prefix.size());
    if (path.empty() || path[0] != 'w') return std::nullopt;
    const char* begin = path.data() + 1;
    const char* end = path.data() + path.size();
    AccessibleNode node{Kind::window, no_window, -1};
    // from_chars stops at the first character that is not a digit and needs no terminating zero,
    // which a string_view does not promise. A number too large for the type is an error, and the
    // path is refused.
    auto [p, error] = std::from_chars(begin, end, node.window);
    if (error != std::errc() || p == begin) return std::nullopt;
    if (p == end) return node;
    // The "l" has to be the last character: "w3lx" fails here and, not being a "c", at the next
    // test.
    if (*p == 'l' && p + 1 == end) return AccessibleNode{Kind::list, node.window, -1};
    if (*p != 'c') return std::nullopt;
    const char* digits = p + 1;
    auto [q, error2] = std::from_chars(digits, end, node.index);
    // The index has to fill the rest of the path: "w3c" has no digits, "w3c7x" leaves a remainder,
    // and "w3c-1" parses but is negative. All three are refused.
    if (error2 != std::errc() || q != end || q == digits || node.index < 0) return std::nullopt;
    node.kind = Kind::control;
    return node;
}

// Writes a message's arguments, containers nested by open() and close().
class Writer {
public:
    // at_[0] writes to the message itself, and at_[depth_] to the innermost open container.
    // libdbus allows no writing to an outer container while an inner one is open, so the methods
    // append at depth_ alone.
    Writer(const dbus::Calls& d, dbus::Message* message) : d_(d) { d_.message_iter_init_append(message, &at_[0]); }
    // libdbus wants the address of the value, so for a string it gets the address of a char
    // pointer. It copies the characters during the call, which lets callers pass temporaries.
    void text(const std::string& value) {
        const char* p = value.c_str();
        d_.message_iter_append_basic(&at_[depth_], dbus::type_string, &p);
    }
    void path(const std::string& value) {
        const char* p = value.c_str();
        d_.message_iter_append_basic(&at_[depth_], dbus::type_object_path, &p);
    }
    void int32(std::int32_t value) { d_.message_iter_append_basic(&at_[depth_], dbus::type_int32, &value); }
    void uint32(std::uint32_t value) { d_.message_iter_append_basic(&at_[depth_], dbus::type_uint32, &value); }
    void int16(std::int16_t value) { d_.message_iter_append_basic(&at_[depth_], dbus::type_int16, &value); }
    void boolean(bool value) {
        // A D-Bus boolean is read as a 32-bit word, so the address of a one-byte bool would not
        // do.
        dbus::Bool b = value ? 1 : 0;
        d_.message_iter_append_basic(&at_[depth_], dbus::type_boolean, &b);
    }
    void real(double value) { d_.message_iter_append_basic(&at_[depth_], dbus::type_double, &value); }
    // Arrays and variants need the signature of what they hold, even when an array stays empty.
    // Structs and dictionary entries take none, hence the null default. Each open() needs its
    // close() before the message is sent.
    void open(int type, const char* signature = nullptr) {
        d_.message_iter_open_container(&at_[depth_], type, signature, &at_[depth_ + 1]);
        ++depth_;
    }
    void close() {
        // Stepping back first makes at_[depth_] the parent and at_[depth_ + 1] the container being
        // closed.
        --depth_;
        d_.message_iter_close_container(&at_[depth_], &at_[depth_ + 1]);
    }
    void reference(const std::string& bus, const std::string& object) {
        open(dbus::type_struct);
        text(bus);
        path(object);
        close();
    }

private:
    const dbus::Calls& d_;
    // Room for the message and seven containers inside one another. The deepest nesting written
    // here is four: GetAll's Parent is an array, a dictionary entry, a variant and the reference's
    // struct.
    dbus::Iter at_[8];
    int depth_ = 0;
};

// Reads a message's leading basic arguments, one after another.
class Reader {
public:
    // A message without arguments leaves more_ false, and each read then gives nullopt instead of
    // touching the iterator.
    Reader(const dbus::Calls& d, dbus::Message* message) : d_(d) { more_ = d_.message_iter_init(message, &at_); }
    // An argument of another type gives nullopt and is not stepped over, so the next read meets
    // the same argument again. The other readers keep to this as well.
    std::optional<std::string> text() {
        if (!more_ || d_.message_iter_get_arg_type(&at_) != dbus::type_string) return std::nullopt;
        const char* p = nullptr;
        d_.message_iter_get_basic(&at_, &p);
        more_ = d_.message_iter_next(&at_);
        return std::string(p ? p : "");
    }
    // T must be exactly as wide as the D-Bus type passed in, because libdbus writes the value
    // through a plain pointer: std::int32_t goes with type_int32, std::uint32_t with type_uint32.
    template <typename T>
    std::optional<T> number(int type) {
        if (!more_ || d_.message_iter_get_arg_type(&at_) != type) return std::nullopt;
        T value{};
        d_.message_iter_get_basic(&at_, &value);
        more_ = d_.message_iter_next(&at_);
        return value;
    }
    // A variant holding an int32 (the only property anyone sets on us).
    std::optional<std::int32_t> variant_int32() {
        if (!more_ || d_.message_iter_get_arg_type(&at_) != dbus::type_variant) return std::nullopt;
        dbus::Iter inside;
        // Recursing leaves the outer iterator where it was. It is moved on only once the inner
        // value has been read.
        d_.message_iter_recurse(&at_, &inside);
        if (d_.message_iter_get_arg_type(&inside) != dbus::type_int32) return std::nullopt;
        std::int32_t value = 0;
        d_.message_iter_get_basic(&inside, &value);
        more_ = d_.message_iter_next(&at_);
        return value;
    }
    // A struct of a bus name and an object path.
    std::optional<std::pair<std::string, std::string>> reference() {
        if (!more_ || d_.message_iter_get_arg_type(&at_) != dbus::type_struct) return std::nullopt;
        dbus::Iter inside;
        d_.message_iter_recurse(&at_, &inside);
        const char* bus = nullptr;
        const char* object = nullptr;
        if (d_.message_iter_get_arg_type(&inside) != dbus::type_string) return std::nullopt;
        d_.message_iter_get_basic(&inside, &bus);
        d_.message_iter_next(&inside);
        // Both members are checked before the outer iterator moves, so a struct of another shape
        // is refused as a whole.
        if (d_.message_iter_get_arg_type(&inside) != dbus::type_object_path) return std::nullopt;
        d_.message_iter_get_basic(&inside, &object);
        more_ = d_.message_iter_next(&at_);
        return std::make_pair(std::string(bus ? bus : ""), std::string(object ? object : ""));
    }

private:
    const dbus::Calls& d_;
    dbus::Iter at_;
    bool more_ = false;
};

// One private connection to a bus, closed and dropped with this object.
class Bus {
public:
    // Opening reaches the socket, and registering performs the greeting that gives the connection
    // its unique name. If either fails, connection_ ends up null and connected() is false, so
    // callers test that instead of catching an error. The connection is private because libdbus
    // does not let a shared one be closed by a single user.
    Bus(const dbus::Calls& d, const std::string& address) : d_(d) {
        dbus::Error error;
        d_.error_init(&error);
        connection_ = d_.connection_open_private(address.c_str(), &error);
        d_.error_free(&error);
        if (!connection_) return;
        // libdbus can end the whole process when a connection drops. That is switched off so that
        // serve() can notice the loss and carry on.
        d_.connection_set_exit_on_disconnect(connection_, 0);
        d_.error_init(&error);
        const bool registered = d_.bus_register(connection_, &error);
        d_.error_free(&error);
        if (!registered) {
            drop();
            return;
        }
        const char* name = d_.bus_get_unique_name(connection_);
        // This name goes into each reference to one of our nodes, so that a client knows which
        // connection to ask.
        unique_name_ = name ? name : "";
    }
    ~Bus() { drop(); }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool connected() const { return connection_ && d_.connection_get_is_connected(connection_); }
    dbus::Connection* get() const { return connection_; }
    const std::string& unique_name() const { return unique_name_; }
    int fd() const {
        int fd = -1;
        if (!connection_ || !d_.connection_get_unix_fd(connection_, &fd)) return -1;
        return fd;
    }
    // Sends and gives the message up; the serial to match its answer by.
    std::uint32_t send(dbus::Message* message) {
        // Stays 0 if nothing was sent. D-Bus gives no message the serial 0, so callers can store
        // the result and read 0 as "no answer awaited".
        std::uint32_t serial = 0;
        if (message && connection_) d_.connection_send(connection_, message, &serial);
        if (message) d_.message_unref(message);
        return serial;
    }
    void match(const std::string& rule) {
        if (connection_) d_.bus_add_match(connection_, rule.c_str(), nullptr);  // no wait for the answer
    }

private:
    void drop() {
        if (!connection_) return;
        // libdbus requires a private connection to be closed before its last reference is given
        // up, so the order matters. The null test at the top lets the destructor run after a
        // failed registration has already dropped it.
        d_.connection_close(connection_);
        d_.connection_unref(connection_);
        connection_ = nullptr;
    }

    const dbus::Calls& d_;
    dbus::Connection* connection_ = nullptr;
    std::string unique_name_;
};

// Reaches the service in stages: the session bus is asked for the address, connect() opens the
// accessibility bus there, and embed() hands our root to the registry. With an address given from
// the start, the first stage is skipped and session_ stays null. From then on serve() drives
// everything: it reports what changed, answers requests through handle() and answer(), and tries
// again after a loss. A null atspi_ means there is no connection to the service at present.
class AtspiBridge : public AccessibilityBridge {
public:
    AtspiBridge(Application& app, const dbus::Calls& d, std::string session_address, std::string atspi_address)
        : app_(app), d_(d), tree_(app), atspi_address_(std::move(atspi_address)) {
        if (atspi_address_.empty()) {
            session_ = std::make_unique<Bus>(d_, session_address);
            if (!session_->connected()) {
                // Both pointers are null now, so usable() is false and the factory drops the
                // bridge.
                session_.reset();
                return;
            }
            // The service's bus coming (back): our cue to ask for its address.
            session_->match(
                "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                "member='NameOwnerChanged',arg0='org.a11y.Bus'");
            ask_address();
        } else {
            connect(atspi_address_);
        }
    }

    // A session bus alone is enough, since the service may appear on it later. With a given
    // address, the first connection has to succeed.
    bool usable() const { return session_ || atspi_; }

    void serve() override {
        // Set again below only if this round is cut short by the request limit.
        busy_ = false;
        // Goes first, because an address that has arrived can set up atspi_ in time for the rest
        // of this round, and a lost session bus takes atspi_ down.
        if (session_) serve_session();
        if (!atspi_ && retry_at_ && Clock::now() >= *retry_at_) {
            // Cleared before the attempt, because connect() sets a new time when it fails.
            retry_at_.reset();
            if (session_) ask_address();
            else connect(atspi_address_);
        }
        if (!atspi_) return;
        // Changes go out before requests are read, so that a client hears of them ahead of the
        // answers that already reflect them.
        tell_changes();
        // Stops as soon as the application has posted work, such as the click of a DoAction, so
        // that later requests see its result. Messages not yet taken stay in libdbus's queue for
        // the next serve().
        for (int handled = 0; atspi_ && !app_.has_posted();) {
            if (handled == requests_per_serve) {
                // The remaining messages may already sit in libdbus's queue, where the socket no
                // longer shows them as readable. A loop sleeping on the descriptor alone would not
                // wake for them.
                busy_ = true;
                break;
            }
            // The queue is emptied before the socket is read, so what the last round left over is
            // answered first. The socket is then read once, and a second empty queue ends the
            // loop.
            dbus::Message* message = d_.connection_pop_message(atspi_->get());
            if (!message) {
                if (read_) break;
                // Takes in what has arrived (never waits) and sends what is queued.
                if (!d_.connection_read_write(atspi_->get(), 0) || !atspi_->connected()) {
                    lost_service();
                    break;
                }
                read_ = true;
                continue;
            }
            ++handled;
            handle(message);
            // handle() only borrows the message. The reference that came with the pop is given up
            // here.
            d_.message_unref(message);
        }
        // Lets the next serve() read the socket once more.
        read_ = false;
        if (atspi_) {
            // Catches what changed during the requests, in time for the flush below. It needs
            // atspi_, which the loop may have lost.
            tell_changes();
            d_.connection_flush(atspi_->get());
        }
    }

    // The set changes as buses are lost and found, so it has to be asked for anew rather than
    // kept. A connection without a usable descriptor is left out.
    std::vector<int> descriptors() const override {
        std::vector<int> fds;
        if (session_ && session_->fd() >= 0) fds.push_back(session_->fd());
        if (atspi_ && atspi_->fd() >= 0) fds.push_back(atspi_->fd());
        return fds;
    }

    bool busy() const override { return busy_; }

private:
    // The session bus: only the service's address and its comings and goings.
    void serve_session() {
        if (!d_.connection_read_write(session_->get(), 0) || !session_->connected()) {
            // No session left: nothing more to find, and nothing to wait on.
            session_.reset();
            // The accessibility bus is given up along with the session bus, and with no retry time
            // set this bridge makes no further attempt.
            atspi_.reset();
            retry_at_.reset();
            return;
        }
        while (dbus::Message* message = d_.connection_pop_message(session_->get())) {
            const int type = d_.message_get_type(message);
            if (type == dbus::message_method_return && address_serial_ &&
                d_.message_get_reply_serial(message) == address_serial_) {
                // Cleared in both the answer and the error branch, because ask_address() refuses
                // to ask while a question is open. Without this a later return of the service
                // would go unheeded.
                address_serial_ = 0;
                Reader reader(d_, message);
                if (auto address = reader.text(); address && !address->empty() && !atspi_) connect(*address);
            } else if (type == dbus::message_error && address_serial_ &&
                       d_.message_get_reply_serial(message) == address_serial_) {
                // No service running: wait for its bus to appear.
                address_serial_ = 0;
            } else if (type == dbus::message_signal && is(d_.message_get_member(message), "NameOwnerChanged")) {
                // The signal carries the name, its old owner and its new owner. The first two are
                // read only to step past them. An empty new owner means the name has gone, so only
                // a filled one leads to a question.
                Reader reader(d_, message);
                reader.text();
                reader.text();
                const auto owner = reader.text();
                if (owner && !owner->empty() && !atspi_) ask_address();
            } else if (type == dbus::message_method_call && !d_.message_get_no_reply(message)) {
                // A caller left without any answer would wait until its own timeout, so it gets an
                // error.
                session_->send(d_.message_new_error(message, "org.freedesktop.DBus.Error.UnknownObject",
                                                    "Nothing is offered on this bus"));
            }
            d_.message_unref(message);
        }
        d_.connection_flush(session_->get());
    }

    void ask_address() {
        // One question at a time. address_serial_ holds a single serial, and a second call would
        // make the first answer unrecognisable.
        if (!session_ || address_serial_) return;
        dbus::Message* call =
            d_.message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        if (!call) return;
        // Asked, never started: a desktop without the service gets none from us.
        d_.message_set_auto_start(call, 0);
        address_serial_ = session_->send(call);
        // Sent off at once, since this may run from the constructor, before any serve().
        d_.connection_flush(session_->get());
    }

    void connect(const std::string& address) {
        // Opened in a local first and moved into atspi_ only once connected, so a failed attempt
        // leaves atspi_ as it was.
        auto bus = std::make_unique<Bus>(d_, address);
        if (!bus->connected()) {
            retry_later();
            return;
        }
        atspi_ = std::move(bus);
        // A parent learned on an earlier connection no longer holds. The answer to Embed, read in
        // handle(), brings the new one.
        parent_ = {"", null_path};
        // The registry restarting: our cue to be embedded again.
        atspi_->match(
            "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
            "member='NameOwnerChanged',arg0='org.a11y.atspi.Registry'");
        embed();
        tree_.changes();  // what is there now is found by walking, not told
    }

    // Asks the registry to take our root among its applications. The call only sends: the answer
    // is recognised in handle() by embed_serial_ and holds the reference to our parent. Unlike the
    // question for the address, this call keeps D-Bus's automatic start, so it may itself bring
    // the registry up.
    void embed() {
        dbus::Message* call = d_.message_new_method_call("org.a11y.atspi.Registry", root_path,
                                                         "org.a11y.atspi.Socket", "Embed");
        if (!call) return;
        Writer w(d_, call);
        w.reference(atspi_->unique_name(), root_path);
        embed_serial_ = atspi_->send(call);
    }

    void lost_service() {
        atspi_.reset();
        // The answer cannot arrive on another connection, and a serial left standing would keep
        // handle() from embedding again when the registry returns.
        embed_serial_ = 0;
        retry_later();
    }

    // Only notes the time. serve() compares it with the clock, so the attempt comes with the first
    // serve() after two seconds, not by a timer of its own.
    void retry_later() { retry_at_ = Clock::now() + std::chrono::seconds(2); }

    // The null test matters: libdbus returns null for a header field the message lacks, and the
    // interface of a method call is optional.
    static bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

    // Requests, answers to ours, and the bus's own signals.
    void handle(dbus::Message* message) {
        const int type = d_.message_get_type(message);
        if (type == dbus::message_method_return) {
            if (embed_serial_ && d_.message_get_reply_serial(message) == embed_serial_) {
                embed_serial_ = 0;
                Reader reader(d_, message);
                // An answer without a reference leaves parent_ as it is.
                if (auto parent = reader.reference()) parent_ = *parent;
                // Listed now: the windows shown before are told again, for a
                // screen reader that could not place them until now.
                for (const AccessibleNode& window : tree_.children(AccessibleTree::root())) {
                    emit_window(window, "Create");
                    if (tree_.states(window).active) emit_window(window, "Activate");
                }
            }
            return;
        }
        if (type == dbus::message_signal) {
            if (is(d_.message_get_member(message), "NameOwnerChanged")) {
                Reader reader(d_, message);
                const auto name = reader.text();
                // Steps over the old owner to reach the new one.
                reader.text();
                const auto owner = reader.text();
                // A registry started by our own Embed takes that one; one
                // started again after it went needs us embedded afresh.
                if (name == "org.a11y.atspi.Registry" && owner && !owner->empty() && !embed_serial_) embed();
            }
            return;
        }
        // Error replies end here as well and need no answer.
        if (type != dbus::message_method_call) return;
        // Carried out even if the caller wants no reply, because DoAction and setting Id have
        // effects. Only the reply is dropped in that case.
        dbus::Message* reply = answer(message);
        if (d_.message_get_no_reply(message)) {
            if (reply) d_.message_unref(reply);
            return;
        }
        if (!reply) reply = d_.message_new_error(message, "org.freedesktop.DBus.Error.UnknownMethod", "Unknown method");
        // Gives the reply away, while the call itself remains serve()'s to release.
        atspi_->send(reply);
    }

    dbus::Message* error(dbus::Message* call, const char* name, const char* text) {
        return d_.message_new_error(call, name, text);
    }

    // Tries the interfaces in turn and returns a reply that the caller must send or release. Ping,
    // Introspect and GetItems are answered before the node is looked at, so they work on any path.
    // After that the node has to exist. A null result means that nothing here knows the method,
    // and handle() turns it into an UnknownMethod error. A call that names no interface matches
    // none of the branches and ends the same way.
    dbus::Message* answer(dbus::Message* call) {
        const auto node = node_of_path(d_.message_get_path(call) ? d_.message_get_path(call) : "");
        const char* iface = d_.message_get_interface(call);
        const char* member = d_.message_get_member(call);
        if (!member) return nullptr;
        if (is(iface, "org.freedesktop.DBus.Peer") && is(member, "Ping")) return d_.message_new_method_return(call);
        if (is(iface, "org.freedesktop.DBus.Introspectable") && is(member, "Introspect")) {
            dbus::Message* reply = d_.message_new_method_return(call);
            Writer(d_, reply).text("<node/>");
            return reply;
        }
        // Clients ask for everything at once; we have no store of our own
        // to hand over, so they ask for each object as they need it.
        if (is(iface, "org.a11y.atspi.Cache") && is(member, "GetItems")) {
            dbus::Message* reply = d_.message_new_method_return(call);
            Writer w(d_, reply);
            // The array is empty, yet its element type has to be written out: a client checks the
            // signature before it looks at the contents.
            w.open(dbus::type_array, "((so)(so)(so)iiassusau)");
            w.close();
            return reply;
        }
        // A window closed, a control hidden, a path never handed out: gone.
        if (!node || !tree_.exists(*node))
            return error(call, "org.freedesktop.DBus.Error.UnknownObject", "No such object");
        if (is(iface, properties_iface)) return properties(call, *node, member);
        if (is(iface, accessible_iface)) return accessible(call, *node, member);
        // The application node is kept out, and GetInterfaces leaves the interface off its list
        // for that node too. The two must agree, as clients choose their calls by that list.
        if (is(iface, component_iface) && node->kind != AccessibleNode::Kind::application)
            return component(call, *node, member);
        if (is(iface, action_iface)) return action(call, *node, member);
        if (is(iface, application_iface) && node->kind == AccessibleNode::Kind::application) {
            if (is(member, "GetLocale")) {
                dbus::Message* reply = d_.message_new_method_return(call);
                Writer(d_, reply).text("lt_LT.UTF-8");
                return reply;
            }
            if (is(member, "GetApplicationBusAddress")) {
                dbus::Message* reply = d_.message_new_method_return(call);
                Writer(d_, reply).text("");
                return reply;
            }
        }
        return nullptr;
    }

    std::string reference_path(const std::optional<AccessibleNode>& node) const {
        return node ? path_of(*node) : std::string(null_path);
    }

    void write_reference(Writer& w, const std::optional<AccessibleNode>& node) {
        if (node) w.reference(atspi_->unique_name(), path_of(*node));
        else w.reference("", null_path);
    }

    // The root's parent lies in another process, the registry, and is known only from the answer
    // to Embed. For other nodes the tree knows the parent.
    void write_parent(Writer& w, const AccessibleNode& node) {
        if (node.kind == AccessibleNode::Kind::application) w.reference(parent_.first, parent_.second);
        else write_reference(w, tree_.parent(node));
    }

    // A property's value as a variant; false when the interface has no such property.
    bool write_property(Writer& w, const AccessibleNode& node, const std::string& iface, const std::string& name) {
        const bool app = node.kind == AccessibleNode::Kind::application;
        if (iface == accessible_iface) {
            if (name == "Name") {
                // Each branch that knows the name opens a variant, and the shared close() at the
                // end finishes it. An unknown name returns false before anything is opened, so w
                // is unchanged and GetAll can still write a value of its own.
                w.open(dbus::type_variant, "s");
                w.text(tree_.name(node));
            } else if (name == "Description" || name == "Locale" || name == "HelpText") {
                w.open(dbus::type_variant, "s");
                w.text("");
            } else if (name == "AccessibleId") {
                w.open(dbus::type_variant, "s");
                const Control* c = tree_.control(node);
                const Form* f = tree_.form(node);
                // A control gives its own name and a window its form's. The test of the kind keeps
                // a list, which may also belong to a form, from reporting the form's name as its
                // own.
                w.text(c ? c->name() : f && node.kind == AccessibleNode::Kind::window ? f->name() : "");
            } else if (name == "Parent") {
                w.open(dbus::type_variant, "(so)");
                write_parent(w, node);
            } else if (name == "ChildCount") {
                w.open(dbus::type_variant, "i");
                w.int32(std::int32_t(tree_.children(node).size()));
            } else {
                return false;
            }
        } else if (iface == application_iface && app) {
            if (name == "ToolkitName" || name == "Version") {
                w.open(dbus::type_variant, "s");
                w.text(name == "ToolkitName" ? "Skarvel" : "1");
            } else if (name == "AtspiVersion") {
                w.open(dbus::type_variant, "s");
                w.text("2.1");
            } else if (name == "Id") {
                w.open(dbus::type_variant, "i");
                w.int32(id_);
            } else {
                return false;
            }
        } else if (iface == action_iface && name == "NActions") {
            w.open(dbus::type_variant, "i");
            // No node has more than one action, so the count is 0 or 1, and action() accepts index
            // 0 alone.
            w.int32(tree_.action(node).empty() ? 0 : 1);
        } else {
            return false;
        }
        w.close();
        return true;
    }

    // The arguments are read in the order they are sent: the interface first, then for Get and Set
    // the property. A message with the wrong types gets InvalidArgs rather than a guess.
    dbus::Message* properties(dbus::Message* call, const AccessibleNode& node, const char* member) {
        Reader reader(d_, call);
        const auto iface = reader.text();
        if (!iface) return error(call, "org.freedesktop.DBus.Error.InvalidArgs", "No interface named");
        if (is(member, "Get")) {
            const auto name = reader.text();
            if (!name) return error(call, "org.freedesktop.DBus.Error.InvalidArgs", "No property named");
            dbus::Message* reply = d_.message_new_method_return(call);
            Writer w(d_, reply);
            if (!write_property(w, node, *iface, *name)) {
                // The half-made reply was never sent, so it has to be released before the error
                // takes its place.
                d_.message_unref(reply);
                return error(call, "org.freedesktop.DBus.Error.UnknownProperty", "No such property");
            }
            return reply;
        }
        if (is(member, "GetAll")) {
            static const char* const accessible_names[] = {"Name", "Description", "Parent", "ChildCount",
                                                           "Locale", "AccessibleId", "HelpText"};
            static const char* const application_names[] = {"ToolkitName", "Version", "AtspiVersion", "Id"};
            static const char* const action_names[] = {"NActions"};
            // Stays empty for an interface without properties here, and the answer is then an
            // empty dictionary, not an error.
            std::vector<const char*> names;
            if (*iface == accessible_iface) names.assign(std::begin(accessible_names), std::end(accessible_names));
            if (*iface == application_iface) names.assign(std::begin(application_names), std::end(application_names));
            if (*iface == action_iface) names.assign(std::begin(action_names), std::end(action_names));
            dbus::Message* reply = d_.message_new_method_return(call);
            Writer w(d_, reply);
            w.open(dbus::type_array, "{sv}");
            for (const char* name : names) {
                w.open(dbus::type_dict_entry);
                w.text(name);
                // Fails, for example, when the application's properties are asked of a window. The
                // key is already written and an entry needs a value, so a text variant completes
                // it.
                if (!write_property(w, node, *iface, name)) {
                    w.open(dbus::type_variant, "s");
                    w.text("");
                    w.close();
                }
                w.close();
            }
            w.close();
            return reply;
        }
        if (is(member, "Set")) {
            const auto name = reader.text();
            // The registry numbers the application it embeds.
            if (*iface == application_iface && name == "Id" && node.kind == AccessibleNode::Kind::application) {
                if (auto id = reader.variant_int32()) {
                    // Kept so that a later Get of Id returns the number the registry assigned. A
                    // value that is not an int32 falls through to the read-only error.
                    id_ = *id;
                    return d_.message_new_method_return(call);
                }
            }
            return error(call, "org.freedesktop.DBus.Error.PropertyReadOnly", "Read-only property");
        }
        return nullptr;
    }

    dbus::Message* accessible(dbus::Message* call, const AccessibleNode& node, const char* member) {
        // Made before the method is known, so each path that ends without it has to release it
        // first.
        dbus::Message* reply = d_.message_new_method_return(call);
        Writer w(d_, reply);
        if (is(member, "GetChildAtIndex")) {
            Reader reader(d_, call);
            const auto index = reader.number<std::int32_t>(dbus::type_int32);
            const auto kids = tree_.children(node);
            // The negative case is tested before the cast to an unsigned type. With three
            // children, 0 to 2 pass, while 3, -1 and a missing index are refused.
            if (!index || *index < 0 || std::size_t(*index) >= kids.size()) {
                d_.message_unref(reply);
                return error(call, "org.freedesktop.DBus.Error.InvalidArgs", "No child at that index");
            }
            write_reference(w, kids[std::size_t(*index)]);
        } else if (is(member, "GetChildren")) {
            w.open(dbus::type_array, "(so)");
            for (const AccessibleNode& child : tree_.children(node)) write_reference(w, child);
            w.close();
        } else if (is(member, "GetIndexInParent")) {
            // The root's place among the registry's children is not known here, hence -1.
            w.int32(node.kind == AccessibleNode::Kind::application ? -1 : tree_.index_in_parent(node));
        } else if (is(member, "GetRelationSet")) {
            w.open(dbus::type_array, "(ua(so))");
            // Types 1 and 2 are the service's numbers for "label for" and "labelled by", two
            // directions of the same tie.
            const std::pair<std::uint32_t, std::optional<AccessibleNode>> relations[] = {
                {1, tree_.label_for(node)}, {2, tree_.labelled_by(node)}};
            for (const auto& [type, target] : relations) {
                // A relation without a target is left out of the array altogether.
                if (!target) continue;
                w.open(dbus::type_struct);
                w.uint32(type);
                w.open(dbus::type_array, "(so)");
                write_reference(w, target);
                w.close();
                w.close();
            }
            w.close();
        } else if (is(member, "GetRole")) {
            w.uint32(role_code(tree_.role(node)));
        } else if (is(member, "GetRoleName") || is(member, "GetLocalizedRoleName")) {
            w.text(role_name(tree_.role(node)));
        } else if (is(member, "GetState")) {
            const AccessibleStates s = tree_.states(node);
            // The service expects 64 bits as two words, low word first. State 12 (focused) becomes
            // bit 12 of words[0], which is 4096. The states used here are all below 32, so
            // words[1] stays 0 but is still sent.
            std::uint32_t words[2] = {0, 0};
            for (const StateBit& bit : state_bits)
                if (s.*bit.flag) words[bit.state / 32] |= 1u << (bit.state % 32);
            if (tree_.role(node) == AccessibleRole::label && !s.multi_line) words[0] |= 1u << State::single_line;
            w.open(dbus::type_array, "u");
            w.uint32(words[0]);
            w.uint32(words[1]);
            w.close();
        } else if (is(member, "GetAttributes")) {
            w.open(dbus::type_array, "{ss}");
            w.close();
        } else if (is(member, "GetApplication")) {
            w.reference(atspi_->unique_name(), root_path);
        } else if (is(member, "GetInterfaces")) {
            w.open(dbus::type_array, "s");
            w.text(accessible_iface);
            // Must match what answer() accepts: application for the root, component for the
            // others, and action only for a node that has one.
            if (node.kind == AccessibleNode::Kind::application) w.text(application_iface);
            else w.text(component_iface);
            if (!tree_.action(node).empty()) w.text(action_iface);
            w.close();
        } else {
            d_.message_unref(reply);
            return nullptr;
        }
        return reply;
    }

    // Coordinates asked for in the window's own (1) rather than the
    // screen's (0, and anything else).
    Point origin(const AccessibleNode& node, std::uint32_t coordinates) const {
        // The tree's extents are used as they stand for screen coordinates, so nothing is
        // subtracted. For the window's own, the window's corner is the offset: with the window at
        // (100, 50), a control at (110, 70) is reported at (10, 20).
        if (coordinates != 1) return {0, 0};
        AccessibleNode window{AccessibleNode::Kind::window, node.window, -1};
        const Rect w = tree_.extents(window);
        return {w.x, w.y};
    }

    dbus::Message* component(dbus::Message* call, const AccessibleNode& node, const char* member) {
        Reader reader(d_, call);
        dbus::Message* reply = d_.message_new_method_return(call);
        Writer w(d_, reply);
        const Rect r = tree_.extents(node);
        if (is(member, "GetExtents") || is(member, "GetPosition")) {
            // A missing coordinate type counts as 0, the screen.
            const Point o = origin(node, reader.number<std::uint32_t>(dbus::type_uint32).value_or(0));
            w.open(dbus::type_struct);
            w.int32(r.x - o.x);
            w.int32(r.y - o.y);
            if (is(member, "GetExtents")) {
                w.int32(r.width);
                w.int32(r.height);
            }
            w.close();
        } else if (is(member, "GetSize")) {
            w.open(dbus::type_struct);
            w.int32(r.width);
            w.int32(r.height);
            w.close();
        } else if (is(member, "Contains") || is(member, "GetAccessibleAtPoint")) {
            const auto x = reader.number<std::int32_t>(dbus::type_int32);
            const auto y = reader.number<std::int32_t>(dbus::type_int32);
            const Point o = origin(node, reader.number<std::uint32_t>(dbus::type_uint32).value_or(0));
            // The way back from GetExtents: the offset is added, so (10, 20) in a window at (100,
            // 50) becomes (110, 70). The -1 only fills in for a missing number, as both uses below
            // test x and y first.
            const Point p{x.value_or(-1) + o.x, y.value_or(-1) + o.y};
            if (is(member, "Contains")) w.boolean(x && y && r.contains(p));
            else write_reference(w, x && y ? tree_.at_point(node, p) : std::nullopt);
        } else if (is(member, "GetLayer")) {
            w.uint32(node.kind == AccessibleNode::Kind::window ? 7 : 3);  // window, widget
        } else if (is(member, "GetMDIZOrder")) {
            w.int16(0);
        } else if (is(member, "GetAlpha")) {
            w.real(1.0);
        } else if (is(member, "GrabFocus") || is(member, "ScrollTo") || is(member, "ScrollToPoint") ||
                   is(member, "SetExtents") || is(member, "SetPosition") || is(member, "SetSize")) {
            // Only a click moves anything here.
            w.boolean(false);
        } else {
            d_.message_unref(reply);
            return nullptr;
        }
        return reply;
    }

    dbus::Message* action(dbus::Message* call, const AccessibleNode& node, const char* member) {
        // An empty name is the tree's way of saying that the node has no action. The methods below
        // all go by it.
        const std::string name = tree_.action(node);
        Reader reader(d_, call);
        dbus::Message* reply = d_.message_new_method_return(call);
        Writer w(d_, reply);
        if (is(member, "GetActions")) {
            // Holds one entry or none, in agreement with NActions.
            w.open(dbus::type_array, "(sss)");
            if (!name.empty()) {
                w.open(dbus::type_struct);
                w.text(name);
                w.text("");
                w.text("");
                w.close();
            }
            w.close();
            return reply;
        }
        const auto index = reader.number<std::int32_t>(dbus::type_int32);
        // The single action has index 0. Any other index, a missing one or a node without an
        // action makes this false, and DoAction then answers false without touching the tree.
        const bool valid = index && *index == 0 && !name.empty();
        if (is(member, "DoAction")) {
            // Handed to the event loop as a click; serve() stops reading so
            // that it is done before the next request is answered.
            w.boolean(valid && tree_.act(node));
        } else if (is(member, "GetName") || is(member, "GetLocalizedName")) {
            w.text(valid ? name : "");
        } else if (is(member, "GetDescription") || is(member, "GetKeyBinding")) {
            w.text("");
        } else {
            d_.message_unref(reply);
            return nullptr;
        }
        return reply;
    }

    // Events: what changed in the windows since the last look.
    void emit(const AccessibleNode& node, const char* iface, const char* member, const std::string& detail,
              int detail1, const std::function<void(Writer&)>& value) {
        // AT-SPI events share one layout: a text, two integers, a variant and a dictionary of
        // properties. The arguments must be written in this order, and clients check the signature
        // as a whole.
        dbus::Message* signal = d_.message_new_signal(path_of(node).c_str(), iface, member);
        if (!signal) return;
        Writer w(d_, signal);
        w.text(detail);
        w.int32(detail1);
        w.int32(0);
        // The callback has to write exactly one closed variant. It runs before emit() returns, so
        // it may capture the caller's locals by reference.
        value(w);
        w.open(dbus::type_array, "{sv}");
        w.close();
        atspi_->send(signal);
    }

    // The state's name travels as the detail text and its new value as the first number, so
    // gaining the focus is sent as "focused" with 1 and losing it as "focused" with 0.
    void emit_state(const AccessibleNode& node, const char* state, bool on) {
        emit(node, "org.a11y.atspi.Event.Object", "StateChanged", state, on ? 1 : 0, [](Writer& w) {
            w.open(dbus::type_variant, "i");
            w.int32(0);
            w.close();
        });
    }

    void emit_window(const AccessibleNode& node, const char* member) {
        const std::string name = tree_.name(node);
        emit(node, "org.a11y.atspi.Event.Window", member, "", 0, [&](Writer& w) {
            w.open(dbus::type_variant, "s");
            w.text(name);
            w.close();
        });
    }

    void tell_changes() {
        using K = AccessibleChange::Kind;
        // The tree compares the windows with what it last reported, so a call takes the changes
        // away. Whatever is not sent in this loop is not offered again.
        for (const AccessibleChange& change : tree_.changes()) {
            switch (change.kind) {
            case K::window_shown:
                // Creation is told before activation, so that a client knows the window by the
                // time it becomes the active one. Hiding runs the other way, with Destroy last.
                emit_window(change.node, "Create");
                emit_state(change.node, "showing", true);
                if (change.after.active) emit_window(change.node, "Activate");
                break;
            case K::window_hidden:
                emit_state(change.node, "showing", false);
                if (change.before.active) emit_window(change.node, "Deactivate");
                emit_window(change.node, "Destroy");
                break;
            case K::children:
                // Removals go before additions. The positions come from removed_at and added_at,
                // which run parallel to the node lists.
                for (std::size_t i = 0; i < change.removed.size(); ++i)
                    emit_child(change.node, "remove", change.removed_at[i], change.removed[i]);
                for (std::size_t i = 0; i < change.added.size(); ++i)
                    emit_child(change.node, "add", change.added_at[i], change.added[i]);
                break;
            case K::name: {
                // The change carries no text, so the new name is taken from the tree and sent
                // along, sparing the client a question.
                const std::string name = tree_.name(change.node);
                emit(change.node, "org.a11y.atspi.Event.Object", "PropertyChange", "accessible-name", 0,
                     [&](Writer& w) {
                         w.open(dbus::type_variant, "s");
                         w.text(name);
                         w.close();
                     });
                break;
            }
            case K::states:
                // Sends one signal for each row whose flag differs before and after, so a change
                // of visible alone yields the two signals "visible" and "showing".
                for (const StateBit& bit : state_bits)
                    if (change.before.*bit.flag != change.after.*bit.flag)
                        emit_state(change.node, bit.name, change.after.*bit.flag);
                if (change.node.kind == AccessibleNode::Kind::window && change.after.active && !change.before.active)
                    emit_window(change.node, "Activate");
                break;
            case K::focus:
                emit(change.node, "org.a11y.atspi.Event.Focus", "Focus", "", 0, [](Writer& w) {
                    w.open(dbus::type_variant, "i");
                    w.int32(0);
                    w.close();
                });
                break;
            }
        }
    }

    // The child's reference is built from the node alone, without asking the tree, so it also
    // works for a child that has just been removed. index is its position in the parent.
    void emit_child(const AccessibleNode& parent, const char* operation, int index, const AccessibleNode& child) {
        emit(parent, "org.a11y.atspi.Event.Object", "ChildrenChanged", operation, index, [&](Writer& w) {
            w.open(dbus::type_variant, "(so)");
            w.reference(atspi_->unique_name(), path_of(child));
            w.close();
        });
    }

    // Held by reference, as is the table of D-Bus calls, so both have to outlive the bridge.
    Application& app_;
    const dbus::Calls& d_;
    AccessibleTree tree_;
    std::string atspi_address_;  // given by the environment; else asked of the session bus
    std::unique_ptr<Bus> session_;
    std::unique_ptr<Bus> atspi_;
    // The serial of the open GetAddress question, 0 when there is none. embed_serial_ works the
    // same way for Embed.
    std::uint32_t address_serial_ = 0;
    std::uint32_t embed_serial_ = 0;
    // When to try again; no value means that no attempt is planned.
    std::optional<Clock::time_point> retry_at_;
    std::pair<std::string, std::string> parent_{"", null_path};
    std::int32_t id_ = 0;
    bool busy_ = false;
    // Whether the current serve() has already read its socket.
    bool read_ = false;
};

}  // namespace

// Returns null whenever there is nothing to serve, so the caller has to test the result. The
// checks run from cheap to costly: the environment first, then the D-Bus library, then a
// connection.
std::unique_ptr<AccessibilityBridge> make_accessibility_bridge(Application& app) {
    // As every desktop program does: NO_AT_BRIDGE=1 keeps us off the service.
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0) return nullptr;
    const char* atspi = std::getenv("AT_SPI_BUS_ADDRESS");
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // No bus named: no service to find, and no library opened to look.
    if ((!atspi || !*atspi) && (!session || !*session)) return nullptr;
    const dbus::Calls* d = dbus::calls();
    // Null means that the library could not be used, and the program then runs without the bridge.
    if (!d) return nullptr;
    // A given AT-SPI address takes precedence: the constructor then leaves the session bus alone.
    auto bridge = std::make_unique<AtspiBridge>(app, *d, session ? session : "", atspi ? atspi : "");
    if (!bridge->usable()) return nullptr;
    return bridge;
}

}  // namespace skarvel
