#pragma once
// The web view reports completions and events to COM objects with one Invoke method; this makes
// such an object from a function.
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <type_traits>

namespace tamsel::win32 {

template <class Interface, class... Args> class Callback final : public Interface {
  public:
    Callback(const IID& iid, std::function<HRESULT(Args...)> invoke)
        : iid_(iid), invoke_(std::move(invoke)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == iid_) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

  private:
    ~Callback() = default;
    const IID iid_;
    std::function<HRESULT(Args...)> invoke_;
    std::atomic<ULONG> references_ = 1;
};

// The object with its one reference, for a call that takes its own.
// The arguments are named, never deduced from the function.
template <class Interface, class... Args>
Interface* callback(const IID& iid, std::type_identity_t<std::function<HRESULT(Args...)>> invoke) {
    return new Callback<Interface, Args...>(iid, std::move(invoke));
}

} // namespace tamsel::win32
