#include "logic/json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

using namespace tamsel::json;

namespace {

TEST(JsonWrite, QuoteEscapesOnlyWhatJsonRequires) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\x0b\x1b", "\"\\u000b\\u001b\""},
        {"\x7f /", "\"\x7f /\""},
        {"Zeiger é € 😀", "\"Zeiger é € 😀\""},
        {"C:\\Cursors\\arrow.cur", "\"C:\\\\Cursors\\\\arrow.cur\""},
    };
    for (const auto& [text, quoted] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(quote(text), quoted);
        const auto back = parse(quoted);
        ASSERT_TRUE(back.has_value()) << back.error().text();
        EXPECT_EQ(back->text, text);
    }
    // Broken UTF-8 is repaired, so that what is written always reads back.
    EXPECT_EQ(quote("a\xFF"
                    "b\xED\xA0\x80"),
              "\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(write_compact(Value::object({{"\xC3", Value::null(), {}}})),
              "{\"\xEF\xBF\xBD\":null}");
}

TEST(JsonWrite, PrettyFormIndentsTwoSpacesAndKeepsEmptyContainersInline) {
    Value scheme = Value::object({{"Arrow", Value::from_string("arrow.ani"), {}},
                                  {"Hand", Value::from_string("hand.cur"), {}}});
    Value doc = Value::object({{"pack", Value::null(), {}},
                               {"scheme", scheme, {}},
                               {"empty", Value::object(), {}},
                               {"list",
                                Value::array({Value::from_uint(32), Value::array(),
                                              Value::object({{"", Value::from_bool(false), {}}})}),
                                {}}});
    EXPECT_EQ(write_pretty(doc), "{\n"
                                 "  \"pack\": null,\n"
                                 "  \"scheme\": {\n"
                                 "    \"Arrow\": \"arrow.ani\",\n"
                                 "    \"Hand\": \"hand.cur\"\n"
                                 "  },\n"
                                 "  \"empty\": {},\n"
                                 "  \"list\": [\n"
                                 "    32,\n"
                                 "    [],\n"
                                 "    {\n"
                                 "      \"\": false\n"
                                 "    }\n"
                                 "  ]\n"
                                 "}");
    EXPECT_EQ(write_pretty(Value::object()), "{}");
    EXPECT_EQ(write_pretty(Value::from_uint(18446744073709551615u)), "18446744073709551615");
}

// What a page's JSON.parse reads from the text must be the very double that was written: the
// shortest text that rounds to it, never one that rounds to a neighbour.
TEST(JsonWrite, DoublesAreWrittenShortestAndReadBackExactly) {
    const std::pair<double, std::string> cases[] = {
        {0.0, "0"},
        {100.0, "100"},
        {-1000.0, "-1000"},
        {613.3333333333334, "613.3333333333334"},
        {0.1 + 0.2, "0.30000000000000004"},
        {4294967295.0, "4294967295"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
    };
    for (const auto& [number, text] : cases) {
        SCOPED_TRACE(text);
        const std::string written = write_compact(Value::from_double(number));
        EXPECT_EQ(written, text);
        const auto back = parse(written);
        ASSERT_TRUE(back.has_value()) << back.error().text();
        double read = 1;
        std::from_chars(back->text.data(), back->text.data() + back->text.size(), read);
        EXPECT_EQ(read, number);
    }
    // A value sent again and again takes each new number whole, even a shorter one.
    Value reused = Value::from_string("click");
    for (const auto& [number, text] : cases) {
        reused.set_double(number);
        EXPECT_EQ(write_compact(reused), text);
    }
}

TEST(JsonWrite, BothFormsReadBackToTheSameDocument) {
    const std::string documents[] = {
        "{\"name\":\"Neon \\\"Arcade\\\"\",\"scheme\":{\"Arrow\":\"arrow.ani\",\"Arrow\":\"x\"}}",
        "[1.5e-3,-0,[],{},[[{\"\":null}]],\"\\u0001\\t\\u2028é😀\"]",
        "\"\"",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        const auto v = parse(text);
        ASSERT_TRUE(v.has_value()) << v.error().text();
        const std::string compact = write_compact(*v);
        for (const std::string& written : {compact, write_pretty(*v)}) {
            const auto back = parse(written);
            ASSERT_TRUE(back.has_value()) << back.error().text();
            EXPECT_EQ(write_compact(*back), compact);
        }
    }
}

} // namespace
