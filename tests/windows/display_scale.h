#pragma once
// Tests of the display's scale: Wine takes the DPI from the user's LogPixels when a process
// starts, so a check at another scale runs in a child process started after the value is set.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>

namespace tamsel::test {

inline constexpr const wchar_t* desktop_key = L"Control Panel\\Desktop";

inline void set_log_pixels(std::optional<DWORD> dpi) {
    if (dpi) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, desktop_key, L"LogPixels", REG_DWORD, &*dpi,
                                  sizeof *dpi),
                  ERROR_SUCCESS);
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, desktop_key, L"LogPixels");
    }
}

// Runs one disabled test of this program in a new process, which finds the DPI it should see in
// expected_dpi(); its exit status.
inline DWORD run_child(const std::wstring& test, const std::wstring& expected_dpi) {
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

inline unsigned long expected_dpi() {
    wchar_t expected[16] = {};
    GetEnvironmentVariableW(L"TAMSEL_EXPECTED_DPI", expected, 16);
    return std::wcstoul(expected, nullptr, 10);
}

} // namespace tamsel::test
