#include "lcu/dodge_penalty.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "util/text.hpp"

namespace brisvane::lcu {

using util::Json;

namespace {

constexpr std::array<std::string_view, 10> kPenaltyKeywords{
    "penalty", "restriction", "restricted", "lockout",      "lock out",
    "dodge",   "abandon",     "declined",   "low priority", "queue access"};

constexpr std::array<const char*, 8> kTimeKeys{
    "penaltyTimeRemaining", "penaltyTimeRemainingSeconds", "remainingTime", "remainingTimeSeconds",
    "timeRemaining",        "timeRemainingSeconds",        "timer",         "duration"};

constexpr std::array<const char*, 3> kTotalKeys{"penaltyTime", "totalTime", "duration"};
constexpr std::array<const char*, 4> kReasonKeys{"message", "errorType", "reason", "title"};

// A day in seconds: anything longer is read as milliseconds, since no queue penalty lasts a day.
constexpr std::uint64_t kMillisecondThreshold = 86401;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Digits only, with an optional leading "+"; absent when empty or too large.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> times_sixty(std::uint64_t value) {
  if (value > std::numeric_limits<std::uint64_t>::max() / 60) return std::nullopt;
  return value * 60;
}

// "4:30" inside a word such as "(4:30)." gives 270.
std::optional<std::uint64_t> clock_seconds(std::string_view word) {
  const auto is_clock_char = [](char c) { return (c >= '0' && c <= '9') || c == ':'; };
  const auto first = std::find_if(word.begin(), word.end(), is_clock_char);
  if (first == word.end()) return std::nullopt;
  const auto last = std::find_if(word.rbegin(), word.rend(), is_clock_char).base();
  const std::string_view stretch(&*first, static_cast<std::size_t>(last - first));
  const auto colon = stretch.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto minutes = parse_decimal(stretch.substr(0, colon));
  const auto seconds = parse_decimal(stretch.substr(colon + 1));
  if (!minutes || !seconds || *seconds >= 60) return std::nullopt;
  const auto minute_seconds = times_sixty(*minutes);
  if (!minute_seconds || *minute_seconds > std::numeric_limits<std::uint64_t>::max() - *seconds) {
    return std::nullopt;
  }
  return *minute_seconds + *seconds;
}

// Decodes one code point of valid-or-not UTF-8 at `i`, advancing it; bad bytes read as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

// "5m" inside a word such as "(5m)," gives 300.
std::optional<std::uint64_t> minute_seconds(std::string_view word) {
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t start = i;
    if (util::is_letter_or_digit(next_code_point(word, i))) {
      if (begin == std::string_view::npos) begin = start;
      end = i;
    }
  }
  if (begin == std::string_view::npos) return std::nullopt;
  const std::string_view stretch = word.substr(begin, end - begin);
  if (stretch.size() < 2 || stretch.back() != 'm') return std::nullopt;
  const auto minutes = parse_decimal(stretch.substr(0, stretch.size() - 1));
  if (!minutes) return std::nullopt;
  return times_sixty(*minutes);
}

void walk_text(const std::string& text, bool in_context, PenaltyAccumulator& accumulator) {
  if (!in_context && !is_penalty_text(text)) return;
  const std::uint64_t value = text_seconds(text);
  if (value > accumulator.best) {
    accumulator.best = value;
    accumulator.total = value;
    accumulator.reason = text;
  }
}

void walk_value(const Json& value, std::string_view key, bool in_context,
                PenaltyAccumulator& accumulator);

// A value that says there is nothing, such as the ready check's "dodgeWarning": "None".
bool says_nothing(const std::string& value) {
  const std::string text = util::to_lower(util::trim(value));
  return text.empty() || text == "none";
}

// The ready check, inside the search or on its own: its `timer` counts the seconds since it
// began, which is never a penalty, whatever its other fields say.
bool is_ready_check(std::string_view key, const Json& object) {
  return key == "readyCheck" || util::field(object, "playerResponse") != nullptr ||
         util::field(object, "declinerIds") != nullptr;
}

void walk_object(const Json& object, std::string_view key_above, bool in_context,
                 PenaltyAccumulator& accumulator) {
  if (!in_context) {
    std::string fields;
    for (const auto& [key, value] : object.items()) {
      if (!value.is_string() || says_nothing(value.get<std::string>())) continue;
      if (!fields.empty()) fields += ' ';
      fields += key + " " + value.get<std::string>();
    }
    in_context = is_penalty_text(fields);
  }

  const bool ready_check = is_ready_check(key_above, object);
  std::optional<std::uint64_t> candidate;
  for (const char* key : kTimeKeys) {
    if (ready_check && std::string_view(key) == "timer") continue;
    if (const Json* time = util::field(object, key)) {
      candidate = std::max(candidate.value_or(0), normalise_seconds(time));
    }
  }
  if (in_context && candidate && *candidate > accumulator.best) {
    accumulator.best = *candidate;
    std::uint64_t total = *candidate;
    for (const char* key : kTotalKeys) {
      total = std::max(total, normalise_seconds(util::field(object, key)));
    }
    accumulator.total = total;
    accumulator.reason = kDefaultPenaltyReason;
    for (const char* key : kReasonKeys) {
      if (auto text = util::text_field(object, key)) {
        accumulator.reason = std::move(*text);
        break;
      }
    }
  }

  for (const auto& [key, value] : object.items()) walk_value(value, key, in_context, accumulator);
}

void walk_value(const Json& value, std::string_view key, bool in_context,
                PenaltyAccumulator& accumulator) {
  if (value.is_array()) {
    for (const Json& element : value) walk_value(element, key, in_context, accumulator);
  } else if (value.is_object()) {
    walk_object(value, key, in_context, accumulator);
  } else if (value.is_string()) {
    walk_text(value.get<std::string>(), in_context, accumulator);
  }
}

}  // namespace

