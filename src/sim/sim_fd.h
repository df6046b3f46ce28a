#pragma once
// A file descriptor that closes itself.
#include <unistd.h>

namespace tamsel::sim::detail {

class Fd {
  public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Closing can report a late write error, so callers that wrote check it.
    int close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

} // namespace tamsel::sim::detail
