#pragma once

// The reading rules for JSON that comes from outside (the League client, web services): every
// reader goes through these so that a wrong type or a missing field reads the same everywhere.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace brisvane::util {

using Json = nlohmann::json;
// Keeps members in insertion order, for records whose member order is part of their contract.
using OrderedJson = nlohmann::ordered_json;

// Nesting deeper than this is refused when parsing outside input; real answers nest a few levels.
inline constexpr int kMaxJsonDepth = 128;

// Parses outside input. Absent when the text is not JSON (a raw NUL byte anywhere included) or
// nests deeper than kMaxJsonDepth.
// Never throws.
std::optional<Json> parse_json(std::string_view text);

// The member `key` of `value`; nullptr when `value` is not an object or has no such member.
const Json* field(const Json& value, std::string_view key);
const Json* field(const Json* value, std::string_view key);

// An integer is a JSON number holding an integer that fits signed 64 bits. Numbers written with a
// fraction or exponent (stored as floating point), unsigned values above INT64_MAX and every
// other type read as missing.
std::optional<std::int64_t> read_int(const Json* value);
// Text is only a JSON string.
std::optional<std::string> read_text(const Json* value);
// A boolean is read only from JSON true or false; other types are missing.
std::optional<bool> read_bool(const Json* value);
// True only for JSON true.
bool read_true(const Json* value);

// Shorthands for a member of an object.
inline std::optional<std::int64_t> int_field(const Json& v, std::string_view key) {
  return read_int(field(v, key));
}
inline std::optional<std::string> text_field(const Json& v, std::string_view key) {
  return read_text(field(v, key));
}
inline bool true_field(const Json& v, std::string_view key) {
  return read_true(field(v, key));
}

}  // namespace brisvane::util
