#include "preview/preview_opener.h"

#include "lib/os_error.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tamsel::preview {

namespace {

// Starts xdg-open without a shell, so the address is one argument whatever it holds, and reaps it
// on the side: the program does not wait for the browser.
std::expected<void, std::string> hand_to_desktop(const std::string& address) {
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (const int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ))
        return std::unexpected(std::string("Could not start xdg-open: ") + std::strerror(error));
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return {};
}

} // namespace

std::expected<void, std::string> PreviewOpener::open(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(address);
    }
    if (const auto code = fault_.due())
        return std::unexpected(os_error_text(*code));
    if (use_desktop_)
        return hand_to_desktop(address);
    return {};
}

std::vector<std::string> PreviewOpener::opened() {
    std::lock_guard lock(mutex_);
    return opened_;
}

} // namespace tamsel::preview
