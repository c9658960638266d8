/*
 * Answers questions about the program's windows by looking up the live forms and controls at each
 * call. A node is turned back into an object by form() and control(), which give null for what is
 * closed, hidden or not exposed, and the other queries build on that. Acting on a control does not
 * run its handler here: an event is posted to the application and dispatched by its loop. The one
 * thing remembered between calls is the snapshot that changes() compares with the present tree and
 * then replaces.
 */
#include "toolkit/accessible_tree.h"

#include <algorithm>

#include "catalogue/text.h"
#include "toolkit/application.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace skarvel {

namespace {

AccessibleNode window_node(const Form& form) { return {AccessibleNode::Kind::window, form.window(), -1}; }

}  // namespace

// A hidden form counts as missing, so hiding a window also takes its list and controls out of
// reach. The application node belongs to no form and gives null.
Form* AccessibleTree::form(const AccessibleNode& node) const {
    if (node.kind == AccessibleNode::Kind::application) return nullptr;
    for (Form* f : app_.forms())
        if (f->window() == node.window) return f->visible() ? f : nullptr;
    return nullptr;
}

// Looks at the control alone, not at whether its window is shown; control() covers that by going
// through form() first.
bool AccessibleTree::exposed(const Control& c) const {
    if (!c.visible() || c.accessible.role == AccessibleRole::none) return false;
    // An empty label, or a picture control without a picture, shows nothing
    // (the details before any entry is shown).
    if (c.kind() == ControlKind::label) return !static_cast<const Label&>(c).caption().empty();
    if (c.kind() == ControlKind::image) return static_cast<const Image&>(c).picture() != nullptr;
    return true;
}

// The index counts every control of the form, hidden ones too, and is checked against the present
// size because a node may be older than the form's state.
Control* AccessibleTree::control(const AccessibleNode& node) const {
    if (node.kind != AccessibleNode::Kind::control) return nullptr;
    Form* f = form(node);
    if (!f || node.index < 0 || std::size_t(node.index) >= f->controls().size()) return nullptr;
    Control* c = f->controls()[std::size_t(node.index)].get();
    return exposed(*c) ? c : nullptr;
}

// Makes the index that control() reads back, so both must count over the same complete list. The
// result may name a control that is not exposed.
AccessibleNode AccessibleTree::node_of(const Control& control) const {
    const auto& controls = control.form().controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].get() == &control) return {AccessibleNode::Kind::control, control.form().window(), int(i)};
    return {};
}

bool AccessibleTree::exists(const AccessibleNode& node) const {
    switch (node.kind) {
    case AccessibleNode::Kind::application: return true;
    case AccessibleNode::Kind::window: return form(node) != nullptr;
    // The list exists as soon as one control is marked as an item, even if every item is hidden.
    // That agrees with children(), which places the list on the same condition.
    case AccessibleNode::Kind::list: {
        Form* f = form(node);
        if (!f) return false;
        for (auto& c : f->controls())
            if (c->accessible.in_list) return true;
        return false;
    }
    case AccessibleNode::Kind::control: return control(node) != nullptr;
    }
    return false;
}

// Indexes stay those of the whole form. With controls A, item, item, B, all exposed, the window's
// children are A (0), the list, and B (3), while the list's children are the controls 1 and 2.
std::vector<AccessibleNode> AccessibleTree::children(const AccessibleNode& node) const {
    std::vector<AccessibleNode> out;
    if (node.kind == AccessibleNode::Kind::application) {
        for (Form* f : app_.forms())
            if (f->visible()) out.push_back(window_node(*f));
        return out;
    }
    Form* f = form(node);
    // Controls are leaves, and a window that is closed or hidden has no children.
    if (!f || node.kind == AccessibleNode::Kind::control) return out;
    const auto& controls = f->controls();
    bool list_placed = false;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = *controls[i];
        const bool in_list = c.accessible.in_list;
        if (node.kind == AccessibleNode::Kind::window && in_list) {
            // The list stands where its first item was made, whether any item shows or not.
            if (!list_placed) out.push_back({AccessibleNode::Kind::list, f->window(), -1});
            list_placed = true;
            continue;
        }
        if (node.kind == AccessibleNode::Kind::list && !in_list) continue;
        if (exposed(c)) out.push_back({AccessibleNode::Kind::control, f->window(), int(i)});
    }
    return out;
}

