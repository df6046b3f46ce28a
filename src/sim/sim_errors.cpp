#include "sim/sim_errors.h"

#include "lib/os.h"
#include "logic/error_text.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace tamsel::sim::detail {

namespace {

bool folder_exists(const std::string& linux_path) {
    const auto slash = linux_path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : linux_path.substr(0, slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::uint32_t windows_code(int error, const std::string& linux_path) {
    switch (error) {
    case ENOENT:
        return folder_exists(linux_path) ? 2 : 3;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EMFILE:
    case ENFILE:
        return 4;
    case EXDEV:
        return 17;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: // a lock that another writer holds
        return 32;
    case EINVAL:
        return 87;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case ENOTEMPTY:
        return 145;
    case EEXIST:
        return 183;
    case ENAMETOOLONG:
        return 206;
    case ELOOP:
        return 1921;
    default:
        return 1117; // an I/O device error: what Windows says when nothing closer fits
    }
}

std::unexpected<std::string> failure(std::uint32_t code) {
    return std::unexpected(os_error_text(os::system_message(code), code));
}

std::unexpected<std::string> errno_failure(int error, const std::string& linux_path) {
    return failure(windows_code(error, linux_path));
}

std::string linux_path(const std::string& windows_path) {
    std::string path = windows_path;
    std::ranges::replace(path, '\\', '/');
    return path;
}

} // namespace tamsel::sim::detail
