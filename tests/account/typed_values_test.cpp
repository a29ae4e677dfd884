/*
 * Pins down how plain values are turned into the document store's typed JSON values and read back.
 * Reading is forgiving: a missing field, a wrong type or malformed text gives a fallback and no
 * error, which for integers is 0, for text is empty and for booleans is the default the caller
 * passes. Writing is strict about form, with integers as decimal text. The last test joins both
 * halves by reading back what was written.
 */
#include "account/typed_values.hpp"

#include <gtest/gtest.h>

namespace brisvane::account {
namespace {

using util::Json;

TEST(TypedValues, IntegerValueReadingRules) {
  struct Case {
    const char* value;  // the typed value as JSON
    std::uint32_t expected;
  };
  // Digits with at most one leading plus are accepted, and leading zeros are harmless: "007" gives
  // 7. The limit is the 32-bit maximum; 4294967296 gives 0 and is not clamped to 4294967295. A
  // JSON number under `integerValue` is refused too, since the stored form is text.
  const Case cases[] = {
      {R"({"integerValue": "7"})", 7},
      {R"({"integerValue": "+7"})", 7},
      {R"({"integerValue": "0"})", 0},
      {R"({"integerValue": "007"})", 7},
      {R"({"integerValue": "4294967295"})", 4294967295u},
      {R"({"integerValue": "4294967296"})", 0},
      {R"({"integerValue": "99999999999999999999999"})", 0},
      {R"({"integerValue": "-1"})", 0},
      {R"({"integerValue": "-0"})", 0},
      {R"({"integerValue": "++7"})", 0},
      {R"({"integerValue": "+"})", 0},
      {R"({"integerValue": ""})", 0},
      {R"({"integerValue": " 7"})", 0},
      {R"({"integerValue": "7a"})", 0},
      {R"({"integerValue": "1e3"})", 0},
      {R"({"integerValue": 7})", 0},
      {R"({"integerValue": null})", 0},
      {R"({"stringValue": "7"})", 0},
      {R"("7")", 0},
  };
  for (const auto& c : cases) {
    const Json fields = {{"n", Json::parse(c.value)}};
    EXPECT_EQ(read_u32_field(fields, "n"), c.expected) << c.value;
  }
  EXPECT_EQ(read_u32_field(Json::object(), "n"), 0u) << "missing field";
}

TEST(TypedValues, TextAndBooleanReadingRules) {
  struct Case {
    const char* value;
    std::string text;
    // The same value is read with both defaults. Where the two columns differ, the value was no
    // usable boolean and the default came through; where they agree, the stored boolean won. The
    // text "true" and the number 1 are not converted.
    bool boolean_with_false_default;
    bool boolean_with_true_default;
  };
  const Case cases[] = {
      {R"({"stringValue": "Ahri"})", "Ahri", false, true},
      {R"({"stringValue": ""})", "", false, true},
      {R"({"stringValue": 5})", "", false, true},
      {R"({"stringValue": "true"})", "true", false, true},
      {R"({"booleanValue": true})", "", true, true},
      {R"({"booleanValue": false})", "", false, false},
      {R"({"booleanValue": "true"})", "", false, true},
      {R"({"booleanValue": 1})", "", false, true},
      {R"({"integerValue": "1"})", "", false, true},
      {R"("Ahri")", "", false, true},
      {R"(null)", "", false, true},
  };
  for (const auto& c : cases) {
    const Json fields = {{"f", Json::parse(c.value)}};
    EXPECT_EQ(read_text_field(fields, "f"), c.text) << c.value;
    EXPECT_EQ(read_bool_field(fields, "f", false), c.boolean_with_false_default) << c.value;
    EXPECT_EQ(read_bool_field(fields, "f", true), c.boolean_with_true_default) << c.value;
  }
  // Not an object of fields at all.
  EXPECT_EQ(read_text_field(Json::array({1}), "f"), "");
  // A null in place of the field object still yields the caller's default.
  EXPECT_TRUE(read_bool_field(Json(), "f", true));
}

TEST(TypedValues, WrittenForms) {
  EXPECT_EQ(text_value("Lux"), Json::parse(R"({"stringValue": "Lux"})"));
  EXPECT_EQ(bool_value(false), Json::parse(R"({"booleanValue": false})"));
  // Integers as decimal text, never JSON numbers; 0 is "0".
  EXPECT_EQ(u32_value(0), Json::parse(R"({"integerValue": "0"})"));
  EXPECT_EQ(u32_value(4294967295u), Json::parse(R"({"integerValue": "4294967295"})"));
  EXPECT_EQ(text_list_value({"a", "b"}),
            Json::parse(R"({"arrayValue": {"values": [{"stringValue": "a"},
                                                     {"stringValue": "b"}]}})"));
  // An empty list keeps its `values` array and does not leave it out.
  EXPECT_EQ(text_list_value({}), Json::parse(R"({"arrayValue": {"values": []}})"));
}

TEST(TypedValues, WrittenIntegersReadBack) {
  // Covers both ends of the range, so the largest value must survive the trip through text.
  for (std::uint32_t n : {0u, 1u, 29u, 4294967295u}) {
    EXPECT_EQ(read_u32_field(Json{{"n", u32_value(n)}}, "n"), n);
  }
}

}  // namespace
}  // namespace brisvane::account
