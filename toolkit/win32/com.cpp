/*
 * Forwards three COM calls to ole32.dll, looked up at run time. The first call to one of them
 * fills a shared table of function pointers, which later calls only read. A caller whose
 * co_initialize succeeded owes one co_uninitialize on the same thread.
 */
#include "toolkit/win32/com.h"

namespace skarvel::win32 {
namespace {

struct Ole32 {
    HRESULT(WINAPI* initialize)(void*, DWORD) = nullptr;
    void(WINAPI* uninitialize)() = nullptr;
    HRESULT(WINAPI* create_instance)(REFCLSID, IUnknown*, DWORD, REFIID, void**) = nullptr;

    Ole32() {
        const HMODULE library = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library) return;
        initialize = reinterpret_cast<decltype(initialize)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CoInitializeEx")));
        uninitialize = reinterpret_cast<decltype(uninitialize)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CoUninitialize")));
        create_instance = reinterpret_cast<decltype(create_instance)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CoCreateInstance")));
        // All three or none: one missing export empties the whole table, so COM cannot be started
        // without a way to end it. The nullptr constructor leaves the fields null without loading;
        // a plain Ole32{} here would run this constructor again.
        if (!initialize || !uninitialize || !create_instance) *this = Ole32{nullptr};
    }
    explicit Ole32(std::nullptr_t) {}
};

// Loaded once, by the first thread that asks; kept for the process.
const Ole32& ole32() {
    static const Ole32 loaded;
    return loaded;
}

}  // namespace

HRESULT co_initialize(DWORD model) {
    const Ole32& com = ole32();
    return com.initialize ? com.initialize(nullptr, model) : CO_E_DLLNOTFOUND;
}

void co_uninitialize() {
    const Ole32& com = ole32();
    if (com.uninitialize) com.uninitialize();
}

HRESULT co_create_instance(REFCLSID server, REFIID interface_id, void** object) {
    const Ole32& com = ole32();
    *object = nullptr;
    return com.create_instance ? com.create_instance(server, nullptr, CLSCTX_INPROC_SERVER, interface_id, object)
                               : CO_E_DLLNOTFOUND;
}

}  // namespace skarvel::win32
