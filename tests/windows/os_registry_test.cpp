// The raw calls on HKEY_CURRENT_USER\Control Panel\Cursors in the run's Wine prefix.
#include "lib/os.h"
#include "without_cursor_key.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace os = tamsel::os;
using namespace std::literals;

namespace {

using Bytes = std::vector<std::uint8_t>;
using RegistryKey = WithoutCursorKey;

} // namespace

TEST_F(RegistryKey, MissingKeyCannotBeReadButIsCreatedForWriting) {
    const auto reading = os::open_key_for_reading(os::cursor_key_path);
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.error(), 2u);

    ASSERT_TRUE(os::create_key_for_writing(os::cursor_key_path));
    EXPECT_TRUE(os::open_key_for_reading(os::cursor_key_path));
}

TEST_F(RegistryKey, ValuesComeBackWithTheirTypeAndExactByteCount) {
    struct Case {
        const char* name;
        std::uint32_t type;
        Bytes bytes;
    };
    const Case cases[] = {
        {"Arrow", REG_SZ, utf16_bytes(u"C:\\a.ani\0"sv)},
        {"", REG_SZ, utf16_bytes(u"Midnight\0"sv)},
        {"Odd", REG_SZ, {'A', 0, 'B'}},
        {"Help", REG_EXPAND_SZ, utf16_bytes(u"%SystemRoot%\\cursors\\help.cur\0"sv)},
        {"CursorBaseSize", REG_DWORD, {48, 0, 0, 0}},
        {"Short", REG_DWORD, {1, 2}},
        {"Wide", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Long", REG_SZ, Bytes(5000, 'x')},
    };
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key);
    for (const auto& c : cases) {
        ASSERT_TRUE(os::set_value(*key, c.name, c.type, c.bytes)) << c.name;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = os::query_value(*key, c.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->type, c.type);
        EXPECT_EQ(read->bytes, c.bytes);
    }
}

TEST_F(RegistryKey, AbsentValuesAreCodeTwoForQueryAndDelete) {
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key);
    EXPECT_EQ(os::query_value(*key, "Arrow").error(), 2u);
    EXPECT_EQ(os::delete_value(*key, "Arrow").error(), 2u);

    ASSERT_TRUE(os::set_value(*key, "Arrow", REG_SZ, utf16_bytes(u"x\0"sv)));
    ASSERT_TRUE(os::delete_value(*key, "ARROW"));
    EXPECT_EQ(os::query_value(*key, "Arrow").error(), 2u);
}

TEST_F(RegistryKey, ValueNamesIgnoreLetterCase) {
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key);
    ASSERT_TRUE(os::set_value(*key, "SizeNWSE", REG_SZ, utf16_bytes(u"a\0"sv)));
    ASSERT_TRUE(os::set_value(*key, "sizenwse", REG_SZ, utf16_bytes(u"b\0"sv)));
    const auto read = os::query_value(*key, "SIZENWSE");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, utf16_bytes(u"b\0"sv));
}

TEST_F(RegistryKey, TheHandleIsClosedOnceWhenTheLastOwnerGoes) {
    HKEY raw = nullptr;
    {
        auto opened = os::create_key_for_writing(os::cursor_key_path);
        ASSERT_TRUE(opened);
        const os::RegistryKey moved(std::move(*opened));
        EXPECT_EQ(opened->handle(), nullptr);
        raw = static_cast<HKEY>(moved.handle());
        ASSERT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}
