#pragma once
// Start-with-Windows where Windows keeps it: the entry under the user's Run key, and its approval
// under Explorer's StartupApproved\Run, which the Windows start-up settings change when the user
// switches the entry off there. Nothing of the program's own records the switch.
#include "lib/shell.h"

#include <string>
#include <string_view>

namespace tamsel {

inline constexpr const char* RUN_KEY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* STARTUP_APPROVED_KEY_PATH =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr const char* START_ENTRY_NAME = "Tamsel Cursors";

// The Run value: the executable quoted, so that a path with spaces stays one argument, and the
// flag that starts the program hidden in the tray.
std::string start_command_line(std::string_view exe_path);

class RegistryStartWithWindows final : public StartWithWindows {
  public:
    explicit RegistryStartWithWindows(std::string exe_path) : exe_path_(std::move(exe_path)) {}

    std::expected<bool, std::string> is_enabled() override;
    std::expected<void, std::string> enable() override;
    std::expected<void, std::string> disable() override;

  private:
    std::string exe_path_;
};

} // namespace tamsel
