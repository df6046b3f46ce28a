// The start-with-Windows facility on the real registry of the run's Wine prefix, read back with the
// registry API: the Run entry for an executable whose path has spaces and letters beyond ASCII,
// and its approval as the Windows start-up settings keep it.
#include "lib/start_with_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tamsel {
namespace {

const wchar_t* const RUN = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const APPROVED =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t* const ENTRY = L"Tamsel Cursors";

struct Value {
    DWORD type;
    std::vector<BYTE> bytes;
};

std::optional<Value> read(const wchar_t* key) {
    Value value{0, std::vector<BYTE>(1024)};
    DWORD size = static_cast<DWORD>(value.bytes.size());
    if (RegGetValueW(HKEY_CURRENT_USER, key, ENTRY, RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                     value.bytes.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    return value;
}

void write_approval(std::vector<BYTE> bytes) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, APPROVED, ENTRY, REG_BINARY, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

class StartWithWindowsRegistry : public testing::Test {
  protected:
    void SetUp() override { remove_entry(); }
    void TearDown() override { remove_entry(); }
    static void remove_entry() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN, ENTRY);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, APPROVED, ENTRY);
    }
};

TEST_F(StartWithWindowsRegistry, RoundTripsThroughTheRealRegistry) {
    RegistryStartWithWindows facility(
        "C:\\Users\\Zoë Ångström\\Programs\\Tamsel Cursors\\tamsel-cursors.exe");
    ASSERT_EQ(facility.is_enabled(), false);

    ASSERT_TRUE(facility.enable());
    const auto run = read(RUN);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->type, static_cast<DWORD>(REG_SZ));
    const std::wstring command(reinterpret_cast<const wchar_t*>(run->bytes.data()),
                               run->bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(command, std::wstring(L"\"C:\\Users\\Zo\u00EB \u00C5ngstr\u00F6m\\Programs\\Tamsel "
                                    L"Cursors\\tamsel-cursors.exe\" --minimized") +
                           L'\0');
    const auto approval = read(APPROVED);
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(approval->bytes, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(facility.is_enabled(), true);

    // The user switches it off in the Windows start-up settings: off, though the entry is there.
    write_approval({3, 0, 0, 0, 0x10, 0x2E, 0x5B, 0x3C, 0x8D, 0x6F, 0xDB, 0x01});
    EXPECT_EQ(facility.is_enabled(), false);
    EXPECT_TRUE(read(RUN));
    ASSERT_TRUE(facility.enable());
    EXPECT_EQ(facility.is_enabled(), true);

    ASSERT_TRUE(facility.disable());
    EXPECT_FALSE(read(RUN));
    EXPECT_FALSE(read(APPROVED));
    EXPECT_EQ(facility.is_enabled(), false);
    EXPECT_TRUE(facility.disable()) << "nothing left to remove";
}

} // namespace
} // namespace tamsel
