#include "lib/command_args.h"

namespace tamsel {

template <class T>
std::expected<T, std::string>
CommandArgs::decode(std::string_view name,
                    std::expected<T, json::Error> (*as)(const json::Value&)) const {
    auto refuse = [&](std::string_view description) {
        return std::unexpected("invalid args `" + std::string(name) + "` for command `" +
                               std::string(command_) + "`: " + std::string(description));
    };
    const json::Value* value = nullptr;
    if (args_.kind == json::Kind::Object) {
        // The page's JSON.stringify never repeats a key; should a message do so, the last wins,
        // as it would for a script reading it.
        auto found = json::members_named(args_, name);
        if (!found.empty())
            value = &found.back()->value;
    }
    if (value == nullptr || value->kind == json::Kind::Null)
        return refuse("missing required key " + std::string(name));
    auto decoded = as(*value);
    if (!decoded)
        return refuse(decoded.error().description);
    return std::move(*decoded);
}

std::expected<std::string, std::string> CommandArgs::text(std::string_view name) const {
    return decode<std::string>(name, json::as_string);
}

std::expected<bool, std::string> CommandArgs::boolean(std::string_view name) const {
    return decode<bool>(name, json::as_bool);
}

std::expected<std::uint32_t, std::string> CommandArgs::u32(std::string_view name) const {
    return decode<std::uint32_t>(name, json::as_u32);
}

} // namespace tamsel
