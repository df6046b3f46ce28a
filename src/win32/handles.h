#pragma once
// Owners for the kernel handles the OS layer opens.
#include <windows.h>

namespace tamsel::win32 {

template <BOOL(WINAPI* close_handle)(HANDLE)> class Handle {
  public:
    explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Some callers must close before they go on (a file cannot be moved while it is open).
    void close() {
        if (valid()) {
            close_handle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

using FileHandle = Handle<CloseHandle>;
using WaitableHandle = Handle<CloseHandle>; // events and timers
using FindHandle = Handle<FindClose>;

} // namespace tamsel::win32
