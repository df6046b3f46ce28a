#include "sim/sim_read_only.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel::sim::detail {

namespace {

int refused() {
    errno = EACCES;
    return -1;
}

// The mode of a read-only file; nullopt for anything else.
std::optional<mode_t> read_only_mode(const std::string& linux_path) {
    struct stat info {};
    if (::lstat(linux_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        !(info.st_mode & S_IWUSR)) {
        return info.st_mode;
    }
    return std::nullopt;
}

} // namespace

bool is_read_only(const std::string& linux_path) {
    return read_only_mode(linux_path).has_value();
}

void clear_read_only(const std::string& linux_path) {
    if (const auto mode = read_only_mode(linux_path)) {
        (void)::chmod(linux_path.c_str(), *mode | S_IWUSR);
    }
}

int open_for_writing(const std::string& linux_path) {
    if (is_read_only(linux_path)) {
        return refused();
    }
    return ::open(linux_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

int move_replacing(const std::string& from, const std::string& to) {
    if (is_read_only(to)) {
        return refused();
    }
    return ::rename(from.c_str(), to.c_str());
}

int delete_file(const std::string& linux_path) {
    if (is_read_only(linux_path)) {
        return refused();
    }
    return ::unlink(linux_path.c_str());
}

} // namespace tamsel::sim::detail
