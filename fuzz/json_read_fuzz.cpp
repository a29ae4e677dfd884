// Every answer of the League client and of web services goes through parse_json and the readers.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.hpp"
#include "util/json_read.hpp"

using brisvane::fuzz::require;
using brisvane::util::Json;

namespace {

// Nesting depth without recursion: the reference parse may hold values far deeper than the limit.
int depth_of(const Json& root) {
  // The depth counts containers, so a lone scalar gives 0 and `[[1]]` gives 2: the root is pushed
  // at 0 and raises the count to 1, its inner array to 2, and the number is skipped.
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    // The pair is copied out before the pop, since a reference to back() would dangle after it.
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const Json& child : *value) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

// The readers judged by the value's own text, not by nlohmann's type flags.
void check_readers(const Json& value) {
  const std::string text = value.dump();
  std::int64_t integer = 0;
  // Only a parse that consumes the whole text counts as an integer: 1.0 stops at the point, a
  // string stops at its opening quote, and 9223372036854775808 reports out of range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
  const bool is_int64_text = error == std::errc() && end == text.data() + text.size();

  const auto read = brisvane::util::read_int(&value);
  require(read.has_value() == is_int64_text,
          "read_int takes exactly the integers that fit 64 signed bits");
  require(!read || *read == integer, "read_int gives the written integer");

  const auto text_read = brisvane::util::read_text(&value);
  require(text_read.has_value() == value.is_string(), "read_text takes exactly strings");
  require(!text_read || Json(*text_read).dump() == text, "read_text gives the written string");

  const auto flag = brisvane::util::read_bool(&value);
  require(flag.has_value() == (text == "true" || text == "false"), "read_bool takes true/false");
  require(!flag || *flag == (text == "true"), "read_bool gives the written boolean");
  require(brisvane::util::read_true(&value) == (text == "true"), "read_true only for true");

  // The addresses are compared, so field must return the member itself and not an equal copy. The
  // guard also keeps the const operator[] away from a missing key, which it must not be given.
  require(brisvane::util::field(value, "id") ==
              (value.is_object() && value.contains("id") ? &value["id"] : nullptr),
          "field finds a member of an object and nothing else");
}

// This recurses once per nesting level, so it may run only on a value whose depth has already been
// checked.
void check_tree(const Json& value) {
  check_readers(value);
  if (value.is_structured()) {
    for (const Json& child : value) check_tree(child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = brisvane::util::parse_json(text);
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  const Json reference = Json::parse(text.begin(), text.end(), nullptr, false);
  // nlohmann takes a NUL byte as the end of the text, so a valid value followed by NUL and junk
  // can still give a reference.
  const bool holds_nul = text.find('\0') != std::string_view::npos;
  if (!parsed) {
    require(reference.is_discarded() || holds_nul ||
                depth_of(reference) > brisvane::util::kMaxJsonDepth,
            "parse_json refuses only text that is not JSON or nests too deep");
    return 0;
  }
  require(!holds_nul, "text with a raw NUL is never JSON");
  require(!reference.is_discarded() && *parsed == reference,
          "parse_json reads what nlohmann reads");
  require(depth_of(*parsed) <= brisvane::util::kMaxJsonDepth, "parse_json bounds the depth");
  require(brisvane::util::parse_json(parsed->dump()) == parsed, "a parsed value round-trips");
  check_tree(*parsed);
  return 0;
}
