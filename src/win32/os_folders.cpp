// Folder operations with the Windows API.
#include "lib/os.h"
#include "win32/failure.h"
#include "win32/handles.h"
#include "win32/read_only.h"
#include "win32/wide.h"

#include <windows.h>

namespace tamsel::os {

namespace {

using win32::clear_read_only;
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

// CreateDirectoryW with its error read at once: ERROR_SUCCESS or the code it failed with.
DWORD create_directory(const std::wstring& folder) {
    return CreateDirectoryW(folder.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
}

// ERROR_SUCCESS when the folder exists afterwards. Parents are made only when Windows says they
// are missing, so drive and share prefixes never need to be taken apart. Each code is kept as
// soon as its call returns: is_folder asks Windows again, which overwrites the last error.
DWORD create_chain(const std::wstring& folder) {
    DWORD error = create_directory(folder);
    if (const auto cut = folder.find_last_of(L"\\/");
        error == ERROR_PATH_NOT_FOUND && cut != std::wstring::npos && cut != 0) {
        if (const DWORD parent = create_chain(without_trailing_separators(folder.substr(0, cut)));
            parent != ERROR_SUCCESS) {
            // A file where a parent folder should be leaves the path missing.
            return parent == ERROR_ALREADY_EXISTS ? ERROR_PATH_NOT_FOUND : parent;
        }
        error = create_directory(folder);
    }
    // An existing folder is what was asked for (another process may just have made it); a file
    // in its place is not.
    if (error == ERROR_ALREADY_EXISTS && is_folder(folder)) {
        return ERROR_SUCCESS;
    }
    return error;
}

// Everything that can go goes; an entry that cannot does not keep the others: ERROR_SUCCESS, or
// the code of the first failure.
DWORD remove_folder_and_contents(const std::wstring& folder, DWORD attributes);

DWORD remove_entry(const std::wstring& path, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        clear_read_only(path, attributes);
        return DeleteFileW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A junction or linked folder goes itself; what it points at is not ours.
        return RemoveDirectoryW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
    }
    return remove_folder_and_contents(path, attributes);
}

DWORD remove_folder_and_contents(const std::wstring& folder, DWORD attributes) {
    DWORD first = ERROR_SUCCESS;
    const auto note = [&](DWORD error) {
        if (first == ERROR_SUCCESS) {
            first = error;
        }
    };
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW(child(folder, L"*").c_str(), &entry));
    if (!find.valid()) {
        // Only a drive root can be empty of even "." and "..".
        if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
            note(error);
        }
    } else {
        do {
            const std::wstring_view name = entry.cFileName;
            if (name != L"." && name != L"..") {
                note(remove_entry(child(folder, entry.cFileName), entry.dwFileAttributes));
            }
        } while (FindNextFileW(find.get(), &entry));
        if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) {
            note(error);
        }
    }
    find.close();
    clear_read_only(folder, attributes);
    note(RemoveDirectoryW(folder.c_str()) ? ERROR_SUCCESS : GetLastError());
    return first;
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
    if (const DWORD error = remove_entry(folder, attributes); error != ERROR_SUCCESS) {
        return failure(error);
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
