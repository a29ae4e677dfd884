/*
 * Converts between UTF-8, UTF-16 and single code points with plain bit arithmetic and no shared
 * state. utf8_to_utf16 takes code points from next_code_point and splits those from U+10000 up
 * into surrogate pairs; utf16_to_utf8 joins such pairs and hands each code point to append_utf8.
 * Both substitute U+FFFD for bad input and carry on to the end.
 */
#include "util/utf8.hpp"

#include <cstdint>

namespace brisvane::util {

// The caller must make sure that `at` is below bytes.size(), because the lead byte is read without
// a check.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at++);
  if (lead < 0x80) return lead;
  int trail = 0;
  // These bounds are narrowed for some lead bytes and apply to the first trail byte; later ones
  // take the full 80 to BF range.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < trail; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const std::uint8_t b = byte(at);
    // The offending byte is not consumed: for E2 82 41, `at` stops at 41, which then decodes as
    // "A".
    if (b < low || b > high) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
    ++at;
    low = 0x80;
    high = 0xBF;
  }
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t c = next_code_point(utf8, at).value_or(U'\uFFFD');
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving 0xD83D here and 0xDE00 for the low
      // half.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // an unpaired surrogate
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace brisvane::util
