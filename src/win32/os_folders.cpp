// Folder operations with the Windows API.
#include "lib/os.h"
#include "win32/failure.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <windows.h>

namespace tamsel::os {

namespace {

using win32::failure;
using win32::FindHandle;
using win32::widen;

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring without_trailing_separators(std::wstring path) {
    while (path.size() > 1 && is_separator(path.back())) {
        path.pop_back();
    }
    return path;
}

std::wstring child(const std::wstring& folder, const wchar_t* name) {
    return folder.empty() || is_separator(folder.back()) ? folder + name : folder + L'\\' + name;
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ERROR_SUCCESS when the folder exists afterwards. Parents are made only when Windows says they
// are missing, so drive and share prefixes never need to be taken apart.
DWORD create_chain(const std::wstring& folder) {
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
        return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        return is_folder(folder) ? ERROR_SUCCESS : error;
    }
    const auto cut = folder.find_last_of(L"\\/");
    if (error != ERROR_PATH_NOT_FOUND || cut == std::wstring::npos || cut == 0) {
        return error;
    }
    if (const DWORD parent = create_chain(without_trailing_separators(folder.substr(0, cut)));
        parent != ERROR_SUCCESS) {
        // A file where a parent folder should be leaves the path missing.
        return parent == ERROR_ALREADY_EXISTS ? ERROR_PATH_NOT_FOUND : parent;
    }
    if (CreateDirectoryW(folder.c_str(), nullptr) || is_folder(folder)) {
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

DWORD remove_folder_contents(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW(child(folder, L"*").c_str(), &entry));
    if (!find.valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const auto path = child(folder, entry.cFileName);
        const DWORD attributes = entry.dwFileAttributes;
        DWORD error = ERROR_SUCCESS;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = DeleteFileW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
        } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction or linked folder goes itself; what it points at is not ours.
            error = RemoveDirectoryW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
        } else if (error = remove_folder_contents(path); error == ERROR_SUCCESS) {
            error = RemoveDirectoryW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
        }
        if (error != ERROR_SUCCESS) {
            return error;
        }
    } while (FindNextFileW(find.get(), &entry));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

} // namespace

std::expected<void, std::string> create_folders(const std::string& path) {
    if (const DWORD error = create_chain(without_trailing_separators(widen(path)));
        error != ERROR_SUCCESS) {
        return failure(error);
    }
    return {};
}

std::expected<void, std::string> remove_tree(const std::string& path) {
    const auto folder = without_trailing_separators(widen(path));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::last_failure();
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return failure(ERROR_DIRECTORY);
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (const DWORD error = remove_folder_contents(folder); error != ERROR_SUCCESS) {
            return failure(error);
        }
    }
    if (!RemoveDirectoryW(folder.c_str())) {
        return win32::last_failure();
    }
    return {};
}

std::expected<std::vector<std::string>, std::string> list_folder(const std::string& path) {
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW(child(widen(path), L"*").c_str(), &entry));
    std::vector<std::string> names;
    if (!find.valid()) {
        const DWORD error = GetLastError();
        // Only a drive root can be empty of even "." and "..".
        if (error == ERROR_FILE_NOT_FOUND) {
            return names;
        }
        return failure(error);
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(win32::narrow(name));
        }
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

} // namespace tamsel::os
