#include "preview/fault_point.h"

namespace tamsel::preview {

void FaultPoint::fail(std::uint32_t code, unsigned skip, bool always) {
    std::lock_guard lock(mutex_);
    code_ = code;
    skip_ = skip;
    always_ = always;
}

void FaultPoint::clear() {
    std::lock_guard lock(mutex_);
    code_.reset();
}

std::optional<std::uint32_t> FaultPoint::due() {
    std::lock_guard lock(mutex_);
    if (!code_)
        return std::nullopt;
    if (skip_ > 0) {
        --skip_;
        return std::nullopt;
    }
    const auto code = code_;
    if (!always_)
        code_.reset();
    return code;
}

} // namespace tamsel::preview
