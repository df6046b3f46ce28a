#include "preview/secret.h"

#include "preview/hex.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tamsel::preview {

namespace {

// Closes the descriptor on every path out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::expected<std::string, std::string> random_secret() {
    FileDescriptor random{::open("/dev/urandom", O_RDONLY | O_CLOEXEC)};
    if (random.fd < 0)
        return std::unexpected(std::string("cannot open /dev/urandom: ") + std::strerror(errno));
    std::array<std::uint8_t, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(random.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::unexpected(std::string("cannot read /dev/urandom: ") +
                                   (n < 0 ? std::strerror(errno) : "end of file"));
        got += static_cast<std::size_t>(n);
    }
    return to_hex(bytes);
}

} // namespace tamsel::preview
