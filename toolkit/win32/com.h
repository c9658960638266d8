// Small helpers for the COM interfaces of Windows Imaging: an owning
// pointer, and COM started on the calling thread for as long as needed.
#pragma once

#include <objbase.h>

#include <utility>

namespace skarvel::win32 {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// COM's library (ole32) is loaded when COM is first needed, not at start:
// the browser's first frame needs none of it (its pictures are decoded by
// our own code), and loading it and what it brings cost every start. Without
// it each call fails (CO_E_DLLNOTFOUND), as COM itself would.
HRESULT co_initialize(DWORD model);
void co_uninitialize();
// An object of an in-process server.
HRESULT co_create_instance(REFCLSID server, REFIID interface_id, void** object);

// COM on this thread: the decoders run on the start-up threads and on the
// window's. A thread that has it already in another model keeps that.
class ComThread {
public:
    ComThread() : started_(SUCCEEDED(co_initialize(COINIT_MULTITHREADED))) {}
    ~ComThread() {
        if (started_) co_uninitialize();
    }
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;

private:
    bool started_;
};

}  // namespace skarvel::win32
