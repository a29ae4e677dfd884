/*
 * Checks base64 in both directions against known pairs, and that decoding is strict about padding
 * and alphabet.
 */
#include "util/base64.hpp"

#include <gtest/gtest.h>

namespace brisvane::util {
namespace {

TEST(Base64, MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"riot:abc-DEF_123", "cmlvdDphYmMtREVGXzEyMw=="},
  };
  for (const auto& [plain, encoded] : cases) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(base64_encode(plain), encoded);
    EXPECT_EQ(base64_decode(encoded), plain);
  }
}

TEST(Base64, UsesTheStandardAlphabetForHighBytes) {
  // FB FF BF splits into the six-bit groups 62, 63, 62, 63, which the standard alphabet writes as
  // + and / where the URL-safe one has - and _.
  EXPECT_EQ(base64_encode("\xFB\xFF\xBF"), "+/+/");
  EXPECT_EQ(base64_decode("+/+/"), "\xFB\xFF\xBF");
  // The explicit length keeps both NUL bytes, which a plain literal would lose.
  EXPECT_EQ(base64_encode(std::string("\0\0", 2)), "AAA=");
}

TEST(Base64, RefusesTextThatIsNotPaddedBase64) {
  // Covers missing or misplaced padding, data after the padding, characters of the URL-safe
  // alphabet, and white space at either end.
  for (const char* text : {"Zg", "Zm9", "Zg=", "Z===", "====", "Zg==Zg==", "Zm9v!A==", "Zm-_",
                           "Zm=v", " Zm9v", "Zm9v\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64_decode(text), std::nullopt);
  }
}

}  // namespace
}  // namespace brisvane::util
