#include "logic/json.h"

#include <array>
#include <charconv>
#include <string>

namespace tamsel::json {

std::string Error::text() const {
    return description + " at line " + std::to_string(at.line) + " column " +
           std::to_string(at.column);
}

Value Value::null() {
    return Value{};
}

Value Value::from_bool(bool b) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}

Value Value::from_uint(std::uint64_t n) {
    Value v;
    v.kind = Kind::Number;
    v.text = std::to_string(n);
    return v;
}

Value Value::from_double(double d) {
    Value v;
    v.set_double(d);
    return v;
}

void Value::set_double(double d) {
    // The shortest round-trip form is at most 24 characters: "-2.2250738585072014e-308".
    std::array<char, 32> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), d);
    kind = Kind::Number;
    text.assign(digits.data(), written.ptr);
}

Value Value::from_string(std::string utf8) {
    Value v;
    v.kind = Kind::String;
    v.text = std::move(utf8);
    return v;
}

Value Value::array() {
    return array({});
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.kind = Kind::Array;
    v.items = std::move(items);
    return v;
}

Value Value::object() {
    return object({});
}

Value Value::object(std::vector<Member> members) {
    Value v;
    v.kind = Kind::Object;
    v.members = std::move(members);
    return v;
}

bool Value::is_integer() const {
    return kind == Kind::Number && text.find_first_of(".eE") == std::string::npos;
}

std::vector<const Member*> members_named(const Value& object, std::string_view key) {
    std::vector<const Member*> found;
    for (const Member& m : object.members) {
        if (m.key == key) {
            found.push_back(&m);
        }
    }
    return found;
}

} // namespace tamsel::json
