#pragma once

// Unicode text helpers over UTF-8. Invalid byte sequences are read as U+FFFD.

#include <string>
#include <string_view>

namespace brisvane::util {

// Full Unicode lower-casing (ICU, root locale, so the result never depends on LANG).
std::string to_lower(std::string_view utf8);

// Unicode letters (the Alphabetic property) and numbers (general category N*).
bool is_letter_or_digit(char32_t c);

// Removes leading and trailing Unicode white space (the White_Space property).
std::string trim(std::string_view utf8);

// Decodes UTF-8, replacing invalid sequences with U+FFFD, and re-encodes it: the result is
// always valid UTF-8.
std::string sanitize_utf8(std::string_view bytes);

// ASCII-only upper-casing, for codes such as region names.
inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace brisvane::util
