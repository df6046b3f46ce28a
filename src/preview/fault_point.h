#pragma once
// A place in a preview facility that the test control channel can make fail, the way the simulated
// layer lets tests break its calls.
#include <cstdint>
#include <mutex>
#include <optional>

namespace tamsel::preview {

class FaultPoint {
  public:
    // The call after `skip` successful ones fails with `code`: once, or every time with `always`.
    void fail(std::uint32_t code, unsigned skip, bool always);
    void clear();
    // The Windows error code this call fails with, if a fault is due.
    std::optional<std::uint32_t> due();

  private:
    std::mutex mutex_;
    std::optional<std::uint32_t> code_;
    unsigned skip_ = 0;
    bool always_ = false;
};

} // namespace tamsel::preview
