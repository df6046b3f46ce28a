#include "lib/backup.h"

#include "logic/paths.h"
#include "logic/scheme_names.h"
#include "logic/utf.h"

namespace tamsel {

namespace {

std::optional<ValueMap> parse_values(const json::Value& object) {
    if (object.kind != json::Kind::Object) {
        return std::nullopt;
    }
    ValueMap values;
    for (const json::Member& member : object.members) {
        auto value = regval_from_json(member.value);
        if (!value) {
            return std::nullopt;
        }
        values.insert_or_assign(member.key, std::move(*value)); // a later duplicate wins
    }
    return values;
}

// Whether backup.json is there. A file whose attributes cannot be read but whose content can is
// still there: taking it for absent would overwrite the user's saved scheme with a pack's.
bool backup_present(const std::string& path) {
    return os::attributes_readable(path) || os::read_file(path).has_value();
}

} // namespace

std::string backup_path(const std::string& data_folder) {
    return join_path(data_folder, "backup.json");
}

std::string render_backup(const Backup& b) {
    std::vector<json::Member> entries;
    entries.reserve(b.values.size());
    for (const auto& [name, value] : b.values) {
        entries.push_back({name, regval_to_json(value), {}});
    }
    return json::write_pretty(
        json::Value::object({{"values", json::Value::object(std::move(entries)), {}}}));
}

std::optional<Backup> parse_backup(std::string_view text) {
    const auto document = json::parse(text);
    if (!document) {
        return std::nullopt;
    }
    std::optional<ValueMap> values;
    if (document->kind == json::Kind::Array) {
        if (document->items.size() == 1) {
            values = parse_values(document->items.front());
        }
    } else if (document->kind == json::Kind::Object) {
        const auto found = json::members_named(*document, "values");
        if (found.size() == 1) {
            values = parse_values(found.front()->value);
        }
    }
    if (!values) {
        return std::nullopt;
    }
    return Backup{std::move(*values)};
}

std::expected<void, std::string> ensure_backup(const std::string& data_folder) {
    const std::string path = backup_path(data_folder);
    if (backup_present(path)) {
        return {};
    }
    auto values = read_cursor_values(SCHEME_VALUE_NAMES);
    if (!values) {
        return std::unexpected(values.error());
    }
    if (auto created = os::create_folders(data_folder); !created) {
        return created;
    }
    return os::write_file(path, render_backup(Backup{std::move(*values)}));
}

LoadedBackup load_backup(const std::string& data_folder) {
    const auto text = os::read_file(backup_path(data_folder));
    if (!text) {
        if (text.error().absent()) {
            return NoBackup{};
        }
        return UnreadableBackup{text.error().text};
    }
    if (!is_valid_utf8(*text)) {
        return NoBackup{};
    }
    if (auto backup = parse_backup(*text)) {
        return std::move(*backup);
    }
    return DamagedBackup{};
}

} // namespace tamsel
