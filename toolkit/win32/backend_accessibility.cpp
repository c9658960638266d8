// Windows: the windows told to screen readers (Narrator, NVDA) through
// Microsoft Active Accessibility. A window answers WM_GETOBJECT for its
// client area with an IAccessible of the one tree (toolkit/accessible_tree.h);
// every node is such an object, made when asked for and naming its node by
// value, so an object a client keeps after its window closed answers
// "gone" (E_FAIL). Changes are told with NotifyWinEvent, each control under
// an object id of its own (its place in the window, plus one).
#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/accessible_tree.h"
#include "toolkit/application.h"
#include "toolkit/win32/com.h"
#include "toolkit/win32/win32_backend.h"

namespace skarvel {

namespace {

// IAccessible's interface id, written out: the import library's IID_IAccessible
// resolves to a call stub with mingw-w64, not to the id.
const IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Object ids share one number line. Ids 1 to 0xFFFF name controls 0 to 0xFFFE and the list sits
// just above them. They must stay positive, since the system's own ids, such as OBJID_CLIENT (-4),
// are zero or negative.
constexpr LONG list_object_id = 0x10000;  // the window's list; controls are 1 + their place

// Active Accessibility's and OLE Automation's libraries are loaded when a
// client first asks (the program starts without them: most users run no
// screen reader).
struct Libraries {
    using LresultFromObjectCall = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using SysAllocStringLenCall = BSTR(WINAPI*)(const OLECHAR*, UINT);
    LresultFromObjectCall lresult_from_object = nullptr;
    SysAllocStringLenCall alloc_string = nullptr;
};

// Filled on the first call and kept for the process, failures included: a pointer whose library or
// export was not found stays null and is not looked up again, so callers test it before use.
const Libraries& libraries() {
    static const Libraries loaded = [] {
        Libraries l;
        if (HMODULE oleacc = LoadLibraryW(L"oleacc.dll"))
            l.lresult_from_object =
                reinterpret_cast<Libraries::LresultFromObjectCall>(
                    reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
        if (HMODULE oleaut = LoadLibraryW(L"oleaut32.dll"))
            l.alloc_string = reinterpret_cast<Libraries::SysAllocStringLenCall>(
                reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocStringLen")));
        return l;
    }();
    return loaded;
}

// Only marks it empty. VariantClear would first free what the variant holds, but an out parameter
// may arrive uninitialised.
void clear(VARIANT* v) { v->vt = VT_EMPTY; }

// Converts in two passes: the first call only measures, the second fills a string of that size.
// "Žanras:" is 8 bytes of UTF-8 and gives 7 UTF-16 units. An empty text returns early because
// MultiByteToWideChar treats a length of 0 as an error.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), length);
    return out;
}

// Returns a new string that the COM caller frees. The length is passed along, so embedded nulls
// survive. Null when oleaut32.dll could not be loaded; an empty text still gives an allocated,
// empty BSTR.
BSTR text(const std::string& utf8) {
    const std::wstring w = wide(utf8);
    const auto alloc = libraries().alloc_string;
    return alloc ? alloc(w.data(), UINT(w.size())) : nullptr;
}

long role_code(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::none: return ROLE_SYSTEM_CLIENT;
    case AccessibleRole::application: return ROLE_SYSTEM_APPLICATION;
    case AccessibleRole::frame: return ROLE_SYSTEM_CLIENT;  // the browser window's client area
    case AccessibleRole::window: return ROLE_SYSTEM_WINDOW;
    case AccessibleRole::alert: return ROLE_SYSTEM_ALERT;
    case AccessibleRole::push_button: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::list: return ROLE_SYSTEM_LIST;
    case AccessibleRole::list_item: return ROLE_SYSTEM_LISTITEM;
    case AccessibleRole::label: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::link: return ROLE_SYSTEM_LINK;
    case AccessibleRole::image: return ROLE_SYSTEM_GRAPHIC;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Nothing about the node is cached: calls look it up in tree_ again, so answers follow the current
// interface and the node may vanish between two calls. Several objects can stand for the same
// node, since parent, child, focus and hit answers are made afresh; compare nodes, not pointers.
// Objects must come from new, because Release deletes them.
class Node final : public IAccessible {
public:
    Node(AccessibleTree& tree, AccessibleNode node) : tree_(tree), node_(node) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == accessible_iid) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: not offered; clients call the methods themselves.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!tree_.exists(node_)) return E_FAIL;
        const auto up = tree_.parent(node_);
        // The application node is held back, so a node directly under it is the top a client can
        // climb to and answers S_FALSE with null. Otherwise the new object's starting reference
        // passes to the caller, who releases it.
        if (!up || up->kind == AccessibleNode::Kind::application) return S_FALSE;
        *parent = new Node(tree_, *up);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        if (!tree_.exists(node_)) return E_FAIL;
        *count = long(tree_.children(node_).size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        *out = new Node(tree_, *node);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        *name = text(tree_.name(*node));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
        if (value) *value = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!description) return E_POINTER;
        *description = nullptr;
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        // What labels it ("Žanras:" for the genre): MSAA has no relation for it.
        const auto label = tree_.labelled_by(*node);
        if (!label) return S_FALSE;
        *description = text(tree_.name(*label));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        clear(role);
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = role_code(tree_.role(*node));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        clear(state);
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        const AccessibleStates s = tree_.states(*node);
        // The flags add up: an enabled, focusable and focused item that is also selectable and
        // selected gives 0x100000 + 0x4 + 0x200000 + 0x2 = 0x300006. An enabled node with none of
        // the others gives 0, the normal state.
        long bits = 0;
        if (!s.enabled) bits |= STATE_SYSTEM_UNAVAILABLE;
        if (s.focusable) bits |= STATE_SYSTEM_FOCUSABLE;
        if (s.focused) bits |= STATE_SYSTEM_FOCUSED;
        if (s.selectable) bits |= STATE_SYSTEM_SELECTABLE;
        if (s.selected) bits |= STATE_SYSTEM_SELECTED;
        if (tree_.role(*node) == AccessibleRole::link) bits |= STATE_SYSTEM_LINKED;
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (help) *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (shortcut) *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        clear(focus);
        const auto node = tree_.focus();
        // The tree has one focus for all its windows. A client asking this window must not be
        // handed a node of another, so that case counts as no focus here.
        if (!node || node->window != node_.window) return S_FALSE;
        focus->vt = VT_DISPATCH;
        focus->pdispVal = new Node(tree_, *node);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection) clear(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        const std::string name = tree_.action(*node);
        if (name.empty()) return S_FALSE;
        *action = text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* width, long* height, VARIANT child) override {
        if (!x || !y || !width || !height) return E_POINTER;
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        const Rect r = tree_.extents(*node);
        *x = r.x;
        *y = r.y;
        *width = r.width;
        *height = r.height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        if (end) clear(end);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        clear(hit);
        if (!tree_.exists(node_)) return E_FAIL;
        // Three answers are possible: S_FALSE outside this node, an object for the node found
        // under the point, or CHILDID_SELF when the point is on this node but at_point finds
        // nothing.
        if (!tree_.extents(node_).contains({int(x), int(y)})) return S_FALSE;
        if (const auto found = tree_.at_point(node_, {int(x), int(y)})) {
            hit->vt = VT_DISPATCH;
            hit->pdispVal = new Node(tree_, *found);
        } else {
            hit->vt = VT_I4;
            hit->lVal = CHILDID_SELF;
        }
        return S_OK;
    }
    // Done as a click: handed to the event loop (tree.act), under its rules.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const auto node = resolve(child);
        if (!node) return E_INVALIDARG;
        return tree_.act(*node) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Ourselves, or our child by its place (1 is the first).
    std::optional<AccessibleNode> resolve(const VARIANT& child) const {
        // Nothing comes back for a vanished node, a variant of another type or a place out of
        // range, and the callers turn all three into E_INVALIDARG.
        if (!tree_.exists(node_) || child.vt != VT_I4) return std::nullopt;
        if (child.lVal == CHILDID_SELF) return node_;
        const auto kids = tree_.children(node_);
        // With 3 children, places 1 to 3 give kids[0] to kids[2] and 4 gives nothing; 0 was
        // already taken as CHILDID_SELF. A place counts the children as they are at this call, so
        // it may name another node after they change, while an object keeps its node.
        if (child.lVal < 1 || std::size_t(child.lVal) > kids.size()) return std::nullopt;
        return kids[std::size_t(child.lVal - 1)];
    }

