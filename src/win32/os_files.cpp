// Whole-file operations with the Windows API.
#include "lib/os.h"
#include "win32/failure.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <atomic>
#include <windows.h>

namespace tamsel::os {

namespace {

using win32::failure;
using win32::FileHandle;
using win32::last_failure;
using win32::widen;

// Beside the target, so that the replacing move stays within one folder and is atomic.
std::wstring temporary_name(const std::wstring& target) {
    static std::atomic<unsigned> counter = 0;
    return target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L".tmp";
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

std::expected<std::string, ReadError> read_file(const std::string& path) {
    // GetLastError must be read before any other call can overwrite it.
    const auto read_error = [] {
        const DWORD code = GetLastError();
        return std::unexpected(ReadError{code, failure(code).error()});
    };
    // Sharing delete and write lets a writer replace the file while it is being read.
    const FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return read_error();
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            return read_error();
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, got);
    }
}

std::expected<void, std::string> write_file(const std::string& path, std::string_view bytes) {
    const auto target = widen(path);
    const auto temporary = temporary_name(target);
    FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return last_failure();
    }
    const bool written = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
    DWORD error = written ? ERROR_SUCCESS : GetLastError();
    file.close();
    if (written && !MoveFileExW(temporary.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        DeleteFileW(temporary.c_str());
        return failure(error);
    }
    return {};
}

std::expected<void, std::string> copy_file(const std::string& from, const std::string& to) {
    if (!CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE)) {
        return last_failure();
    }
    return {};
}

std::expected<void, std::string> remove_file(const std::string& path) {
    if (!DeleteFileW(widen(path).c_str())) {
        return last_failure();
    }
    return {};
}

bool attributes_readable(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace tamsel::os
