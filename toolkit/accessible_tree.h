// The program's windows as assistive technologies see them: the application,
// its shown windows, in each the controls that are exposed and shown (the
// list's items inside a list), with names, states and actions. A node is
// named by value (window, control index), never by pointer: a node whose
// window closed or whose control is hidden is simply not found, however late
// a client asks for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/accessible.h"
#include "toolkit/backend.h"
#include "toolkit/geometry.h"

namespace skarvel {

class Application;
class Control;
class Form;

struct AccessibleNode {
    enum class Kind : std::uint8_t { application, window, list, control };
    Kind kind = Kind::application;
    WindowId window = no_window;
    int index = -1;  // the control's place in its window
    bool operator==(const AccessibleNode&) const = default;
};

struct AccessibleStates {
    bool visible = false;   // shown (everything in the tree is)
    bool enabled = false;   // takes clicks
    bool focusable = false;
    bool focused = false;
    bool selectable = false;
    bool selected = false;
    bool active = false;  // the window that has the keyboard
    bool modal = false;
    bool multi_line = false;
    bool operator==(const AccessibleStates&) const = default;
};

// What changed since the last look (AccessibleTree::changes).
struct AccessibleChange {
    enum class Kind { window_shown, window_hidden, children, name, states, focus };
    Kind kind;
    AccessibleNode node;
    AccessibleStates before, after;  // for states
    std::vector<AccessibleNode> removed, added;  // for children: as they stood before and stand now
    std::vector<int> removed_at, added_at;  // their places among the children before and now
};

class AccessibleTree {
public:
    explicit AccessibleTree(Application& app) : app_(app) {}

    static AccessibleNode root() { return {}; }
    bool exists(const AccessibleNode& node) const;
    std::vector<AccessibleNode> children(const AccessibleNode& node) const;
    std::optional<AccessibleNode> parent(const AccessibleNode& node) const;
    int index_in_parent(const AccessibleNode& node) const;

    AccessibleRole role(const AccessibleNode& node) const;
    std::string name(const AccessibleNode& node) const;  // UTF-8
    AccessibleStates states(const AccessibleNode& node) const;
    // On the screen, in pixels; empty for the application.
    Rect extents(const AccessibleNode& node) const;
    std::optional<AccessibleNode> labelled_by(const AccessibleNode& node) const;
    std::optional<AccessibleNode> label_for(const AccessibleNode& node) const;
    // The node's action, if it can be done now.
    std::string action(const AccessibleNode& node) const;
    // Does the action as a click does: handed to the event loop, so that it
    // takes the same way as the pointer's, under the same rules (no window
    // but the error box takes input while that is up). False when the node
    // has no action now.
    bool act(const AccessibleNode& node);
    // The control with the keyboard focus in the active window.
    std::optional<AccessibleNode> focus() const;
    // The topmost exposed node at a point on the screen (pixels).
    std::optional<AccessibleNode> at_point(const AccessibleNode& within, Point screen) const;

    // The changes since the last call, the first call taking everything as new.
    std::vector<AccessibleChange> changes();

    Form* form(const AccessibleNode& node) const;
    Control* control(const AccessibleNode& node) const;

private:
    struct Seen {
        AccessibleNode node;
        std::string name;
        AccessibleStates states;
        std::vector<AccessibleNode> children;
    };
    void walk(const AccessibleNode& node, std::vector<Seen>& out) const;
    AccessibleNode node_of(const Control& control) const;
    bool exposed(const Control& control) const;
    Form* active_window() const;

    Application& app_;
    std::vector<Seen> seen_;
    bool looked_ = false;
};

}  // namespace skarvel
