// Folder operations on the Linux file system, failing with Windows codes.
#include "lib/os.h"
#include "logic/utf.h"
#include "sim/sim_errors.h"
#include "sim/sim_read_only.h"
#include "sim/sim_state.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace tamsel::os {

namespace {

using sim::Op;
using sim::detail::clear_read_only;
using sim::detail::delete_file;
using sim::detail::errno_failure;
using sim::detail::failure;
using sim::detail::injected_fault;
using sim::detail::linux_path;
using sim::detail::windows_code;

constexpr std::uint32_t error_path_not_found = 3;
constexpr std::uint32_t error_already_exists = 183;
constexpr std::uint32_t error_directory = 267;

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Names from the disk are bytes; the program's text is UTF-8.
std::string as_text(const char* name) {
    return is_valid_utf8(name) ? std::string(name) : utf16_to_utf8(utf8_to_utf16(name));
}

// Everything that can go goes; an entry that cannot does not keep the others: nullopt, or the
// Windows code of the first failure.
std::optional<std::uint32_t> remove_folder_and_contents(const std::string& folder) {
    std::optional<std::uint32_t> first;
    const auto note = [&](std::uint32_t code) { first = first.value_or(code); };
    if (const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
        !dir) {
        note(windows_code(errno, folder));
    } else {
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const auto path = folder + "/" + entry->d_name;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0) {
                note(windows_code(errno, path));
            } else if (S_ISDIR(info.st_mode)) {
                if (const auto code = remove_folder_and_contents(path)) {
                    note(*code);
                }
            } else {
                // A read-only copy, from a pack on a read-only medium, is still ours to remove.
                // A link goes itself; what it points at is not ours.
                clear_read_only(path);
                if (delete_file(path) != 0) {
                    note(windows_code(errno, path));
                }
            }
        }
    }
    if (::rmdir(folder.c_str()) != 0) {
        note(windows_code(errno, folder));
    }
    return first;
}

} // namespace

std::expected<void, std::string> create_folders(const std::string& path) {
    if (const auto code = injected_fault(Op::CreateFolders)) {
        return failure(*code);
    }
    const auto folder = linux_path(path);
    // One component at a time, like CreateDirectoryW: a file in the way of a parent is a missing
    // path, a file in place of the folder itself is "already exists".
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const auto prefix = folder.substr(0, end);
        if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), 0777) != 0) {
            const int error = errno;
            if (error != EEXIST) {
                return errno_failure(error, prefix);
            }
            if (!is_folder(prefix)) {
                return failure(end == std::string::npos ? error_already_exists
                                                        : error_path_not_found);
            }
        }
        if (end == std::string::npos) {
            return {};
        }
    }
}

std::expected<void, std::string> remove_tree(const std::string& path) {
    if (const auto code = injected_fault(Op::RemoveTree)) {
        return failure(*code);
    }
    const auto folder = linux_path(path);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return errno_failure(errno, folder);
    }
    if (!S_ISDIR(info.st_mode)) {
        return failure(error_directory);
    }
    if (const auto code = remove_folder_and_contents(folder)) {
        return failure(*code);
    }
    return {};
}

std::expected<std::vector<std::string>, std::string> list_folder(const std::string& path) {
    if (const auto code = injected_fault(Op::ListFolder)) {
        return failure(*code);
    }
    const auto folder = linux_path(path);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        // Windows searches "{folder}\*", so a missing folder is a missing path.
        return failure(errno == ENOENT ? error_path_not_found : windows_code(errno, folder));
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(as_text(entry->d_name));
        }
    }
    return names;
}

} // namespace tamsel::os
