#pragma once
// Windows will not open a read-only file for writing, replace it or delete it, even for an
// administrator. The program clears the attribute on its own files before it does any of these:
// copies made by an older version kept it from pack files on a read-only medium. A failure to
// clear it shows in the call that follows.
#include <string>
#include <windows.h>

namespace tamsel::win32 {

// With the attributes already known (from a folder listing).
inline void clear_read_only(const std::wstring& path, DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
}

inline void clear_read_only(const std::wstring& path) {
    clear_read_only(path, GetFileAttributesW(path.c_str()));
}

} // namespace tamsel::win32
