// A screen reader's walk over the browser through Active Accessibility: finds
// the window titled by the first argument, prints its tree (role, name,
// default action), does the default action of the list item named by the
// second argument, and waits until a static text named by the third shows
// in the tree (the entry's details). Exit 0 when it did.
//   msaa_client.exe TITLE ITEM DETAIL   (UTF-8 arguments)
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// IAccessible's interface id, written out: the import library's IID_IAccessible
// resolves to a call stub with mingw-w64, not to the id.
const IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The first call counts the terminating null, so "abc" gives n = 4 and a string of 3; the second
// call writes 4 bytes, the last falling on the string's own terminator. An empty text (n = 1) or a
// failed conversion (n = 0) gives an empty string.
std::string narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Each entry in a list owns one reference, added in walk() and dropped in release(). Copying a
// Found copies the bare pointer without adding another.
struct Found {
    long role = 0;
    std::wstring name, action;
    IAccessible* object = nullptr;  // held
};

VARIANT self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

// Takes ownership of the string and frees it, so the caller must not use it afterwards. Null gives
// an empty text.
std::wstring take(BSTR b) {
    std::wstring out = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    if (b) SysFreeString(b);
    return out;
}

// Appends the node before its children, so the list reads from the top down, and it adds to
// whatever `out` already holds.
void walk(IAccessible* node, int depth, std::vector<Found>& out, bool print) {
    VARIANT me = self();
    BSTR name = nullptr, action = nullptr;
    VARIANT role;
    VariantInit(&role);
    // Failures are not checked here: a string left null becomes empty in take(), and a role that
    // is not VT_I4 is stored as 0.
    node->get_accName(me, &name);
    node->get_accDefaultAction(me, &action);
    node->get_accRole(me, &role);
    Found f{role.vt == VT_I4 ? role.lVal : 0, take(name), take(action), node};
    // The recursive call's caller releases the child as soon as walk() returns, so the entry needs
    // a reference of its own.
    node->AddRef();
    if (print)
        std::printf("%*s%ld \"%s\"%s%s\n", depth * 2, "", f.role, narrow(f.name).c_str(), f.action.empty() ? "" : " action=",
                    narrow(f.action).c_str());
    out.push_back(f);
    long count = 0;
    if (FAILED(node->get_accChildCount(&count)) || count <= 0) return;
    std::vector<VARIANT> kids(static_cast<std::size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(node, 0, count, kids.data(), &got))) return;
    for (long i = 0; i < got; ++i) {
        // Only children that come as objects are followed; those given as plain numeric ids are
        // passed over and do not reach the list.
        if (kids[std::size_t(i)].vt == VT_DISPATCH && kids[std::size_t(i)].pdispVal) {
            IAccessible* child = nullptr;
            if (SUCCEEDED(kids[std::size_t(i)].pdispVal->QueryInterface(accessible_iid, reinterpret_cast<void**>(&child)))) {
                walk(child, depth + 1, out, print);
                child->Release();
            }
        }
        // Drops the reference the VARIANT holds, which is separate from the one QueryInterface
        // gave.
        VariantClear(&kids[std::size_t(i)]);
    }
}

void release(std::vector<Found>& all) {
    for (Found& f : all) f.object->Release();
    all.clear();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: msaa_client TITLE ITEM DETAIL\n");
        return 2;
    }
    const std::wstring title = argv[1], item = argv[2], detail = argv[3];
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = nullptr;
    // Up to 200 looks, 100 ms apart: about 20 seconds for the window to appear.
    for (int i = 0; i < 200 && !window; ++i) {
        window = FindWindowW(L"Skarvel", title.c_str());
        if (!window) Sleep(100);
    }
    if (!window) {
        std::printf("FAIL no window titled %s\n", narrow(title).c_str());
        return 1;
    }
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, accessible_iid, reinterpret_cast<void**>(&client))) ||
        !client) {
        std::printf("FAIL no accessible object for the window\n");
        return 1;
    }
    std::vector<Found> all;
    walk(client, 0, all, true);
    // A missing button sets this to 1 without ending the run, so the later steps are still tried;
    // it becomes the exit code even when the details show.
    int status = 0;
    // Captures `all` by reference, so the same lambda also searches the later walks.
    auto has = [&](long role, const std::wstring& name) {
        for (const Found& f : all)
            if (f.role == role && f.name == name) return true;
        return false;
    };
    for (const wchar_t* button : {L"DEMO", L"SHAREWARE", L"PATCH", L"SOFTWARE", L"VIDEO"})
        if (!has(ROLE_SYSTEM_PUSHBUTTON, button)) {
            std::printf("FAIL no push button %s\n", narrow(button).c_str());
            status = 1;
        }
    // Borrowed from `all` without a reference of its own: the action must be done before
    // release(all). With several matches the last one wins.
    IAccessible* target = nullptr;
    for (const Found& f : all)
        if (f.role == ROLE_SYSTEM_LISTITEM && f.name == item) target = f.object;
    if (!target) {
        std::printf("FAIL no list item %s\n", narrow(item).c_str());
        return 1;
    }
    if (FAILED(target->accDoDefaultAction(self()))) {
        std::printf("FAIL the item's default action was refused\n");
        return 1;
    }
    release(all);
    bool shown = false;
    // Looks at a fresh tree each time, up to 100 times with 100 ms before each look, so the wait
    // lasts at least 10 seconds before it fails.
    for (int i = 0; i < 100 && !shown; ++i) {
        Sleep(100);
        walk(client, 0, all, false);
        shown = has(ROLE_SYSTEM_STATICTEXT, detail);
        if (shown) {
            std::printf("after the default action:\n");
            // Emptied first, since the printing walk would otherwise append a second copy of the
            // tree.
            release(all);
            walk(client, 0, all, true);
        }
        release(all);
    }
    client->Release();
    if (!shown) {
        std::printf("FAIL the details did not show %s\n", narrow(detail).c_str());
        return 1;
    }
    std::printf("ok the default action of %s showed %s\n", narrow(item).c_str(), narrow(detail).c_str());
    return status;
}
