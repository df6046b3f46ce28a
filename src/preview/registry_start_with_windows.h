#pragma once
// Start-with-Windows kept in the simulated registry where Windows keeps it: the entry under the
// user's Run key and its approval under Explorer's StartupApproved\Run, which the Windows start-up
// settings change when the user switches the entry off.
#include "lib/shell.h"
#include "preview/fault_point.h"

#include <string>
#include <string_view>

namespace tamsel::preview {

inline constexpr const char* run_key_path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* startup_approved_key_path =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr const char* start_entry_name = "Tamsel Cursors";

// The Run value: the executable quoted, so that a path with spaces stays one argument.
std::string start_command_line(std::string_view exe_path);

class RegistryStartWithWindows final : public StartWithWindows {
  public:
    RegistryStartWithWindows(std::string exe_path, FaultPoint& fault)
        : exe_path_(std::move(exe_path)), fault_(fault) {}

    std::expected<bool, std::string> is_enabled() override;
    std::expected<void, std::string> enable() override;
    std::expected<void, std::string> disable() override;

  private:
    std::expected<void, std::string> check_fault();

    std::string exe_path_;
    FaultPoint& fault_;
};

} // namespace tamsel::preview
