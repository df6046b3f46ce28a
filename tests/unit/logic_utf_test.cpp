#include "logic/registry_text.h"
#include "logic/utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tamsel;

namespace {

constexpr std::size_t valid = std::string_view::npos;

TEST(Utf8, FindsTheFirstIllFormedSequence) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", valid},
        {"plain", valid},
        {"é € 😀", valid},
        {"\xED\x9F\xBF", valid},     // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", valid},     // U+E000, just above them
        {"\xF4\x8F\xBF\xBF", valid}, // U+10FFFF, the last code point
        {"\xC0\xAF", 0},             // overlong '/'
        {"\xC1\xBF", 0},             // overlong
        {"\xE0\x80\xAF", 0},         // overlong in three bytes
        {"\xF0\x80\x80\xAF", 0},     // overlong in four bytes
        {"ok\xED\xA0\x80", 2},       // U+D800 encoded in UTF-8
        {"\xED\xBF\xBF", 0},         // U+DFFF encoded in UTF-8
        {"\xF4\x90\x80\x80", 0},     // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"a\x80", 1},  // continuation byte without a lead
        {"ab\xC3", 2}, // truncated at the end
        {"a\xE2\x82", 1},
        {"\xE2\x82"
         "a",
         0}, // truncated before another character
    };
    for (const auto& [bytes, offset] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(first_invalid_utf8(bytes), offset);
        EXPECT_EQ(is_valid_utf8(bytes), offset == valid);
    }
}

TEST(Utf8, ConvertsToUtf16WithOneReplacementPerBrokenPart) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"Arrow é", u"Arrow é"},
        {"😀", u"\xD83D\xDE00"},
        {"a\xE2\x82"
         "b",
         u"a\xFFFD"
         "b"},
        {"\xC0\xAF", u"\xFFFD\xFFFD"},
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"\xF0\x9F\x98", u"\xFFFD"},
    };
    for (const auto& [utf8, utf16] : cases) {
        SCOPED_TRACE(testing::PrintToString(utf8));
        EXPECT_EQ(utf8_to_utf16(utf8), utf16);
    }
}

TEST(Utf16, ConvertsToUtf8WithUnpairedSurrogatesReplaced) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"C:\\Cursors\\é.cur", "C:\\Cursors\\é.cur"},
        {u"\xD83D\xDE00", "😀"},
        {u"a\xD83D", "a\xEF\xBF\xBD"},
        {u"\xDE00"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD😀"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [utf16, utf8] : cases) {
        SCOPED_TRACE(testing::PrintToString(utf8));
        EXPECT_EQ(utf16_to_utf8(utf16), utf8);
    }
}

TEST(Utf8, AppendsReplacementForWhatIsNoScalarValue) {
    std::string out;
    for (const char32_t cp :
         {U'A', U'\x7FF', U'\xFFFF', U'\x10000', char32_t{0xD800}, char32_t{0x110000}}) {
        append_utf8(out, cp);
    }
    EXPECT_EQ(out, "A\xDF\xBF\xEF\xBF\xBF\xF0\x90\x80\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(RegistryText, DecodesUtf16LeDataAsTheRegistryHoldsIt) {
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{}, ""},
        {{0, 0}, ""},
        {{'A', 0}, "A"},                                        // stored without its NUL
        {{'A', 0, 'B'}, "A"},                                   // odd last byte ignored
        {{'A', 0, 0, 0, 0, 0}, "A"},                            // every trailing NUL removed
        {{'A', 0, 0, 0, 'B', 0, 0, 0}, std::string("A\0B", 3)}, // an inner NUL stays
        {{0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}, "é😀"},
        {{0x00, 0xD8, 'A', 0},
         "\xEF\xBF\xBD"
         "A"}, // unpaired surrogate
        {{'%', 0, 'S', 0, 'y', 0, '%', 0, 0, 0}, "%Sy%"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(decode_registry_text(bytes), text);
    }
}

TEST(RegistryText, EncodesUtf16LeWithOneNul) {
    const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
        {"", {0, 0}},
        {"A", {'A', 0, 0, 0}},
        {"é😀", {0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(encode_registry_text(text), bytes);
        EXPECT_EQ(decode_registry_text(bytes), text);
    }
}

} // namespace