// Only a control is looked up, since its own record decides between list and window. For a window
// or list the parent follows from the node itself, without asking whether it still exists.
std::optional<AccessibleNode> AccessibleTree::parent(const AccessibleNode& node) const {
    switch (node.kind) {
    case AccessibleNode::Kind::application: return std::nullopt;
    case AccessibleNode::Kind::window: return root();
    case AccessibleNode::Kind::list: return AccessibleNode{AccessibleNode::Kind::window, node.window, -1};
    case AccessibleNode::Kind::control: {
        Control* c = control(node);
        if (!c) return std::nullopt;
        if (c->accessible.in_list) return AccessibleNode{AccessibleNode::Kind::list, node.window, -1};
        return AccessibleNode{AccessibleNode::Kind::window, node.window, -1};
    }
    }
    return std::nullopt;
}

// Counts among the children as they stand now, not in the form's controls. Gives -1 for the
// application, and for a hidden window, which has a parent but is not among its children.
int AccessibleTree::index_in_parent(const AccessibleNode& node) const {
    const auto up = parent(node);
    if (!up) return -1;
    const auto siblings = children(*up);
    auto it = std::find(siblings.begin(), siblings.end(), node);
    return it == siblings.end() ? -1 : int(it - siblings.begin());
}

AccessibleRole AccessibleTree::role(const AccessibleNode& node) const {
    switch (node.kind) {
    case AccessibleNode::Kind::application: return AccessibleRole::application;
    case AccessibleNode::Kind::list: return AccessibleRole::list;
    case AccessibleNode::Kind::window: {
        Form* f = form(node);
        if (!f) return AccessibleRole::none;
        switch (f->role()) {
        case WindowRole::main: return AccessibleRole::frame;
        case WindowRole::utility: return AccessibleRole::window;
        case WindowRole::dialog: return AccessibleRole::alert;
        }
        return AccessibleRole::window;
    }
    case AccessibleNode::Kind::control: {
        Control* c = control(node);
        return c ? c->accessible.role : AccessibleRole::none;
    }
    }
    return AccessibleRole::none;
}

std::string AccessibleTree::name(const AccessibleNode& node) const {
    switch (node.kind) {
    case AccessibleNode::Kind::application: return app_.accessible_name();
    case AccessibleNode::Kind::list: return {};
    case AccessibleNode::Kind::window: {
        Form* f = form(node);
        return f ? decode_for_display(f->caption()) : std::string();
    }
    case AccessibleNode::Kind::control: {
        Control* c = control(node);
        if (!c) return {};
        if (!c->accessible.name.empty()) return c->accessible.name;
        // The naming control is read directly, without asking exposed(), so it can lend its text
        // while it is hidden itself.
        if (c->accessible.named_by) return c->accessible.named_by->accessible_text();
        return c->accessible_text();
    }
    }
    return {};
}

// A visible modal form comes before the main form. Any other secondary window is never active
// here, so states() does not report its controls as focused.
Form* AccessibleTree::active_window() const {
    if (Form* modal = app_.modal_form(); modal && modal->visible()) return modal;
    Form* main = app_.main_form();
    return main && main->visible() ? main : nullptr;
}

