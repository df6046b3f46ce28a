// The system DPI, looked up at run time. Wine takes it from the user's LogPixels when a process
// starts, so the check runs in a child process started after the value is set.
#include "lib/os.h"
#include "win32/wide.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace os = tamsel::os;

namespace {

constexpr const wchar_t* desktop_key = L"Control Panel\\Desktop";

void set_log_pixels(std::optional<DWORD> dpi) {
    if (dpi) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, desktop_key, L"LogPixels", REG_DWORD, &*dpi,
                                  sizeof *dpi),
                  ERROR_SUCCESS);
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, desktop_key, L"LogPixels");
    }
}

// Runs one disabled test of this program in a new process; its exit status.
DWORD run_child(const std::wstring& test, const std::wstring& expected_dpi) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests " +
                           L"--gtest_filter=" + test;
    SetEnvironmentVariableW(L"TAMSEL_EXPECTED_DPI", expected_dpi.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        return GetLastError();
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}

} // namespace

TEST(SystemDpi, DISABLED_MatchesTheExpectedValue) {
    wchar_t expected[16] = {};
    ASSERT_NE(GetEnvironmentVariableW(L"TAMSEL_EXPECTED_DPI", expected, 16), 0u);
    EXPECT_EQ(os::system_dpi(), std::stoul(expected));
}

TEST(SystemDpi, FollowsTheUsersSetting) {
    for (const DWORD dpi : {144u, 120u}) {
        SCOPED_TRACE(dpi);
        set_log_pixels(dpi);
        EXPECT_EQ(run_child(L"SystemDpi.DISABLED_MatchesTheExpectedValue", std::to_wstring(dpi)),
                  0u);
    }
    set_log_pixels(std::nullopt);
    EXPECT_EQ(run_child(L"SystemDpi.DISABLED_MatchesTheExpectedValue", L"96"), 0u);
}
