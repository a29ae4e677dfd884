/*
 * Checks the Unicode text helpers: lower-casing, character classes, trimming, repair of invalid
 * UTF-8 and ASCII-only upper-casing. Most tests walk a table of inputs and expected results. The
 * locale test has one form for Windows and one for ICU, since each platform sets its locale in its
 * own way, but both expect the same results.
 */
#include "util/text.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/locid.h>
#endif

namespace brisvane::util {
namespace {

TEST(ToLower, LowerCasesFullUnicode) {
  const std::pair<const char*, const char*> cases[] = {
      {"Kai'Sa", "kai'sa"},
      {"ÉCLAIR", "éclair"},
      {"Nunu & Willump", "nunu & willump"},
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},  // final sigma takes its final form
      {"İ", "i\u0307"},          // dotted capital I becomes i + combining dot above
      {"", ""},
      {"ab\xFF", "ab\uFFFD"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(to_lower(input), expected);
  }
}

#ifdef _WIN32
TEST(ToLower, IgnoresTheThreadLocale) {
  const LCID saved = GetThreadLocale();
  ASSERT_TRUE(
      SetThreadLocale(MAKELCID(MAKELANGID(LANG_TURKISH, SUBLANG_TURKISH_TURKEY), SORT_DEFAULT)));
  const std::string dotted = to_lower("İ");
  const std::string dotless = to_lower("I");
  // The locale is put back before the results are checked, so the checks and later tests do not
  // run under Turkish rules.
  SetThreadLocale(saved);
  EXPECT_EQ(dotted, "i\u0307");
  EXPECT_EQ(dotless, "i");
}
#else
TEST(ToLower, IgnoresTheDefaultLocale) {
  // The default locale is shared by the whole process, so it is saved here and restored before the
  // results are checked.
  const icu::Locale saved = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  const std::string dotted = to_lower("İ");
  const std::string dotless = to_lower("I");
  icu::Locale::setDefault(saved, status);
  EXPECT_EQ(dotted, "i\u0307");
  EXPECT_EQ(dotless, "i");
}
#endif

TEST(IsLetterOrDigit, ClassifiesUnicodeLettersAndNumbers) {
  // Letters without case count, and so do numbers beyond the decimal digits, such as the Roman
  // numeral and the fraction one half.
  const std::pair<char32_t, bool> cases[] = {
      {U'a', true},  {U'Z', true},       {U'7', true},       {U'É', true},  {U'ß', true},
      {U'漢', true}, {U'ア', true},      {U'한', true},      {U'٣', true},  {U'Ⅻ', true},
      {U'½', true},  {U'\'', false},     {U' ', false},      {U'.', false}, {U'&', false},
      {U'-', false}, {U'\u3000', false}, {U'\u00A0', false}, {U'😀', false},
  };
  for (const auto& [c, expected] : cases) {
    // Traced as a number, because standard streams do not print a char32_t as a character.
    SCOPED_TRACE(static_cast<std::uint32_t>(c));
    EXPECT_EQ(is_letter_or_digit(c), expected);
  }
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  // Only the ends are trimmed; the inner space of "Lee Sin" stays.
  const std::pair<const char*, const char*> cases[] = {
      {"  Ahri  ", "Ahri"},
      {"\t\r\nAhri\n", "Ahri"},
      {"\u3000Ahri\u3000", "Ahri"},
      {"\u00A0Lee Sin\u00A0", "Lee Sin"},
      {"\u2003\u2028x\u0085", "x"},
      {"a b", "a b"},
      {"   ", ""},
      {"", ""},
      {"\u200Bx", "\u200Bx"},  // a zero-width space is not white space
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(trim(input), expected);
  }
}

TEST(SanitizeUtf8, ReplacesInvalidSequences) {
  // Bytes that begin a valid character but are cut short share one replacement, as E6 BC does. A0
  // may not follow ED, so ED A0 80 has no such beginning and gets one replacement for each byte.
  // The literals are split before b because a hex escape takes in every hex digit that follows it.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"é漢😀", "é漢😀"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC3", "\uFFFD"},  // truncated at the end
      {"\xE6\xBC"
       "x",
       "\uFFFD"
       "x"},                                   // truncated three-byte sequence is one replacement
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong form of '/'
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(sanitize_utf8(input), expected);
  }
}

TEST(AsciiUpper, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_upper("euw1"), "EUW1");
  EXPECT_EQ(ascii_upper("na-1_x"), "NA-1_X");
  // Both UTF-8 bytes of é, C3 A9, lie outside a to z and must pass through unchanged.
  EXPECT_EQ(ascii_upper("é"), "é");
  EXPECT_EQ(ascii_upper(""), "");
}

}  // namespace
}  // namespace brisvane::util
