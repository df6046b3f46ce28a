#pragma once
// Functions that only newer Windows versions export are looked up at run time.
#include <windows.h>

namespace tamsel::win32 {

template <class Function> Function system_function(HMODULE module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    // FARPROC is a generic function pointer: the real signature comes from the caller.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace tamsel::win32
