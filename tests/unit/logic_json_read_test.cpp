#include "logic/json.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using namespace tamsel::json;

namespace {

struct Refused {
    std::string text;
    std::string description;
    std::size_t line;
    std::size_t column;
};

// Positions: the offending character, or where the missing one should be at the end of the text.
const Refused refused[] = {
    {"", "EOF while parsing a value", 1, 1},
    {" \n ", "EOF while parsing a value", 2, 2},
    {"\xEF\xBB\xBF{}", "expected value", 1, 1},
    {"x", "expected value", 1, 1},
    {"True", "expected value", 1, 1},
    {"// note\n{}", "expected value", 1, 1},
    {"{/* note */}", "key must be a string", 1, 2},
    {"\f{}", "expected value", 1, 1},
    {"\xC2\xA0{}", "expected value", 1, 1},
    {"{}\v", "trailing characters", 1, 3},
    {"[1] x", "trailing characters", 1, 5},
    {"{}\n}", "trailing characters", 2, 1},
    {"{} {}", "trailing characters", 1, 4},
    {"{", "EOF while parsing an object", 1, 2},
    {"{\"a\"", "EOF while parsing an object", 1, 5},
    {"{\"a\":", "EOF while parsing an object", 1, 6},
    {"{\"a\":1", "EOF while parsing an object", 1, 7},
    {"{\"a\":1,", "EOF while parsing an object", 1, 8},
    {"[", "EOF while parsing a list", 1, 2},
    {"[1,", "EOF while parsing a list", 1, 4},
    {"[[]", "EOF while parsing a list", 1, 4},
    {"\"abc", "EOF while parsing a string", 1, 5},
    {"\"ab\\", "EOF while parsing a string", 1, 5},
    {"\"\\u12", "EOF while parsing a string", 1, 6},
    {"[1,]", "trailing comma", 1, 4},
    {"[1,\r\n]", "trailing comma", 2, 1},
    {"{\"a\":1 , }", "trailing comma", 1, 10},
    {"[,1]", "expected value", 1, 2},
    {"{\"a\" 1}", "expected `:`", 1, 6},
    {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
    {"[1 2]", "expected `,` or `]`", 1, 4},
    {"[1}", "expected `,` or `]`", 1, 3},
    {"{1:2}", "key must be a string", 1, 2},
    {"{,}", "key must be a string", 1, 2},
    {"{\"a\":1,2:3}", "key must be a string", 1, 8},
    {"[\"\\x\"]", "invalid escape", 1, 4},
    {"\"\\U0041\"", "invalid escape", 1, 3},
    {"\"\\u12G4\"", "invalid escape", 1, 6},
    {"\"\\uD800\"", "invalid unicode code point", 1, 2},
    {"\"\\uDC00\"", "invalid unicode code point", 1, 2},
    {"\"ab\\uD83D\\u0041\"", "invalid unicode code point", 1, 4},
    {"\"\\uD83D\\uD83D\"", "invalid unicode code point", 1, 2},
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
    {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
    {std::string("\"\0\"", 3), "control character (\\u0000-\\u001F) found while parsing a string",
     1, 2},
    {"01", "invalid number", 1, 2},
    {"-01", "invalid number", 1, 3},
    {"-", "EOF while parsing a value", 1, 2},
    {"-a", "invalid number", 1, 2},
    {"+1", "expected value", 1, 1},
    {".5", "expected value", 1, 1},
    {"1.", "EOF while parsing a value", 1, 3},
    {"[1.]", "invalid number", 1, 4},
    {"1.e3", "invalid number", 1, 3},
    {"1e", "EOF while parsing a value", 1, 3},
    {"1e+", "EOF while parsing a value", 1, 4},
    {"[1E+x]", "invalid number", 1, 5},
    {"1x", "trailing characters", 1, 2},
    {"0x10", "trailing characters", 1, 2},
    {"tru", "EOF while parsing a value", 1, 4},
    {"[trve]", "invalid literal", 1, 4},
    {"nul", "EOF while parsing a value", 1, 4},
    {"[nulL]", "invalid literal", 1, 5},
    // Columns count characters: "é" is two bytes and one column.
    {"[\"é\", x]", "expected value", 1, 7},
    {"{\n  \"a\": [\n    1,\n  ]\n}", "trailing comma", 4, 3},
    {"[\"\xFF\"]", "invalid UTF-8", 1, 3},
    {"\"é\xC3\"", "invalid UTF-8", 1, 3},
    {"[\n\"\xC0\xAF\"]", "invalid UTF-8", 2, 2},
    {"\"\xED\xA0\x80\"", "invalid UTF-8", 1, 2},
    {"\"\xF4\x90\x80\x80\"", "invalid UTF-8", 1, 2},
    // A broken sequence is reported even where it follows a syntax error.
    {"x\xFF", "invalid UTF-8", 1, 2},
};

TEST(JsonRead, RefusesEachFaultWithItsDescriptionAndPosition) {
    for (const Refused& r : refused) {
        SCOPED_TRACE(testing::PrintToString(r.text));
        const auto v = parse(r.text);
        ASSERT_FALSE(v.has_value());
        EXPECT_EQ(v.error().description, r.description);
        EXPECT_EQ(v.error().at.line, r.line);
        EXPECT_EQ(v.error().at.column, r.column);
    }
}

TEST(JsonRead, ErrorTextAppendsLineAndColumn) {
    const auto v = parse("{\"scheme\": {},}");
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().text(), "trailing comma at line 1 column 15");
}

// Each accepted text, written back compactly: shows what the reader kept.
const std::pair<std::string, std::string> accepted[] = {
    {" \t\r\n{ \"a\" : [ 1 , true,false ,null ] }\n", "{\"a\":[1,true,false,null]}"},
    {"[]", "[]"},
    {"{}", "{}"},
    {"[[[]],{}]", "[[[]],{}]"},
    {"\"\"", "\"\""},
    // Numbers keep their lexeme, whatever their size or precision.
    {"[0,-0,-0.0,10,1E-7,1e+07,2.50,123456789012345678901234567890]",
     "[0,-0,-0.0,10,1E-7,1e+07,2.50,123456789012345678901234567890]"},
    {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
    {"\"\\u00e9\\u20AC\\ud83d\\ude00\"", "\"é€😀\""},
    {"\"\\u0000\\u001F\"", "\"\\u0000\\u001f\""},
    {"\"é€😀\xF4\x8F\xBF\xBF\"", "\"é€😀\xF4\x8F\xBF\xBF\""},
    {"{\"b\":1,\"a\":2,\"b\":3}", "{\"b\":1,\"a\":2,\"b\":3}"},
};

TEST(JsonRead, AcceptsValidDocumentsAndKeepsWhatWasWritten) {
    for (const auto& [text, compact] : accepted) {
        SCOPED_TRACE(testing::PrintToString(text));
        const auto v = parse(text);
        ASSERT_TRUE(v.has_value()) << v.error().text();
        EXPECT_EQ(write_compact(*v), compact);
    }
}

TEST(JsonRead, KeepsMemberOrderAndDuplicates) {
    const auto v = parse("{\"scheme\": 1, \"name\": \"x\", \"scheme\": 2}");
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->members.size(), 3u);
    EXPECT_EQ(v->members[0].key, "scheme");
    EXPECT_EQ(v->members[1].key, "name");
    const auto named = members_named(*v, "scheme");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->value.text, "1");
    EXPECT_EQ(named[1]->value.text, "2");
    EXPECT_TRUE(members_named(*v, "Scheme").empty());
}

TEST(JsonRead, RecordsWhereEachValueAndKeyLies) {
    const auto v = parse("{\n  \"é\": [10, \"ab\"],\n  \"n\": null}");
    ASSERT_TRUE(v.has_value());
    const auto at = [](const Position& p) { return std::pair{p.line, p.column}; };
    using P = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(at(v->begin), P(1, 1));
    EXPECT_EQ(at(v->end), P(3, 12));
    const Member& list = v->members[0];
    EXPECT_EQ(at(list.key_at), P(2, 3));
    EXPECT_EQ(at(list.value.begin), P(2, 8));
    EXPECT_EQ(at(list.value.end), P(2, 17));
    EXPECT_EQ(at(list.value.items[0].begin), P(2, 9));
    EXPECT_EQ(at(list.value.items[0].end), P(2, 10));
    EXPECT_EQ(at(list.value.items[1].begin), P(2, 13));
    EXPECT_EQ(at(list.value.items[1].end), P(2, 16));
    EXPECT_EQ(at(v->members[1].value.begin), P(3, 8));
    EXPECT_EQ(at(v->members[1].value.end), P(3, 11));
}

TEST(JsonRead, BoundsNestingWithoutExhaustingTheStack) {
    const auto nested = [](std::size_t depth, std::string_view open, std::string_view inner,
                           std::string_view close) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i) {
            s += open;
        }
        s += inner;
        for (std::size_t i = 0; i < depth; ++i) {
            s += close;
        }
        return s;
    };
    EXPECT_TRUE(parse(nested(max_depth, "[", "", "]")).has_value());
    EXPECT_TRUE(parse(nested(max_depth, "{\"a\":", "0", "}")).has_value());
    const Refused too_deep[] = {
        {nested(max_depth + 1, "[", "", "]"), "recursion limit exceeded", 1, max_depth + 1},
        {nested(max_depth + 1, "{\"a\":", "0", "}"), "recursion limit exceeded", 1,
         5 * max_depth + 1},
        {std::string(100000, '['), "recursion limit exceeded", 1, max_depth + 1},
        {nested(50000, "[{\"a\":", "", "}]"), "recursion limit exceeded", 1, 3 * max_depth + 1},
    };
    for (const Refused& r : too_deep) {
        const auto v = parse(r.text);
        ASSERT_FALSE(v.has_value());
        EXPECT_EQ(v.error().description, r.description);
        EXPECT_EQ(v.error().at.column, r.column);
    }
}

