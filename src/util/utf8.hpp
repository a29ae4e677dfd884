#pragma once

// UTF-8 decoding without any Unicode library, for the code shared by every build.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisvane::util {

// Decodes the code point that starts at `at` and moves `at` past it. An ill-formed sequence
// yields nothing and `at` moves past its maximal ill-formed subpart (the lead byte and the trail
// bytes that were still valid), so each such subpart stands for one replacement character.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& at);

// Appends the UTF-8 form of a valid code point.
void append_utf8(std::string& out, char32_t c);

// UTF-8 <-> UTF-16, for the wide-character interfaces of Windows. Ill-formed input becomes
// U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

}  // namespace brisvane::util
