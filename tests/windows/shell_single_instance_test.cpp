// One instance per session under Wine, with two processes: a later launch hands over to the
// running instance and ends with 0 without a window; the running instance takes only well-formed
// hand-overs and the quit message.
#include "win32/shell/single_instance.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace tamsel::win32 {
namespace {

// The later launch, run in a child process by the test below.
TEST(ShellSingleInstance, DISABLED_LaterLaunch) {
    const InstanceLock lock = InstanceLock::take();
    ASSERT_FALSE(lock.held()) << "the running instance holds the lock";
    ASSERT_TRUE(hand_over_to_running_instance(L"tamsel-cursors.exe --minimized", L"C:\\Users"));
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, L"rid.adozidevurorez.adavava.window", nullptr),
              nullptr);
}

HANDLE start_later_launch() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests "
                           L"--gtest_filter=ShellSingleInstance.DISABLED_LaterLaunch";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child))
        return nullptr;
    CloseHandle(child.hThread);
    return child.hProcess;
}

TEST(ShellSingleInstance, ALaterLaunchHandsOverAndEnds) {
    const InstanceLock lock = InstanceLock::take();
    ASSERT_TRUE(lock.held());
    auto dispatcher = Dispatcher::create();
    ASSERT_TRUE(dispatcher) << dispatcher.error();
    int handed_over = 0;
    (*dispatcher)->set_message_handler([&](UINT message, WPARAM wparam, LPARAM lparam) {
        return instance_message(
            message, wparam, lparam,
            [&] {
                ++handed_over;
                (*dispatcher)->quit(0);
            },
            [] {});
    });
    const HANDLE later = start_later_launch();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ((*dispatcher)->run(), 0);
    EXPECT_EQ(handed_over, 1);
    ASSERT_EQ(WaitForSingleObject(later, 60'000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(later, &status);
    CloseHandle(later);
    EXPECT_EQ(status, 0u);
}

TEST(ShellSingleInstance, OnlyWellFormedHandOversAndTheQuitMessageAreTaken) {
    auto dispatcher = Dispatcher::create();
    ASSERT_TRUE(dispatcher) << dispatcher.error();
    int handed_over = 0, quits = 0;
    (*dispatcher)->set_message_handler([&](UINT message, WPARAM wparam, LPARAM lparam) {
        return instance_message(
            message, wparam, lparam, [&] { ++handed_over; }, [&] { ++quits; });
    });
    const HWND window = (*dispatcher)->message_window();
    const auto copy = [&](ULONG_PTR mark, std::wstring text, DWORD extra_bytes = 0) {
        COPYDATASTRUCT data{mark, static_cast<DWORD>(text.size() * sizeof(wchar_t)) + extra_bytes,
                            text.data()};
        return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    };
    constexpr ULONG_PTR MARK = 0x54414D53;
    using namespace std::string_literals;
    EXPECT_EQ(copy(MARK, L"tamsel-cursors.exe\0C:\\"s), TRUE);
    EXPECT_EQ(handed_over, 1);

    EXPECT_EQ(copy(0x1234, L"tamsel-cursors.exe\0C:\\"s), FALSE) << "another mark";
    EXPECT_EQ(copy(MARK, L"no separator"s), FALSE);
    EXPECT_EQ(copy(MARK, L"a\0b\0c"s), FALSE) << "two separators";
    EXPECT_EQ(copy(MARK, L"tamsel-cursors.exe\0C:\\"s, 1), FALSE) << "half a character";
    COPYDATASTRUCT empty{MARK, 0, nullptr};
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), FALSE);
    EXPECT_EQ(handed_over, 1) << "nothing malformed was taken";

    SendMessageW(window, RegisterWindowMessageW(QUIT_MESSAGE), 0, 0);
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace tamsel::win32
