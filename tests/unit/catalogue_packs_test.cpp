#include "lib/catalogue.h"

#include "scheme_fixture.h"

#include <algorithm>

namespace tamsel {
namespace {

TEST(SchemeFileText, ReadsNameAndScheme) {
    const auto scheme = parse_scheme_file(R"({
        "author": {"nick": ["x"]},
        "scheme": {"Arrow": "a.ani", "Hand": "h.cur", "Arrow": "second.ani", "Extra": "e.cur"},
        "name": "Midnight"
    })");
    ASSERT_TRUE(scheme.has_value()) << scheme.error().text();
    EXPECT_EQ(scheme->name, "Midnight");
    EXPECT_EQ(scheme->scheme, (std::map<std::string, std::string>{
                                  {"Arrow", "second.ani"}, {"Extra", "e.cur"}, {"Hand", "h.cur"}}));
}

TEST(SchemeFileText, ReportsTheFirstProblemWithItsPosition) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"{\"name\": \"x\"}", "missing field `scheme` at line 1 column 13"},
        {"{\n  \"scheme\": {}\n}", "missing field `name` at line 3 column 1"},
        {R"({"name": "x", "scheme": {}, "name": "y"})",
         "duplicate field `name` at line 1 column 29"},
        {R"({"scheme": {}, "name": "x", "scheme": {}})",
         "duplicate field `scheme` at line 1 column 29"},
        {R"({"name": 5, "scheme": {}})",
         "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"({"name": "x", "scheme": []})",
         "invalid type: sequence, expected a map at line 1 column 25"},
        {R"({"name": "x", "scheme": {"Arrow": true}})",
         "invalid type: boolean `true`, expected a string at line 1 column 35"},
        {R"(["name"])", "invalid type: sequence, expected struct SchemeFile at line 1 column 1"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {R"({"name": "x", "scheme": {}} {})", "trailing characters at line 1 column 29"},
        // A wrong type, a duplicate or a missing field comes before a later problem of the text.
        {R"({"name": 1, "scheme": {})",
         "invalid type: integer `1`, expected a string at line 1 column 10"},
        {R"({"name": [1,)", "invalid type: sequence, expected a string at line 1 column 10"},
        {R"({"name": "a", "name": "b"])", "duplicate field `name` at line 1 column 15"},
        {R"({"scheme": {"Arrow": 1, "Hand": })",
         "invalid type: integer `1`, expected a string at line 1 column 22"},
        {"[", "invalid type: sequence, expected struct SchemeFile at line 1 column 1"},
        {R"({"name": "x"} x)", "missing field `scheme` at line 1 column 13"},
        // ... and a problem of the text comes before a later wrong type.
        {R"({"author": [1,,], "name": 5})", "expected value at line 1 column 15"},
        {R"({"name": "x", "scheme": {"Arrow": "a" "Hand": 1}})",
         "expected `,` or `}` at line 1 column 39"},
    };
    for (const auto& [text, detail] : cases) {
        const auto scheme = parse_scheme_file(text);
        ASSERT_FALSE(scheme.has_value()) << text;
        EXPECT_EQ(scheme.error().text(), detail) << text;
    }
}

class CatalogueTest : public test::SchemeTest {};

TEST_F(CatalogueTest, LoadSchemeErrors) {
    make_pack("glow", "Glow", test::full_scheme());
    put_file(pack_folder("no-scheme"), "arrow-32.ani", "x");
    put_scheme_text("not-utf8", "{\"name\": \"\xC3\", \"scheme\": {}}");
    put_scheme_text("no-roles", R"({"name": "x"})");
    struct Case {
        std::string id, error;
    };
    const std::vector<Case> cases = {
        {"Glow", "Unknown pack."},
        {"glow.", "Unknown pack."},
        {"gl ow", "Unknown pack."},
        {"..", "Unknown pack."},
        {"", "Unknown pack."},
        {std::string(41, 'g'), "Unknown pack."},
        {"absent", "Pack absent is missing. Reinstall Tamsel Cursors."},
        {"no-scheme", "Pack no-scheme is missing. Reinstall Tamsel Cursors."},
        {"not-utf8", "Pack not-utf8 is missing. Reinstall Tamsel Cursors."},
        {"no-roles", "Pack no-roles is damaged: missing field `scheme` at line 1 column 13"},
    };
    for (const auto& c : cases) {
        const auto scheme = load_scheme(*state, c.id);
        ASSERT_FALSE(scheme.has_value()) << c.id;
        EXPECT_EQ(scheme.error(), c.error) << c.id;
    }
    const auto glow = load_scheme(*state, "glow");
    ASSERT_TRUE(glow.has_value());
    EXPECT_EQ(glow->scheme.size(), 17u);
}

TEST_F(CatalogueTest, ListsKnownPacksFirstThenTheRestInListingOrder) {
    // Enough unknown packs that the listing order is most unlikely to be their name order too.
    const std::vector<std::string> unknown = {"zeta", "alpha", "kappa", "delta", "omega"};
    for (const char* id : {"midnight", "zeta", "tamsel-glow", "alpha", "kappa", "delta", "omega"}) {
        make_pack(id, std::string("Pack ") + id, {{"Arrow", "a.cur"}});
    }
    make_pack(std::string(41, 'l'), "Too long", {{"Arrow", "a.cur"}});
    make_pack("Midnight2", "Upper case", {{"Arrow", "a.cur"}});
    put_scheme_text("broken", "{");
    put_file(packs_folder, "stray-file", "{}");

    const auto listing = os::list_folder(packs_folder);
    ASSERT_TRUE(listing.has_value());
    std::vector<std::string> others;
    for (const std::string& name : *listing) {
        if (std::ranges::find(unknown, name) != unknown.end()) {
            others.push_back(name);
        }
    }
    std::vector<std::string> expected = {"tamsel-glow", "midnight"};
    expected.insert(expected.end(), others.begin(), others.end());

    const auto packs = list_packs(*state);
    std::vector<std::string> ids;
    for (const PackInfo& p : packs) {
        ids.push_back(p.id);
        EXPECT_EQ(p.name, "Pack " + p.id);
    }
    EXPECT_EQ(ids, expected);
}

TEST_F(CatalogueTest, NoPacksFolderGivesAnEmptyList) {
    EXPECT_TRUE(list_packs(*state).empty());
    EXPECT_EQ(json::write_compact(pack_list_page_form({})), "[]");
}

TEST(PackListPageForm, IdThenName) {
    EXPECT_EQ(json::write_compact(pack_list_page_form({{"midnight", "Mid \"night\""}, {"a", "A"}})),
              R"([{"id":"midnight","name":"Mid \"night\""},{"id":"a","name":"A"}])");
}

} // namespace
} // namespace tamsel
