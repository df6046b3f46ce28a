// Whole-file operations on the Linux file system, failing with Windows codes.
#include "lib/os.h"
#include "sim/sim_errors.h"
#include "sim/sim_fd.h"
#include "sim/sim_state.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tamsel::os {

namespace {

using sim::Op;
using sim::detail::errno_failure;
using sim::detail::failure;
using sim::detail::Fd;
using sim::detail::injected_fault;
using sim::detail::linux_path;
using sim::detail::windows_code;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads to the end; errno is set when it returns false.
bool read_all(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// Beside the target, so that the final rename stays within one folder and is atomic.
std::string temporary_name(const std::string& target) {
    static std::atomic<unsigned> counter = 0;
    return target + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

} // namespace

std::expected<std::string, ReadError> read_file(const std::string& path) {
    const auto read_error = [](std::uint32_t code) {
        return std::unexpected(ReadError{code, failure(code).error()});
    };
    if (const auto code = injected_fault(Op::ReadFile)) {
        return read_error(*code);
    }
    const auto file = linux_path(path);
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    if (!fd.valid() || !read_all(fd.get(), bytes)) {
        return read_error(windows_code(errno, file));
    }
    return bytes;
}

std::expected<void, std::string> write_file(const std::string& path, std::string_view bytes) {
    // An injected fault strikes after the temporary file is written, where a full disk or a
    // failed flush would, so that the clean-up path runs too.
    const auto fault = injected_fault(Op::WriteFile);
    const auto target = linux_path(path);
    const auto temporary = temporary_name(target);
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return errno_failure(errno, target);
    }
    const bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close() == 0;
    const int error = errno;
    if (!written || fault || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int rename_error = errno;
        ::unlink(temporary.c_str());
        if (fault) {
            return failure(*fault);
        }
        return errno_failure(written ? rename_error : error, target);
    }
    return {};
}

std::expected<void, std::string> copy_file(const std::string& from, const std::string& to) {
    if (const auto code = injected_fault(Op::CopyFile)) {
        return failure(*code);
    }
    const auto source = linux_path(from);
    const auto target = linux_path(to);
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    if (!in.valid() || !read_all(in.get(), bytes)) {
        return errno_failure(errno, source);
    }
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out.valid() || !write_all(out.get(), bytes) || out.close() != 0) {
        return errno_failure(errno, target);
    }
    return {};
}

std::expected<void, std::string> remove_file(const std::string& path) {
    if (const auto code = injected_fault(Op::RemoveFile)) {
        return failure(*code);
    }
    const auto file = linux_path(path);
    if (::unlink(file.c_str()) != 0) {
        return errno_failure(errno, file);
    }
    return {};
}

bool attributes_readable(const std::string& path) {
    if (injected_fault(Op::Attributes)) {
        return false;
    }
    struct stat info {};
    return ::lstat(linux_path(path).c_str(), &info) == 0;
}

} // namespace tamsel::os
