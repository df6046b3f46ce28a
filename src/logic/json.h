#pragma once
// A strict JSON (RFC 8259) reader and writer of our own. The files and messages of the program are
// fixed to the character, including the reader's error descriptions with line and column, so the
// reader keeps what a general-purpose library throws away: member order, duplicate members and
// each number's lexeme.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::json {

// Counted from 1; columns count characters (code points) of the line.
struct Position {
    std::size_t line = 1;
    std::size_t column = 1;
};

struct Error {
    std::string description; // e.g. "trailing comma", "missing field `scheme`"
    Position at;
    // "{description} at line {line} column {column}"
    std::string text() const;
};

enum class Kind { Null, Boolean, Number, String, Array, Object };

struct Member;

struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;            // String: the decoded UTF-8 content; Number: the lexeme as written
    std::vector<Value> items;    // Array
    std::vector<Member> members; // Object: in document order, duplicates kept
    Position begin;              // first character of the value
    Position end;                // last character of the value (the closing bracket of a container)

    static Value null();
    static Value from_bool(bool b);
    static Value from_uint(std::uint64_t n);
    // A finite number, written as the shortest text that reads back as exactly `d`.
    static Value from_double(double d);
    static Value from_string(std::string utf8);
    // Overloads rather than default arguments: a default {} here would need Member complete,
    // which clang insists on.
    static Value array();
    static Value array(std::vector<Value> items);
    static Value object();
    static Value object(std::vector<Member> members);

    bool is_integer() const; // a Number without fraction or exponent
    // Makes this the Number from_double(d) gives, keeping the text's storage: a value sent again
    // and again with new numbers allocates nothing once its text has held the longest one.
    void set_double(double d);
};

struct Member {
    std::string key;
    Value value;
    Position key_at;
};

// Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
inline constexpr std::size_t max_depth = 128;

// The whole text must be one JSON value with only blank, tab, LF and CR around it.
// Invalid UTF-8 and a leading byte-order mark are refused, and so is a \u escape of a surrogate
// that is not part of a high-low pair ("invalid unicode code point"): reading never alters text.
// An error lies at the offending character; when the text ends too early, where the missing
// character would be.
std::expected<Value, Error> parse(std::string_view text);

// A reader of one fixed shape watches the text while it is read, so that the first problem in the
// text is the one reported, whether it is broken syntax, a wrong type or a duplicate member. The
// calls come in document order; an error that one returns ends the reading there. `depth` is the
// nesting level of the value: 0 for the whole document, 1 for the members of a top-level object.
class Watcher {
  public:
    virtual ~Watcher() = default;
    // A member's key, as soon as it is read and before its value.
    virtual std::optional<Error> key(const Member& member, std::size_t depth) = 0;
    // A value: a container as soon as it opens (its kind and begin only), anything else once read
    // whole. `holder` is the member whose value it is; nullptr for array items and the document.
    virtual std::optional<Error> value(const Value& v, const Member* holder, std::size_t depth) = 0;
    // A container once read whole.
    virtual std::optional<Error> closed(const Value& container, std::size_t depth) = 0;
};
std::expected<Value, Error> parse(std::string_view text, Watcher& watcher);

// Typed decoding. The error's position is the value's begin.
std::expected<std::string, Error> as_string(const Value& v);
std::expected<bool, Error> as_bool(const Value& v);
// Accepts integers from 0 to 4294967295 only: negative, fractional, exponent and larger numbers,
// strings and booleans are refused.
std::expected<std::uint32_t, Error> as_u32(const Value& v);
// "invalid type: {what v is}, expected {expected}" at the value's begin, for readers of other
// shapes.
Error invalid_type(const Value& v, std::string_view expected);

// The members of an object that carry this key, in document order (readers decide what a
// duplicate means for them).
std::vector<const Member*> members_named(const Value& object, std::string_view key);

// Writing. Strings escape quote, backslash, \b \t \n \f \r as two characters, other control
// characters as \u00xx with lower-case hex, everything else as plain UTF-8.
std::string quote(std::string_view utf8);
std::string write_compact(const Value& v);
// Two spaces per level, "key": value, empty containers as {} and [], no line break at the end.
std::string write_pretty(const Value& v);

} // namespace tamsel::json
