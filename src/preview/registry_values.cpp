#include "preview/registry_values.h"

#include "logic/registry_text.h"
#include "preview/hex.h"

#include <array>

namespace tamsel::preview {

namespace {

constexpr std::array<std::pair<std::uint32_t, std::string_view>, 4> type_names{{
    {os::reg_sz, "REG_SZ"},
    {os::reg_expand_sz, "REG_EXPAND_SZ"},
    {reg_binary, "REG_BINARY"},
    {os::reg_dword, "REG_DWORD"},
}};

json::Member member(std::string key, json::Value value) {
    return json::Member{std::move(key), std::move(value), {}};
}

json::Value type_json(std::uint32_t type) {
    for (const auto& [number, name] : type_names) {
        if (number == type)
            return json::Value::from_string(std::string(name));
    }
    return json::Value::from_uint(type);
}

std::optional<std::uint32_t> type_from_json(const json::Value& v) {
    if (v.kind == json::Kind::String) {
        for (const auto& [number, name] : type_names) {
            if (name == v.text)
                return number;
        }
        return std::nullopt;
    }
    if (auto number = json::as_u32(v))
        return *number;
    return std::nullopt;
}

// The text a string value holds, when writing that text back gives exactly these bytes.
std::optional<std::string> readable_text(const os::RegistryData& data) {
    if (data.type != os::reg_sz && data.type != os::reg_expand_sz)
        return std::nullopt;
    std::string text = decode_registry_text(data.bytes);
    if (registry_text(data.type, text).bytes != data.bytes)
        return std::nullopt;
    return text;
}

const json::Value* only_member(const json::Value& object, std::string_view key) {
    const auto found = json::members_named(object, key);
    return found.size() == 1 ? &found.front()->value : nullptr;
}

} // namespace

os::RegistryData registry_text(std::uint32_t type, std::string_view utf8) {
    return {type, encode_registry_text(utf8)};
}

os::RegistryData registry_dword(std::uint32_t number) {
    return {os::reg_dword,
            {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

os::RegistryData registry_binary(std::vector<std::uint8_t> bytes) {
    return {reg_binary, std::move(bytes)};
}

json::Value registry_value_json(const os::RegistryData& data) {
    std::vector<json::Member> members{member("type", type_json(data.type))};
    if (auto text = readable_text(data)) {
        members.push_back(member("text", json::Value::from_string(std::move(*text))));
    } else if (data.type == os::reg_dword && data.bytes.size() == 4) {
        const std::uint32_t number = data.bytes[0] | (data.bytes[1] << 8) | (data.bytes[2] << 16) |
                                     (std::uint32_t{data.bytes[3]} << 24);
        members.push_back(member("dword", json::Value::from_uint(number)));
    } else {
        members.push_back(member("hex", json::Value::from_string(to_hex(data.bytes))));
    }
    return json::Value::object(std::move(members));
}

std::optional<os::RegistryData> registry_value_from_json(const json::Value& value) {
    if (value.kind != json::Kind::Object || value.members.size() != 2)
        return std::nullopt;
    const json::Value* type_member = only_member(value, "type");
    const auto type = type_member ? type_from_json(*type_member) : std::nullopt;
    if (!type)
        return std::nullopt;
    if (const json::Value* text = only_member(value, "text")) {
        if (text->kind != json::Kind::String || (*type != os::reg_sz && *type != os::reg_expand_sz))
            return std::nullopt;
        return registry_text(*type, text->text);
    }
    if (const json::Value* dword = only_member(value, "dword")) {
        const auto number = json::as_u32(*dword);
        if (!number || *type != os::reg_dword)
            return std::nullopt;
        return registry_dword(*number);
    }
    if (const json::Value* digits = only_member(value, "hex")) {
        auto bytes = digits->kind == json::Kind::String ? from_hex(digits->text) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        return os::RegistryData{*type, std::move(*bytes)};
    }
    return std::nullopt;
}

json::Value registry_key_json(const std::optional<sim::KeyValues>& key) {
    if (!key)
        return json::Value::null();
    std::vector<json::Member> members;
    for (const auto& [name, data] : *key)
        members.push_back(member(name, registry_value_json(data)));
    return json::Value::object(std::move(members));
}

std::optional<std::optional<sim::KeyValues>> registry_key_from_json(const json::Value& value) {
    if (value.kind == json::Kind::Null)
        return std::optional<sim::KeyValues>();
    if (value.kind != json::Kind::Object)
        return std::nullopt;
    sim::KeyValues values;
    for (const json::Member& m : value.members) {
        auto data = registry_value_from_json(m.value);
        if (!data || !values.emplace(m.key, std::move(*data)).second)
            return std::nullopt;
    }
    return std::optional<sim::KeyValues>(std::move(values));
}

} // namespace tamsel::preview
