#include "lib/catalogue.h"

#include "lib/app_state.h"
#include "lib/os.h"
#include "logic/pack_ids.h"
#include "logic/paths.h"
#include "logic/utf.h"

#include <algorithm>

namespace tamsel {

namespace {

json::Error missing_field(std::string_view field, const json::Value& object) {
    return {"missing field `" + std::string(field) + "`", object.end};
}

std::expected<std::map<std::string, std::string>, json::Error> scheme_map(const json::Value& v) {
    if (v.kind != json::Kind::Object) {
        return std::unexpected(json::invalid_type(v, "a map"));
    }
    std::map<std::string, std::string> scheme;
    for (const json::Member& member : v.members) {
        auto file = json::as_string(member.value);
        if (!file) {
            return std::unexpected(file.error());
        }
        scheme.insert_or_assign(member.key, std::move(*file)); // a later duplicate wins
    }
    return scheme;
}

} // namespace

std::expected<SchemeFile, json::Error> parse_scheme_file(std::string_view text) {
    const auto document = json::parse(text);
    if (!document) {
        return std::unexpected(document.error());
    }
    if (document->kind != json::Kind::Object) {
        return std::unexpected(json::invalid_type(*document, "struct SchemeFile"));
    }
    // Members are checked in document order, so the first problem in the text is the one reported.
    std::optional<std::string> name;
    std::optional<std::map<std::string, std::string>> scheme;
    for (const json::Member& member : document->members) {
        if (member.key == "name") {
            if (name) {
                return std::unexpected(json::Error{"duplicate field `name`", member.key_at});
            }
            auto text = json::as_string(member.value);
            if (!text) {
                return std::unexpected(text.error());
            }
            name = std::move(*text);
        } else if (member.key == "scheme") {
            if (scheme) {
                return std::unexpected(json::Error{"duplicate field `scheme`", member.key_at});
            }
            auto map = scheme_map(member.value);
            if (!map) {
                return std::unexpected(map.error());
            }
            scheme = std::move(*map);
        }
    }
    if (!name) {
        return std::unexpected(missing_field("name", *document));
    }
    if (!scheme) {
        return std::unexpected(missing_field("scheme", *document));
    }
    return SchemeFile{std::move(*name), std::move(*scheme)};
}

std::expected<SchemeFile, std::string> load_scheme(const AppState& state, std::string_view id) {
    if (!is_pack_id(id)) {
        return std::unexpected("Unknown pack.");
    }
    const std::string pack(id);
    const auto text = os::read_file(join_path(join_path(state.packs_folder, pack), "scheme.json"));
    if (!text || !is_valid_utf8(*text)) {
        return std::unexpected("Pack " + pack + " is missing. Reinstall Tamsel Cursors.");
    }
    auto scheme = parse_scheme_file(*text);
    if (!scheme) {
        return std::unexpected("Pack " + pack + " is damaged: " + scheme.error().text());
    }
    return std::move(*scheme);
}

std::vector<PackInfo> list_packs(const AppState& state) {
    const auto entries = os::list_folder(state.packs_folder);
    if (!entries) {
        return {};
    }
    std::vector<PackInfo> packs;
    for (const std::string& entry : *entries) {
        if (auto scheme = load_scheme(state, entry)) {
            packs.push_back({entry, std::move(scheme->name)});
        }
    }
    std::ranges::stable_sort(packs, {}, [](const PackInfo& p) { return pack_rank(p.id); });
    return packs;
}

json::Value pack_list_page_form(const std::vector<PackInfo>& packs) {
    std::vector<json::Value> items;
    items.reserve(packs.size());
    for (const PackInfo& p : packs) {
        items.push_back(json::Value::object({{"id", json::Value::from_string(p.id), {}},
                                             {"name", json::Value::from_string(p.name), {}}}));
    }
    return json::Value::array(std::move(items));
}

} // namespace tamsel