AccessibleStates AccessibleTree::states(const AccessibleNode& node) const {
    AccessibleStates s;
    // Past this check form(node) is not null, and for a control neither is control(node); the code
    // below relies on that.
    if (node.kind == AccessibleNode::Kind::application || !exists(node)) return s;
    s.visible = true;
    s.enabled = true;
    Form* f = form(node);
    if (node.kind == AccessibleNode::Kind::window) {
        s.active = f == active_window();
        s.modal = f->role() == WindowRole::dialog;
        return s;
    }
    if (node.kind == AccessibleNode::Kind::list) return s;
    Control* c = control(node);
    s.enabled = c->enabled();
    s.focusable = c->can_focus() && c->takes_pointer();
    // The form's own focus is not enough: the control must be focusable and its window the active
    // one, so at most one window shows a focused control.
    s.focused = s.focusable && f == active_window() && f->focused() == c;
    s.selectable = c->accessible.in_list;
    s.selected = c->selected();
    s.multi_line = c->kind() == ControlKind::label && static_cast<const Label*>(c)->word_wrap;
    return s;
}

// Control bounds are relative to the window, so the position is added before scaling. A window at
// (100, 50) with a 30 by 40 control at (10, 20) and scale 2 gives (220, 140), 60 by 80.
Rect AccessibleTree::extents(const AccessibleNode& node) const {
    Form* f = form(node);
    if (!f) return {};
    const int scale = app_.backend().scale();
    const Point at = f->position();
    Rect r{0, 0, f->client_size().width, f->client_size().height};
    if (node.kind == AccessibleNode::Kind::list) {
        // The first item replaces the window's rectangle instead of being united with it;
        // otherwise the result could never be smaller than the window. Hidden items count too.
        bool first = true;
        for (auto& c : f->controls()) {
            if (!c->accessible.in_list) continue;
            r = first ? c->bounds() : r.unite(c->bounds());
            first = false;
        }
    } else if (Control* c = control(node)) {
        r = c->bounds();
    }
    return {(at.x + r.x) * scale, (at.y + r.y) * scale, r.width * scale, r.height * scale};
}

std::optional<AccessibleNode> AccessibleTree::labelled_by(const AccessibleNode& node) const {
    Control* c = control(node);
    // A caption that is hidden or empty is not reported, so a client is not sent to a node that
    // exists() would deny.
    if (!c || !c->accessible.labelled_by || !exposed(*c->accessible.labelled_by)) return std::nullopt;
    return node_of(*c->accessible.labelled_by);
}

// The reverse of labelled_by(): no link is stored on the caption, so the controls of its form are
// searched and the first exposed match is returned.
std::optional<AccessibleNode> AccessibleTree::label_for(const AccessibleNode& node) const {
    Control* c = control(node);
    if (!c) return std::nullopt;
    for (auto& other : c->form().controls())
        if (other->accessible.labelled_by == c && exposed(*other)) return node_of(*other);
    return std::nullopt;
}

// The stored action name is given out only while the control takes the pointer and has a click
// handler. act() uses this same test.
std::string AccessibleTree::action(const AccessibleNode& node) const {
    Control* c = control(node);
    if (!c || !c->takes_pointer() || !c->on_click) return {};
    return c->accessible.action;
}

bool AccessibleTree::act(const AccessibleNode& node) {
    if (action(node).empty()) return false;
    // While the error box is up the other windows take no input: said at
    // once here, and held to by the event loop whatever is said.
    if (Form* modal = app_.modal_form(); modal && modal->visible() && modal->window() != node.window) return false;
    Control* c = control(node);
    // The control travels by name in the event's key field, which Application::dispatch() hands to
    // Form::activate(). True therefore means that the click is queued, not that it has been done.
    app_.post({EventType::activate, node.window, 0, 0, c->name()});
    return true;
}

std::optional<AccessibleNode> AccessibleTree::focus() const {
    Form* f = active_window();
    if (!f || !f->focused()) return std::nullopt;
    const AccessibleNode node = node_of(*f->focused());
    // Asking states() keeps this answer in step with the focused flag, and drops a focused control
    // that is not exposed.
    if (!states(node).focused) return std::nullopt;
    return node;
}

