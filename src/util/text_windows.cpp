// The Unicode rules on Windows, through the system's own case mapping and character types
// (LCMapStringEx with the invariant locale, GetStringTypeW), so no Unicode library ships with
// the program.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "util/text.hpp"
#include "util/utf8.hpp"

namespace brisvane::util {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

const wchar_t* as_wide(const std::u16string& s) {
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

WORD char_type(DWORD kind, char32_t c) {
  std::u16string unit = utf8_to_utf16([&] {
    std::string s;
    append_utf8(s, c);
    return s;
  }());
  WORD types[2] = {0, 0};
  if (!GetStringTypeW(kind, as_wide(unit), static_cast<int>(unit.size()), types)) return 0;
  return types[0];
}

bool is_cased(char16_t c) {
  return (char_type(CT_CTYPE1, c) & (C1_UPPER | C1_LOWER)) != 0;
}

// Letters that case mapping looks through when it decides whether a sigma ends a word.
bool is_case_ignorable(char16_t c) {
  switch (c) {
    case u'\'':
    case u'.':
    case u':':
    case u'^':
    case u'`':
    case 0x00A8:
    case 0x00AD:
    case 0x00B4:
    case 0x00B7:
    case 0x00B8:
    case 0x2019:
      return true;
    default:
      return (char_type(CT_CTYPE3, c) & (C3_NONSPACING | C3_DIACRITIC)) != 0;
  }
}

// Greek capital sigma lowers to the final form when a cased letter comes before it and none
// after it (looking through case-ignorable marks), as full case mapping does.
bool ends_word(const std::u16string& text, std::size_t at) {
  bool before = false;
  for (std::size_t i = at; i-- > 0;) {
    if (is_case_ignorable(text[i])) continue;
    before = is_cased(text[i]);
    break;
  }
  if (!before) return false;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (is_case_ignorable(text[i])) continue;
    return !is_cased(text[i]);
  }
  return true;
}

// The character types know decimal digits only. Other numbers (fractions, superscripts, circled
// digits) decompose into digits under compatibility normalisation: "½" is "1⁄2".
bool is_other_number(char32_t c) {
  std::string utf8;
  append_utf8(utf8, c);
  const std::u16string text = utf8_to_utf16(utf8);
  wchar_t folded[32];
  const int got = NormalizeString(NormalizationKC, as_wide(text), static_cast<int>(text.size()),
                                  folded, static_cast<int>(std::size(folded)));
  if (got <= 0 || std::u16string_view(reinterpret_cast<const char16_t*>(folded),
                                      static_cast<std::size_t>(got)) == text) {
    return false;
  }
  WORD types[32] = {};
  if (!GetStringTypeW(CT_CTYPE1, folded, got, types)) return false;
  return std::any_of(types, types + got, [](WORD t) { return (t & C1_DIGIT) != 0; });
}

}  // namespace

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t start = at;
    if (next_code_point(bytes, at)) {
      out.append(bytes.substr(start, at - start));
    } else {
      append_utf8(out, kReplacement);
    }
  }
  return out;
}

std::string to_lower(std::string_view utf8) {
  const std::u16string text = utf8_to_utf16(utf8);
  if (text.empty()) return {};
  // Simple lower-casing keeps the length in UTF-16 units, so the result lines up with the input.
  std::u16string mapped(text.size(), u'\0');
  const int got =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, as_wide(text),
                    static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(mapped.data()),
                    static_cast<int>(mapped.size()), nullptr, nullptr, 0);
  if (got != static_cast<int>(text.size())) mapped = text;
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0x0130) {
      // The one unconditional mapping longer than its input: dotted capital I keeps its dot.
      out += u"i\u0307";
    } else if (text[i] == 0x03A3) {
      out += ends_word(text, i) ? u'\u03C2' : u'\u03C3';
    } else {
      out += mapped[i];
    }
  }
  return utf16_to_utf8(out);
}

bool is_letter_or_digit(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  const WORD type1 = char_type(CT_CTYPE1, c);
  if ((type1 & (C1_ALPHA | C1_DIGIT)) != 0) return true;
  if ((char_type(CT_CTYPE3, c) & C3_ALPHA) != 0) return true;
  return is_other_number(c);
}

namespace {

// The White_Space property: a fixed list that Unicode has kept unchanged for years.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string trim(std::string_view utf8) {
  const std::string text = sanitize_utf8(utf8);
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t at = 0;
  bool seen = false;
  while (at < text.size()) {
    const std::size_t start = at;
    const char32_t c = next_code_point(text, at).value_or(kReplacement);
    if (is_white_space(c)) continue;
    if (!seen) begin = start;
    seen = true;
    end = at;
  }
  return seen ? text.substr(begin, end - begin) : std::string();
}

}  // namespace brisvane::util
