#pragma once
// The program's start-with-Windows facility on the simulated registry, with a fault point in front
// of it for the test control channel.
#include "lib/start_with_windows.h"
#include "preview/fault_point.h"

#include <string>

namespace tamsel::preview {

class PreviewStartWithWindows final : public StartWithWindows {
  public:
    PreviewStartWithWindows(std::string exe_path, FaultPoint& fault)
        : registry_(std::move(exe_path)), fault_(fault) {}

    std::expected<bool, std::string> is_enabled() override;
    std::expected<void, std::string> enable() override;
    std::expected<void, std::string> disable() override;

  private:
    std::expected<void, std::string> check_fault();

    RegistryStartWithWindows registry_;
    FaultPoint& fault_;
};

} // namespace tamsel::preview
