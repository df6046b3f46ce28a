#include "lib/cursor_registry.h"

#include <gtest/gtest.h>

namespace tamsel {
namespace {

std::optional<RegVal> from_text(std::string_view text) {
    const auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? regval_from_json(*v) : std::nullopt;
}

TEST(RegValJson, WritesTagThenContent) {
    EXPECT_EQ(json::write_compact(regval_to_json(RegVal::dword(4294967295u))),
              R"({"t":"Dword","v":4294967295})");
    EXPECT_EQ(json::write_compact(regval_to_json(RegVal::expand_sz("%SystemRoot%\\a\t\"b\""))),
              R"({"t":"ExpandSz","v":"%SystemRoot%\\a\t\"b\""})");
    EXPECT_EQ(json::write_compact(regval_to_json(RegVal::sz(""))), R"({"t":"Sz","v":""})");
}

TEST(RegValJson, ReadsEveryValidForm) {
    const std::vector<std::pair<const char*, RegVal>> cases = {
        {R"({"t":"Sz","v":"a"})", RegVal::sz("a")},
        {R"({"v":"a","t":"ExpandSz"})", RegVal::expand_sz("a")},
        {R"({"t":"Dword","x":[1,{"y":null}],"v":0})", RegVal::dword(0)},
        {R"({"t":"Dword","v":4294967295})", RegVal::dword(4294967295u)},
        {R"(["Sz","b"])", RegVal::sz("b")},
        {R"(["Dword",32])", RegVal::dword(32)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(from_text(text), expected) << text;
    }
    for (const auto& value : {RegVal::sz("x\ny"), RegVal::expand_sz("%A%"), RegVal::dword(7)}) {
        EXPECT_EQ(regval_from_json(regval_to_json(value)), value);
    }
}

TEST(RegValJson, RefusesEveryInvalidForm) {
    for (const char* text : {
             R"({"v":"a"})",                   // no tag
             R"({"t":"Sz"})",                  // no content
             R"({"t":"Sz","t":"Sz","v":"a"})", // tag twice
             R"({"t":"Sz","v":"a","v":"b"})",  // content twice
             R"({"t":"sz","v":"a"})",          // tags are case-sensitive
             R"({"t":"Binary","v":"a"})",
             R"({"t":1,"v":"a"})",
             R"({"t":"Sz","v":1})",
             R"({"t":"ExpandSz","v":null})",
             R"({"t":"Dword","v":"32"})",
             R"({"t":"Dword","v":-1})",
             R"({"t":"Dword","v":4294967296})",
             R"({"t":"Dword","v":1.0})",
             R"({"t":"Dword","v":1e2})",
             R"(["Sz"])",
             R"(["Sz","a","b"])",
             R"(["Dword",-1])",
             R"("Sz")",
             R"(null)",
         }) {
        EXPECT_EQ(from_text(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace tamsel