// Goes down to the deepest hit and never returns `within` itself. A point in a gap between list
// items can still give the list, whose rectangle spans them all.
std::optional<AccessibleNode> AccessibleTree::at_point(const AccessibleNode& within, Point screen) const {
    // The later drawn lies on top: look from the end.
    const auto kids = children(within);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (extents(*it).contains(screen)) {
            if (auto deeper = at_point(*it, screen)) return deeper;
            return *it;
        }
    return std::nullopt;
}

void AccessibleTree::walk(const AccessibleNode& node, std::vector<Seen>& out) const {
    Seen seen{node, name(node), states(node), children(node)};
    // Copied before `seen` is moved away. A reference into `out` would not do either, since the
    // recursion appends to it and may move its elements.
    const auto kids = seen.children;
    out.push_back(std::move(seen));
    for (const AccessibleNode& child : kids) walk(child, out);
}

// Takes a new snapshot and matches it with the old one by node value, so a control counts as the
// same one while its window and index stay the same. Parents come before their children in the
// result.
std::vector<AccessibleChange> AccessibleTree::changes() {
    std::vector<Seen> now;
    walk(root(), now);
    std::vector<AccessibleChange> out;
    auto find = [](const std::vector<Seen>& in, const AccessibleNode& node) -> const Seen* {
        for (const Seen& s : in)
            if (s.node == node) return &s;
        return nullptr;
    };
    // Read from the old snapshot, so this must come before seen_ is replaced at the end.
    std::optional<AccessibleNode> old_focus;
    for (const Seen& s : seen_)
        if (s.states.focused) old_focus = s.node;
    for (const Seen& s : now) {
        // On the first call nothing has a predecessor: each visible window is reported as shown,
        // and nothing else is.
        const Seen* before = looked_ ? find(seen_, s.node) : nullptr;
        // The contents of a new window are not listed; whoever receives this must read them from
        // the tree. On later calls the window is also told as an added child of the application,
        // and that change comes first.
        if (s.node.kind == AccessibleNode::Kind::window && !before) {
            out.push_back({AccessibleChange::Kind::window_shown, s.node, {}, s.states});
            continue;
        }
        if (!before) continue;  // told as part of its parent's children
        if (before->children != s.children) {
            // Removed places count in the old children and added ones in the new. From A, B, C to
            // A, C, D this gives B removed at 1 and D added at 2.
            AccessibleChange change{AccessibleChange::Kind::children, s.node, {}, {}, {}, {}, {}, {}};
            for (std::size_t i = 0; i < before->children.size(); ++i)
                if (std::find(s.children.begin(), s.children.end(), before->children[i]) == s.children.end()) {
                    change.removed.push_back(before->children[i]);
                    change.removed_at.push_back(int(i));
                }
            for (std::size_t i = 0; i < s.children.size(); ++i)
                if (std::find(before->children.begin(), before->children.end(), s.children[i]) == before->children.end()) {
                    change.added.push_back(s.children[i]);
                    change.added_at.push_back(int(i));
                }
            out.push_back(std::move(change));
        }
        if (before->name != s.name) out.push_back({AccessibleChange::Kind::name, s.node, {}, {}});
        if (before->states != s.states) out.push_back({AccessibleChange::Kind::states, s.node, before->states, s.states});
    }
    // Only windows need this second pass: a control that vanished from a window still shown is in
    // its parent's removed children.
    for (const Seen& s : seen_)
        if (s.node.kind == AccessibleNode::Kind::window && !find(now, s.node))
            out.push_back({AccessibleChange::Kind::window_hidden, s.node, s.states, {}});
    const auto new_focus = focus();
    // Focus that is merely lost gives no focus change, only the states change of the control that
    // had it, if that is still there.
    if (looked_ && new_focus && new_focus != old_focus)
        out.push_back({AccessibleChange::Kind::focus, *new_focus, {}, {}});
    seen_ = std::move(now);
    looked_ = true;
    return out;
}

}  // namespace skarvel