bool is_penalty_text(std::string_view text) {
  const std::string lower = util::to_lower(text);
  return std::any_of(kPenaltyKeywords.begin(), kPenaltyKeywords.end(),
                     [&](std::string_view k) { return lower.find(k) != std::string::npos; });
}

std::uint64_t normalise_seconds(const Json* value) {
  if (value == nullptr || !value->is_number()) return 0;
  std::uint64_t seconds = 0;
  if (const auto integer = util::read_int(value)) {
    if (*integer <= 0) return 0;
    seconds = static_cast<std::uint64_t>(*integer);
  } else if (value->is_number_float()) {
    const double number = value->get<double>();
    // Out of the unsigned range counts as missing, like any number of the wrong kind.
    if (!(number > 0) || number >= 18446744073709551616.0) return 0;
    seconds = static_cast<std::uint64_t>(std::ceil(number));
  } else {
    return 0;
  }
  return seconds >= kMillisecondThreshold ? seconds / 1000 : seconds;
}

std::uint64_t text_seconds(std::string_view text) {
  const std::string lower = util::to_lower(text);
  const auto words = split_words(lower);
  for (const auto word : words) {
    if (const auto seconds = clock_seconds(word)) return *seconds;
  }
  for (const auto word : words) {
    if (const auto seconds = minute_seconds(word)) return *seconds;
  }
  return 0;
}

void walk_penalty(const Json& value, bool in_context, PenaltyAccumulator& accumulator) {
  walk_value(value, {}, in_context, accumulator);
}

OrderedJson penalty_answer(const PenaltyAccumulator& accumulator) {
  OrderedJson answer;
  answer["active"] = accumulator.best > 0;
  answer["connected"] = true;
  answer["seconds"] = accumulator.best;
  answer["totalSeconds"] = std::max(accumulator.total, accumulator.best);
  answer["reason"] =
      accumulator.reason.empty() ? std::string(kDefaultPenaltyReason) : accumulator.reason;
  return answer;
}

util::Result<OrderedJson, std::string> get_dodge_penalty(const LcuConnector& connector) {
  OrderedJson not_connected;
  not_connected["active"] = false;
  not_connected["connected"] = false;
  const auto credentials = connector.discover();
  if (!credentials) return not_connected;
  auto client = connector.connect(*credentials);
  if (!client) return not_connected;

  PenaltyAccumulator accumulator;
  for (const auto& answer :
       {client->get_search(), client->get_lobby(), client->get_notifications()}) {
    if (answer) walk_penalty(*answer, false, accumulator);
  }
  return penalty_answer(accumulator);
}

}  // namespace brisvane::lcu
