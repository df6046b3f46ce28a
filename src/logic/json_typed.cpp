#include "logic/json.h"

#include <charconv>

namespace tamsel::json {

namespace {

// What was found, in the words of the "invalid type: ..., expected ..." descriptions.
std::string found(const Value& v) {
    switch (v.kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return v.boolean ? "boolean `true`" : "boolean `false`";
    case Kind::Number:
        return (v.is_integer() ? "integer `" : "floating point `") + v.text + "`";
    case Kind::String:
        return "string " + quote(v.text);
    case Kind::Array:
        return "sequence";
    case Kind::Object:
        return "map";
    }
    return {};
}

std::unexpected<Error> wrong_type(const Value& v, std::string_view expected) {
    return std::unexpected(invalid_type(v, expected));
}

} // namespace

Error invalid_type(const Value& v, std::string_view expected) {
    return {"invalid type: " + found(v) + ", expected " + std::string(expected), v.begin};
}

std::expected<std::string, Error> as_string(const Value& v) {
    if (v.kind != Kind::String) {
        return wrong_type(v, "a string");
    }
    return v.text;
}

std::expected<bool, Error> as_bool(const Value& v) {
    if (v.kind != Kind::Boolean) {
        return wrong_type(v, "a boolean");
    }
    return v.boolean;
}

std::expected<std::uint32_t, Error> as_u32(const Value& v) {
    if (!v.is_integer()) {
        return wrong_type(v, "u32");
    }
    // No sign is taken for an unsigned type, so "-0" is refused with the other negative numbers.
    std::uint32_t n = 0;
    const char* first = v.text.data();
    const char* last = first + v.text.size();
    const auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc{} || end != last) {
        return std::unexpected(Error{"invalid value: " + found(v) + ", expected u32", v.begin});
    }
    return n;
}

} // namespace tamsel::json
