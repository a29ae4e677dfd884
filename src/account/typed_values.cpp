/*
 * Translates between plain values and the document store's typed JSON, in which each value is
 * wrapped in an object whose key names its type. The readers unwrap what the writers build and
 * give a default when the field is missing.
 */
#include "account/typed_values.hpp"

#include <limits>

namespace brisvane::account {

util::Json text_value(std::string_view text) {
  return {{"stringValue", std::string(text)}};
}

util::Json bool_value(bool value) {
  return {{"booleanValue", value}};
}

util::Json u32_value(std::uint32_t value) {
  // Integers travel as decimal text: 42 becomes {"integerValue": "42"}.
  return {{"integerValue", std::to_string(value)}};
}

util::Json text_list_value(const std::vector<std::string>& texts) {
  util::Json values = util::Json::array();
  for (const auto& text : texts) values.push_back(text_value(text));
  return {{"arrayValue", {{"values", std::move(values)}}}};
}

std::string read_text_field(const util::Json& fields, std::string_view name) {
  return util::read_text(util::field(util::field(fields, name), "stringValue")).value_or("");
}

bool read_bool_field(const util::Json& fields, std::string_view name, bool fallback) {
  return util::read_bool(util::field(util::field(fields, name), "booleanValue")).value_or(fallback);
}

std::uint32_t parse_u32_text(std::string_view text) {
  // One plus sign is accepted: "+7" gives 7, while "++7" and "-7" give 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the 64-bit value cannot wrap. "4294967297" gives 0, where a
    // plain cast would give 1.
    if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t read_u32_field(const util::Json& fields, std::string_view name) {
  auto text = util::read_text(util::field(util::field(fields, name), "integerValue"));
  return text ? parse_u32_text(*text) : 0;
}

}  // namespace brisvane::account
