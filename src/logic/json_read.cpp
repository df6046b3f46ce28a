#include "logic/json.h"
#include "logic/utf.h"

#include <cstdint>
#include <optional>
#include <type_traits>

namespace tamsel::json {

namespace {

using Result = std::expected<Value, Error>;

constexpr std::string_view eof_in_value = "EOF while parsing a value";
constexpr std::string_view eof_in_object = "EOF while parsing an object";
constexpr std::string_view eof_in_list = "EOF while parsing a list";
constexpr std::string_view eof_in_string = "EOF while parsing a string";

// Moves a position past one byte of valid UTF-8: columns count characters, not bytes.
void step(Position& p, std::uint8_t byte) {
    if (byte == '\n') {
        ++p.line;
        p.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
        ++p.column;
    }
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

int hex_digit(int c) {
    if (is_digit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads UTF-8 that has already been checked; tracks line and column (in code points) as it goes,
// so an error anywhere costs nothing extra to locate. At the end of the text an error is placed
// where the missing character would have been.
class Reader {
  public:
    Reader(std::string_view text, Watcher* watcher) : text_(text), watcher_(watcher) {}

    Result document() {
        skip_white_space();
        if (at_end()) {
            return fail(eof_in_value);
        }
        Result v = value(0, eof_in_value);
        if (!v) {
            return v;
        }
        skip_white_space();
        if (!at_end()) {
            return fail("trailing characters");
        }
        return v;
    }

  private:
    std::string_view text_;
    Watcher* watcher_;
    std::size_t offset_ = 0;
    Position pos_;

    // What the watcher makes of a key, a value or a closed container, as an error to return.
    template <class... Args>
    std::optional<std::unexpected<Error>> watch(std::optional<Error> (Watcher::*call)(Args...),
                                                std::type_identity_t<Args>... args) {
        if (!watcher_) {
            return std::nullopt;
        }
        if (auto problem = (watcher_->*call)(args...)) {
            return std::unexpected(std::move(*problem));
        }
        return std::nullopt;
    }

    bool at_end() const { return offset_ >= text_.size(); }
    // -1 at the end, so every comparison with a character simply fails there.
    int peek() const { return at_end() ? -1 : static_cast<std::uint8_t>(text_[offset_]); }

    void advance() { step(pos_, static_cast<std::uint8_t>(text_[offset_++])); }

    void skip_white_space() {
        for (int c = peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = peek()) {
            advance();
        }
    }

    std::unexpected<Error> fail(std::string_view description) const {
        return fail(description, pos_);
    }
    static std::unexpected<Error> fail(std::string_view description, Position at) {
        return std::unexpected(Error{std::string(description), at});
    }

    // `eof` names what was being read when the text ends before a value starts; `holder` is the
    // member whose value it is.
    Result value(std::size_t depth, std::string_view eof, const Member* holder = nullptr) {
        if (peek() == '{') {
            return object(depth + 1, holder);
        }
        if (peek() == '[') {
            return array(depth + 1, holder);
        }
        Result v = scalar(eof);
        if (v) {
            if (auto problem = watch(&Watcher::value, *v, holder, depth)) {
                return *problem;
            }
        }
        return v;
    }

    Result scalar(std::string_view eof) {
        switch (peek()) {
        case -1:
            return fail(eof);
        case '"': {
            Value v;
            v.kind = Kind::String;
            v.begin = pos_;
            auto s = string(&v.end);
            if (!s) {
                return std::unexpected(s.error());
            }
            v.text = std::move(*s);
            return v;
        }
        case 't':
            return literal("true", Value::from_bool(true));
        case 'f':
            return literal("false", Value::from_bool(false));
        case 'n':
            return literal("null", Value::null());
        default:
            if (peek() == '-' || is_digit(peek())) {
                return number();
            }
            return fail("expected value");
        }
    }

    // Ends a value that lies on one line and is all ASCII.
    Value& finish_short(Value& v, std::size_t length) const {
        v.end = {v.begin.line, v.begin.column + length - 1};
        return v;
    }

    Result literal(std::string_view word, Value v) {
        v.begin = pos_;
        for (char expected : word) {
            if (at_end()) {
                return fail(eof_in_value);
            }
            if (peek() != static_cast<std::uint8_t>(expected)) {
                return fail("invalid literal");
            }
            advance();
        }
        return finish_short(v, word.size());
    }

    // RFC 8259 grammar exactly: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    Result number() {
        Value v;
        v.kind = Kind::Number;
        v.begin = pos_;
        const std::size_t start = offset_;
        const auto digits = [&]() -> std::expected<void, Error> {
            if (at_end()) {
                return fail(eof_in_value);
            }
            if (!is_digit(peek())) {
                return fail("invalid number");
            }
            while (is_digit(peek())) {
                advance();
            }
            return {};
        };
        if (peek() == '-') {
            advance();
        }
        if (peek() == '0') {
            advance();
            if (is_digit(peek())) {
                return fail("invalid number");
            }
        } else if (auto d = digits(); !d) {
            return std::unexpected(d.error());
        }
        if (peek() == '.') {
            advance();
            if (auto d = digits(); !d) {
                return std::unexpected(d.error());
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '+' || peek() == '-') {
                advance();
            }
            if (auto d = digits(); !d) {
                return std::unexpected(d.error());
            }
        }
        v.text = std::string(text_.substr(start, offset_ - start));
        return finish_short(v, v.text.size());
    }

    // `closing`, when given, receives the position of the closing quote.
    std::expected<std::string, Error> string(Position* closing = nullptr) {
        advance(); // opening quote
        std::string out;
        while (true) {
            const int c = peek();
            if (c == -1) {
                return fail(eof_in_string);
            }
            if (c == '"') {
                if (closing) {
                    *closing = pos_;
                }
                advance();
                return out;
            }
            if (c < 0x20) {
                return fail("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c == '\\') {
                if (auto e = escape(out); !e) {
                    return std::unexpected(e.error());
                }
                continue;
            }
            out.push_back(static_cast<char>(c));
            advance();
        }
    }

    std::expected<void, Error> escape(std::string& out) {
        const Position backslash = pos_;
        advance();
        const int c = peek();
        if (c == -1) {
            return fail(eof_in_string);
        }
        constexpr std::string_view from = "\"\\/bfnrt";
        constexpr std::string_view to = "\"\\/\b\f\n\r\t";
        if (const auto k = from.find(static_cast<char>(c)); k != std::string_view::npos) {
            out.push_back(to[k]);
            advance();
            return {};
        }
        if (c != 'u') {
            return fail("invalid escape");
        }
        advance();
        auto unit = hex4();
        if (!unit) {
            return std::unexpected(unit.error());
        }
        char32_t cp = *unit;
        // A surrogate stands for a character only as a high-low pair; a lone half is refused
        // rather than silently turned into U+FFFD, so reading never alters text.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("invalid unicode code point", backslash);
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (peek() != '\\' || offset_ + 1 >= text_.size() || text_[offset_ + 1] != 'u') {
                return fail("invalid unicode code point", backslash);
            }
            advance();
            advance();
            auto low = hex4();
            if (!low) {
                return std::unexpected(low.error());
            }
            if (*low < 0xDC00 || *low > 0xDFFF) {
                return fail("invalid unicode code point", backslash);
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
        }
        append_utf8(out, cp);
        return {};
    }

    std::expected<char32_t, Error> hex4() {
        char32_t unit = 0;
        for (int k = 0; k < 4; ++k) {
            if (at_end()) {
                return fail(eof_in_string);
            }
            const int h = hex_digit(peek());
            if (h < 0) {
                return fail("invalid escape");
            }
            unit = unit * 16 + static_cast<char32_t>(h);
            advance();
        }
        return unit;
    }

    std::expected<void, Error> enter(std::size_t depth) const {
        if (depth > max_depth) {
            return fail("recursion limit exceeded");
        }
        return {};
    }

    // Consumes the opening bracket; true when the container is empty (its closing bracket then
    // consumed too).
    bool open_container(Value& v, char close) {
        v.begin = pos_;
        advance();
        skip_white_space();
        if (peek() != close) {
            return false;
        }
        v.end = pos_;
        advance();
        return true;
    }

    // After an item: true at the closing bracket, false after a comma that another item follows.
    std::expected<bool, Error> next_item(Value& v, char close, std::string_view eof,
                                         std::string_view expected) {
        skip_white_space();
        if (peek() == close) {
            v.end = pos_;
            advance();
            return true;
        }
        if (at_end()) {
            return fail(eof);
        }
        if (peek() != ',') {
            return fail(expected);
        }
        advance();
        skip_white_space();
        if (peek() == close) {
            return fail("trailing comma");
        }
        return false;
    }

    // A container that has just opened, for the watcher; true when it was empty and is done.
    std::expected<bool, Error> opened(Value& v, char close, const Member* holder,
                                      std::size_t depth) {
        const bool empty = open_container(v, close);
        if (auto problem = watch(&Watcher::value, v, holder, depth - 1)) {
            return *problem;
        }
        return empty;
    }

    Result closed(Value v, std::size_t depth) {
        if (auto problem = watch(&Watcher::closed, v, depth - 1)) {
            return *problem;
        }
        return v;
    }

    // `depth` counts the containers open with this one, its holder's nesting level plus one.
    Result array(std::size_t depth, const Member* holder) {
        if (auto e = enter(depth); !e) {
            return std::unexpected(e.error());
        }
        Value v = Value::array();
        const auto empty = opened(v, ']', holder, depth);
        if (!empty) {
            return std::unexpected(empty.error());
        }
        if (*empty) {
            return closed(std::move(v), depth);
        }
        while (true) {
            Result item = value(depth, eof_in_list);
            if (!item) {
                return item;
            }
            v.items.push_back(std::move(*item));
            const auto end = next_item(v, ']', eof_in_list, "expected `,` or `]`");
            if (!end) {
                return std::unexpected(end.error());
            }
            if (*end) {
                return closed(std::move(v), depth);
            }
        }
    }

    Result object(std::size_t depth, const Member* holder) {
        if (auto e = enter(depth); !e) {
            return std::unexpected(e.error());
        }
        Value v = Value::object();
        const auto empty = opened(v, '}', holder, depth);
        if (!empty) {
            return std::unexpected(empty.error());
        }
        if (*empty) {
            return closed(std::move(v), depth);
        }
        while (true) {
            if (at_end()) {
                return fail(eof_in_object);
            }
            if (peek() != '"') {
                return fail("key must be a string");
            }
            Member m;
            m.key_at = pos_;
            auto key = string();
            if (!key) {
                return std::unexpected(key.error());
            }
            m.key = std::move(*key);
            if (auto problem = watch(&Watcher::key, m, depth)) {
                return *problem;
            }
            skip_white_space();
            if (at_end()) {
                return fail(eof_in_object);
            }
            if (peek() != ':') {
                return fail("expected `:`");
            }
            advance();
            skip_white_space();
            Result member_value = value(depth, eof_in_object, &m);
            if (!member_value) {
                return member_value;
            }
            m.value = std::move(*member_value);
            v.members.push_back(std::move(m));
            const auto end = next_item(v, '}', eof_in_object, "expected `,` or `}`");
            if (!end) {
                return std::unexpected(end.error());
            }
            if (*end) {
                return closed(std::move(v), depth);
            }
        }
    }
};

// Where a byte offset lies in text known to be valid up to there.
Position position_of(std::string_view text, std::size_t offset) {
    Position p;
    for (const char c : text.substr(0, offset)) {
        step(p, static_cast<std::uint8_t>(c));
    }
    return p;
}

std::expected<Value, Error> read(std::string_view text, Watcher* watcher) {
    // Checked up front so that no part of the reader ever sees a broken sequence, and so that a
    // broken file always gets the same description wherever the bad bytes are.
    if (const std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos) {
        return std::unexpected(Error{"invalid UTF-8", position_of(text, bad)});
    }
    return Reader(text, watcher).document();
}

} // namespace

std::expected<Value, Error> parse(std::string_view text) {
    return read(text, nullptr);
}

std::expected<Value, Error> parse(std::string_view text, Watcher& watcher) {
    return read(text, &watcher);
}

} // namespace tamsel::json
