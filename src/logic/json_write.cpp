#include "logic/json.h"
#include "logic/utf.h"

namespace tamsel::json {

namespace {

constexpr char hex[] = "0123456789abcdef";

void append_quoted(std::string& out, std::string_view utf8) {
    // Text that is not valid UTF-8 is repaired with U+FFFD: a written document must always read
    // back, and the reader refuses broken sequences.
    if (!is_valid_utf8(utf8)) {
        append_quoted(out, utf16_to_utf8(utf8_to_utf16(utf8)));
        return;
    }
    out.push_back('"');
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

void append_scalar(std::string& out, const Value& v) {
    switch (v.kind) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Boolean:
        out += v.boolean ? "true" : "false";
        break;
    case Kind::Number:
        out += v.text;
        break;
    case Kind::String:
        append_quoted(out, v.text);
        break;
    case Kind::Array:
    case Kind::Object:
        break;
    }
}

// indent < 0: the compact form; otherwise the pretty form at that nesting level.
void append_value(std::string& out, const Value& v, int indent) {
    const bool pretty = indent >= 0;
    const auto line_break = [&](int level) {
        if (pretty) {
            out.push_back('\n');
            out.append(static_cast<std::size_t>(level) * 2, ' ');
        }
    };
    const int inner = pretty ? indent + 1 : -1;
    if (v.kind == Kind::Array) {
        out.push_back('[');
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            out += i == 0 ? "" : ",";
            line_break(inner);
            append_value(out, v.items[i], inner);
        }
        if (!v.items.empty()) {
            line_break(indent);
        }
        out.push_back(']');
    } else if (v.kind == Kind::Object) {
        out.push_back('{');
        for (std::size_t i = 0; i < v.members.size(); ++i) {
            out += i == 0 ? "" : ",";
            line_break(inner);
            append_quoted(out, v.members[i].key);
            out += pretty ? ": " : ":";
            append_value(out, v.members[i].value, inner);
        }
        if (!v.members.empty()) {
            line_break(indent);
        }
        out.push_back('}');
    } else {
        append_scalar(out, v);
    }
}

} // namespace

std::string quote(std::string_view utf8) {
    std::string out;
    append_quoted(out, utf8);
    return out;
}

std::string write_compact(const Value& v) {
    std::string out;
    append_value(out, v, -1);
    return out;
}

std::string write_pretty(const Value& v) {
    std::string out;
    append_value(out, v, 0);
    return out;
}

} // namespace tamsel::json