// What a typed read gave, as text: the value, or the error's description.
template <class T> std::string outcome(const std::expected<T, Error>& r) {
    if (!r) {
        return r.error().description;
    }
    if constexpr (std::is_same_v<T, bool>) {
        return *r ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return *r;
    } else {
        return std::to_string(*r);
    }
}

struct Typed {
    std::string text;
    std::string (*read)(const Value&);
    std::string expected;
};

std::string u32(const Value& v) {
    return outcome(as_u32(v));
}
std::string str(const Value& v) {
    return outcome(as_string(v));
}
std::string boolean(const Value& v) {
    return outcome(as_bool(v));
}

TEST(JsonTyped, DecodesOrNamesWhatWasFoundAndWhatWasExpected) {
    const Typed cases[] = {
        {"0", u32, "0"},
        {"4294967295", u32, "4294967295"},
        {"4294967296", u32, "invalid value: integer `4294967296`, expected u32"},
        {"123456789012345678901", u32,
         "invalid value: integer `123456789012345678901`, expected u32"},
        {"-1", u32, "invalid value: integer `-1`, expected u32"},
        {"-0", u32, "invalid value: integer `-0`, expected u32"},
        {"32.5", u32, "invalid type: floating point `32.5`, expected u32"},
        {"32.0", u32, "invalid type: floating point `32.0`, expected u32"},
        {"1e3", u32, "invalid type: floating point `1e3`, expected u32"},
        {"\"48\"", u32, "invalid type: string \"48\", expected u32"},
        {"true", u32, "invalid type: boolean `true`, expected u32"},
        {"null", u32, "invalid type: null, expected u32"},
        {"[48]", u32, "invalid type: sequence, expected u32"},
        {"{}", u32, "invalid type: map, expected u32"},
        {"\"a\\\"b\"", str, "a\"b"},
        {"5", str, "invalid type: integer `5`, expected a string"},
        {"\"tab\\there\"", u32, "invalid type: string \"tab\\there\", expected u32"},
        {"false", boolean, "false"},
        {"\"true\"", boolean, "invalid type: string \"true\", expected a boolean"},
        {"0", boolean, "invalid type: integer `0`, expected a boolean"},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = parse(c.text);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(c.read(*v), c.expected);
    }
}

TEST(JsonTyped, ErrorLiesAtTheValuesBegin) {
    const auto v = parse("{\n  \"size\": \"48\"}");
    ASSERT_TRUE(v.has_value());
    const auto n = as_u32(v->members[0].value);
    ASSERT_FALSE(n.has_value());
    EXPECT_EQ(n.error().text(), "invalid type: string \"48\", expected u32 at line 2 column 11");
}

} // namespace
