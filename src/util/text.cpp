/*
 * Implements the text helpers on top of ICU, without shared state. trim passes its input through
 * sanitize_utf8 first, so its two scans and the final cut work on well-formed UTF-8, while
 * to_lower leaves the replacing of bad bytes to ICU's own conversion. ICU takes 32-bit lengths
 * here, so an input must stay below 2^31 bytes.
 */
#include "util/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace brisvane::util {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

void append_utf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  // The buffer holds the longest encoding and only valid code points reach here.
  U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(buffer), length, c);
  out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      // U8_NEXT consumes the maximal ill-formed subpart, so each one becomes one U+FFFD.
      append_utf8(out, kReplacement);
    } else {
      out.append(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

std::string to_lower(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // The root locale lowers "I" to "i" even on a system set to Turkish.
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool is_letter_or_digit(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  // The N mask covers decimal digits, letter numbers and other numbers, so "½" counts as well as
  // "7".
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

std::string trim(std::string_view utf8) {
  const std::string text = sanitize_utf8(utf8);
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());

  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(s, next, length, c);
    if (!u_isUWhiteSpace(c)) break;
    begin = next;
  }
  // For text that is all white space begin already equals length, so this scan is skipped and the
  // result is empty.
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(s, begin, previous, c);
    if (!u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace brisvane::util
