#pragma once

// The document store's typed value encoding. A document's `fields` map each name to an object
// such as {"stringValue": "..."}; reading never fails: a value of the wrong form reads as the
// caller's default, so a record edited by hand or by an older program still loads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_read.hpp"

namespace brisvane::account {

util::Json text_value(std::string_view text);
util::Json bool_value(bool value);
// Integers travel as decimal text, never as JSON numbers.
util::Json u32_value(std::uint32_t value);
util::Json text_list_value(const std::vector<std::string>& texts);

// `fields` is a document's `fields` object (or anything else, which holds no field).
std::string read_text_field(const util::Json& fields, std::string_view name);
bool read_bool_field(const util::Json& fields, std::string_view name, bool fallback);
// The `integerValue` text as an unsigned 32-bit decimal, one leading "+" allowed; anything else
// (missing, empty, signed "-", other characters, out of range, not a JSON string) reads as 0.
std::uint32_t read_u32_field(const util::Json& fields, std::string_view name);

// The integerValue rule on its own, for a text already taken from a document.
std::uint32_t parse_u32_text(std::string_view text);

}  // namespace brisvane::account