    AccessibleTree& tree_;
    AccessibleNode node_;
    // Starts at 1, owned by whoever called new, so fresh objects go out to clients without an
    // AddRef.
    ULONG references_ = 1;
};

// Joins two directions that rely on the same object ids: tell sends an id with an event, the
// client asks back with it, and answer turns it into a node again. The request handler captures
// this, so the bridge must stay at one address for as long as the handler is set.
class MsaaBridge : public AccessibilityBridge {
public:
    explicit MsaaBridge(Application& app) : app_(app), tree_(app) {
        set_object_request_handler(app.backend(), [this](WindowId window, std::uintptr_t wparam, std::intptr_t lparam) {
            return answer(window, wparam, lparam);
        });
    }
    ~MsaaBridge() override {
        // Unhooked first, while tree_ still exists, so that no request reaches a half-destroyed
        // bridge. COM is ended only if this bridge's own start succeeded, and that must happen on
        // the thread that started it.
        set_object_request_handler(app_.backend(), nullptr);
        if (com_) win32::co_uninitialize();
    }

    // Windows asks through the window procedure; here only what changed is told.
    void serve() override {
        using K = AccessibleChange::Kind;
        for (const AccessibleChange& change : tree_.changes()) {
            switch (change.kind) {
            case K::window_shown:
                tell(EVENT_OBJECT_SHOW, change.node);
                if (tree_.role(change.node) == AccessibleRole::alert) tell(EVENT_SYSTEM_ALERT, change.node);
                break;
            case K::window_hidden: break;  // the window itself is gone; the system tells that
            case K::children:
                // New children are told one by one, then the parent's reorder once. Removed
                // children get no event of their own; the reorder is what prompts clients to read
                // the children again.
                for (const AccessibleNode& n : change.added) tell(EVENT_OBJECT_SHOW, n);
                tell(EVENT_OBJECT_REORDER, change.node);
                break;
            case K::name: tell(EVENT_OBJECT_NAMECHANGE, change.node); break;
            case K::states:
                tell(EVENT_OBJECT_STATECHANGE, change.node);
                // Told only on the step from unselected to selected. A node that was selected
                // before and merely gains focus gets just the state change.
                if (change.after.selected && !change.before.selected) tell(EVENT_OBJECT_SELECTION, change.node);
                break;
            case K::focus: tell(EVENT_OBJECT_FOCUS, change.node); break;
            }
        }
    }

private:
    std::intptr_t answer(WindowId window, std::uintptr_t wparam, std::intptr_t lparam) {
        // Object ids are signed 32-bit values. Cut to LONG, OBJID_CLIENT compares equal whether or
        // not lparam was sign-extended.
        const LONG id = LONG(lparam);
        std::optional<AccessibleNode> node;
        if (id == OBJID_CLIENT) node = AccessibleNode{AccessibleNode::Kind::window, window, -1};
        else if (id == list_object_id) node = AccessibleNode{AccessibleNode::Kind::list, window, -1};
        else if (id > 0 && id < list_object_id) node = AccessibleNode{AccessibleNode::Kind::control, window, int(id - 1)};
        // A client may ask about an event after the control it named has gone. Such ids, and those
        // that match no kind here, get 0, meaning no object.
        if (!node || !tree_.exists(*node)) return 0;
        const auto lresult_from_object = libraries().lresult_from_object;
        if (!lresult_from_object) return 0;
        // Objects handed to other processes need COM on this thread: started
        // when a client first asks, as the libraries are loaded, not on the
        // way to the first frame.
        if (!com_asked_) {
            com_asked_ = true;
            // Tried once. The call also succeeds (S_FALSE) when the thread already has COM in this
            // model, and that too must be balanced, so com_ is set. If the thread has another
            // model it fails, com_ stays false and nothing is undone later.
            com_ = SUCCEEDED(win32::co_initialize(COINIT_APARTMENTTHREADED));
        }
        Node* object = new Node(tree_, *node);
        const LRESULT result = lresult_from_object(accessible_iid, WPARAM(wparam), object);
        // LresultFromObject takes the references it needs. This drops the one from new; without it
        // each request would leak a Node.
        object->Release();
        // Failures come back as negative error codes, which must not be passed on as if they named
        // an object.
        return result > 0 ? result : 0;
    }

    // The reverse of answer: control 4 goes out as id 5, and a request for id 5 comes back as
    // control 4, so the two must change together. Kinds other than list and control go out as the
    // window's client area.
    void tell(DWORD event, const AccessibleNode& node) {
        HWND hwnd = static_cast<HWND>(native_window(app_.backend(), node.window));
        if (!hwnd) return;
        LONG id = OBJID_CLIENT;
        if (node.kind == AccessibleNode::Kind::list) id = list_object_id;
        if (node.kind == AccessibleNode::Kind::control) id = node.index + 1;
        NotifyWinEvent(event, hwnd, id, CHILDID_SELF);
    }

    Application& app_;
    AccessibleTree tree_;
    bool com_asked_ = false;
    bool com_ = false;
};

}  // namespace

std::unique_ptr<AccessibilityBridge> make_accessibility_bridge(Application& app) {
    return std::make_unique<MsaaBridge>(app);
}

}  // namespace skarvel
