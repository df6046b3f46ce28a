// shell_run <seconds>: the Win32 shell as the program runs it, with a page view that answers for
// WebView2 (which Wine lacks): the start to the tray icon, the processor time over that many
// seconds with both effects off, then the private memory and handle count before and after ten
// thousand page commands and a hundred hide/show cycles of the main window.
#include "lib/app_state.h"
#include "lib/effects_sampler.h"
#include "lib/window_handlers.h"
#include "win32/shell/tray_icon.h"
#include "win32/shell/win32_shell.h"

#include <psapi.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace tamsel;
using Clock = std::chrono::steady_clock;

// Keeps no message: what is measured is the shell's.
class CountingPages final : public win32::PageViews {
  public:
    std::expected<std::unique_ptr<win32::PageView>, std::string>
    create(HWND, std::string_view label, win32::PageMessageReceiver receiver) override {
        if (label == "main")
            send = std::move(receiver);
        return std::make_unique<View>(*this);
    }
    win32::PageMessageReceiver send;
    std::size_t received = 0;

  private:
    class View final : public win32::PageView {
      public:
        explicit View(CountingPages& pages) : pages_(pages) {}
        void post(std::string_view) override { ++pages_.received; }
        void resize(SIZE) override {}
        void focus() override {}

      private:
        CountingPages& pages_;
    };
};

double cpu_seconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

void print_resources(const char* when) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    // Wine reports neither the private bytes nor the handle count; the committed bytes and the
    // working set it takes from the system stand in for the first.
    const auto megabytes = [](SIZE_T bytes) { return static_cast<double>(bytes) / (1 << 20); };
    std::printf("%s: private %.1f MB, committed %.1f MB, working set %.1f MB, %lu handles "
                "(0: not reported)\n",
                when, megabytes(memory.PrivateUsage), megabytes(memory.PagefileUsage),
                megabytes(memory.WorkingSetSize), handles);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const auto started = Clock::now();
    CountingPages pages;
    auto made = win32::Win32Shell::create(pages, "C:\\tamsel-cursors.exe");
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        return 1;
    }
    win32::Win32Shell& shell = **made;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    shell.state =
        std::make_shared<AppState>(std::string(temp) + "tamsel-shell-bench",
                                   std::string(temp) + "tamsel-shell-bench-packs", Settings{});
    if (!shell.create_overlay())
        return 1;
    std::jthread sampler = start_effects_sampler(shell, shell.state);
    auto tray = win32::TrayIcon::create(shell);
    if (!tray) {
        std::fprintf(stderr, "%s\n", tray.error().c_str());
        return 1;
    }
    std::printf("start to the tray icon: %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());

    // The loop waits with both effects off; a timer of its own ends the wait.
    const double idle_from = cpu_seconds();
    SetTimer(nullptr, 0, static_cast<UINT>(seconds * 1000), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER)
        DispatchMessageW(&message);
    const double idle = cpu_seconds() - idle_from;
    std::printf("effects off: %.3f s of processor time in %.0f s, %.4f %% of one core (target: at "
                "most 0.05 %%)\n",
                idle, seconds, 100 * idle / seconds);

    print_resources("before ten thousand commands");
    for (int i = 0; i < 10'000; ++i)
        pages.send(R"({"kind":"invoke","id":)" + std::to_string(i + 1) +
                   R"(,"cmd":"get_settings","args":{}})");
    Window* main = shell.window("main");
    for (int i = 0; i < 100; ++i) {
        show_main_window(shell);
        (void)main->hide();
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    print_resources("after them and a hundred hide/show cycles");
    std::printf("answers received: %zu\n", pages.received);
    return 0;
}
