// What the windows tell assistive technologies (screen readers, magnifiers,
// test drivers): each control's role, name and action. The program draws its
// own controls, so nothing is known to the desktop unless it is said here.
// Each platform answers the desktop's questions in its own protocol
// (AccessibilityBridge, made by make_accessibility_bridge), from the one
// tree of accessible_tree.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace skarvel {

class Application;
class Control;

enum class AccessibleRole {
    none,  // not exposed: decoration (backgrounds, strips behind text)
    application,
    frame,   // the main window
    window,  // a secondary window
    alert,   // the error box
    push_button,
    list,
    list_item,
    label,
    link,
    image,
};

struct AccessibleInfo {
    AccessibleRole role = AccessibleRole::none;
    // A fixed name; when empty, the text of `named_by`, else the control's own text.
    std::string name;
    const Control* named_by = nullptr;
    // The caption shown beside it ("Žanras:" for the genre).
    const Control* labelled_by = nullptr;
    // The one action, named as the protocols name it ("press", "jump",
    // "click"); it does what a click does. Empty: no action.
    std::string action;
    // An item of the window's list (the entries): exposed inside a list.
    bool in_list = false;
};

// One platform's answering of the desktop's accessibility questions. The
// event loop calls serve() before it waits, and waits on descriptors() too.
class AccessibilityBridge {
public:
    virtual ~AccessibilityBridge() = default;
    // Answers what has arrived and tells the desktop what changed in the
    // windows since the last call. Returns early after a request that acts
    // on a control, so that the act is done before anything else is read.
    virtual void serve() = 0;
    // What to wake up for besides the display (Linux: the buses' sockets).
    virtual std::vector<int> descriptors() const { return {}; }
    // More has arrived than one serve() answers: serve again before sleeping.
    virtual bool busy() const { return false; }
};

// The platform's bridge; null where there is none or no service to speak to.
// Costs nothing and prints nothing when the desktop has no accessibility
// service.
std::unique_ptr<AccessibilityBridge> make_accessibility_bridge(Application& app);

}  // namespace skarvel
