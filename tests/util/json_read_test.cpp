/*
 * Pins down how JSON text is parsed and how single values are then read from it. Parsing yields
 * nothing for text that is malformed, followed by more content or nested too deeply. The readers
 * take a pointer to a value, and a null pointer reads as missing, so the result of a lookup can go
 * straight into a reader or into another lookup. No reader converts between types.
 */
#include "util/json_read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace brisvane::util {
namespace {

// One JSON text with the answer expected from each of the four readers; an empty optional means
// that the reader must find nothing of its type.
struct ReadCase {
  const char* json;
  std::optional<std::int64_t> as_int;
  std::optional<std::string> as_text;
  std::optional<bool> as_bool;
  bool is_true;
};

TEST(JsonRead, ReadersFollowTheTypeRules) {
  // The integer reader goes by how a number is written: 5.0 and 5e2 are whole in value but are
  // floating-point text, so they read as missing. 9223372036854775808 is one past INT64_MAX and
  // must read as missing too, not wrap round to a negative number.
  const ReadCase cases[] = {
      {"5", 5, std::nullopt, std::nullopt, false},
      {"-3", -3, std::nullopt, std::nullopt, false},
      {"0", 0, std::nullopt, std::nullopt, false},
      {"5.5", std::nullopt, std::nullopt, std::nullopt, false},
      {"5.0", std::nullopt, std::nullopt, std::nullopt, false},
      {"5e2", std::nullopt, std::nullopt, std::nullopt, false},
      {"9223372036854775807", INT64_MAX, std::nullopt, std::nullopt, false},
      {"-9223372036854775808", INT64_MIN, std::nullopt, std::nullopt, false},
      {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt, false},
      {"18446744073709551615", std::nullopt, std::nullopt, std::nullopt, false},
      // Ids above 2^53 must survive exactly, which a double would not.
      {"9007199254740993", 9007199254740993, std::nullopt, std::nullopt, false},
      {"\"5\"", std::nullopt, "5", std::nullopt, false},
      {"\"\"", std::nullopt, "", std::nullopt, false},
      {"\"true\"", std::nullopt, "true", std::nullopt, false},
      {"true", std::nullopt, std::nullopt, true, true},
      {"false", std::nullopt, std::nullopt, false, false},
      {"null", std::nullopt, std::nullopt, std::nullopt, false},
      {"1", 1, std::nullopt, std::nullopt, false},
      {"[1]", std::nullopt, std::nullopt, std::nullopt, false},
      {"{\"a\":1}", std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto value = parse_json(c.json);
    // Stops the test before the dereferences below if the text did not parse.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(read_int(&*value), c.as_int);
    EXPECT_EQ(read_text(&*value), c.as_text);
    EXPECT_EQ(read_bool(&*value), c.as_bool);
    // Unlike read_bool, read_true cannot tell false from missing: false, null, 1 and the string
    // "true" all give false.
    EXPECT_EQ(read_true(&*value), c.is_true);
  }
}

TEST(JsonRead, MissingValuesReadAsMissing) {
  EXPECT_EQ(read_int(nullptr), std::nullopt);
  EXPECT_EQ(read_text(nullptr), std::nullopt);
  EXPECT_EQ(read_bool(nullptr), std::nullopt);
  EXPECT_FALSE(read_true(nullptr));
}

TEST(JsonRead, FieldIsFoundOnlyOnObjects) {
  const Json object = *parse_json(R"({"a": {"b": 7}, "n": null})");
  EXPECT_EQ(int_field(*field(object, "a"), "b"), 7);
  // A lookup accepts the pointer that another lookup returned, so steps can be chained without a
  // check between them; a missing first step passes its null on, as the "missing" case below
  // shows.
  EXPECT_EQ(read_int(field(field(object, "a"), "b")), 7);
  EXPECT_EQ(field(object, "missing"), nullptr);
  EXPECT_EQ(field(field(object, "missing"), "b"), nullptr);
  // A member holding null is present, and reads as missing through every reader.
  ASSERT_NE(field(object, "n"), nullptr);
  EXPECT_EQ(int_field(object, "n"), std::nullopt);

  for (const char* not_object : {R"([{"a": 1}])", "null", R"("a")", "1"}) {
    SCOPED_TRACE(not_object);
    EXPECT_EQ(field(*parse_json(not_object), "a"), nullptr);
    // An array is not searched by index either, so "0" finds nothing in it.
    EXPECT_EQ(field(*parse_json(not_object), "0"), nullptr);
  }
}

TEST(ParseJson, RefusesTextThatIsNotJson) {
  // Besides cut-off text, this covers a second document after a complete one, a trailing comma and
  // single quotes, which a lenient parser might let through.
  for (const char* text : {"", "   ", "{", R"({"a": 1)", R"({"a": )", "[1, 2", "{} {}", "nul",
                           "<html>Not Found</html>", "'a'", R"({"a": 1,})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_json(text), std::nullopt);
  }
  // A raw NUL ends nlohmann's reading early; what follows it must not be ignored.
  for (const std::string_view text :
       {std::string_view("{}\0{", 4), std::string_view("[1]\0", 4), std::string_view("\0", 1)}) {
    EXPECT_EQ(parse_json(text), std::nullopt);
  }
}

TEST(ParseJson, RefusesDeepNestingWithoutCrashing) {
  // A parser that recurses once for each level could run out of stack on these. The second text is
  // balanced, so only its depth can be the reason to refuse it.
  EXPECT_EQ(parse_json(std::string(100000, '[')), std::nullopt);
  EXPECT_EQ(parse_json(std::string(100000, '[') + std::string(100000, ']')), std::nullopt);
  EXPECT_EQ(parse_json(std::string(100000, '{')), std::nullopt);

  // The limit is inclusive: exactly kMaxJsonDepth levels parse and one more is refused.
  std::string at_limit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(parse_json(at_limit).has_value());
  std::string over_limit =
      std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  EXPECT_EQ(parse_json(over_limit), std::nullopt);
}

TEST(ParseJson, BracketsInsideStringsDoNotCountAsNesting) {
  const std::string brackets(10000, '[');
  // The escaped quote after the brackets must not be taken for the end of the string, or the
  // brackets behind it would be counted as structure.
  const auto value = parse_json(R"({"text": ")" + brackets + R"(\"]]]{"})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(text_field(*value, "text"), brackets + "\"]]]{");
}

TEST(ParseJson, KeepsLargeDocuments) {
  std::string big = "[";
  // Each number leaves a comma behind it, so the closing 0 is needed to make the array valid; that
  // gives 200000 + 1 elements.
  for (int i = 0; i < 200000; ++i) big += std::to_string(i) + ",";
  big += "0]";
  const auto value = parse_json(big);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->size(), 200001u);
}

}  // namespace
}  // namespace brisvane::util
