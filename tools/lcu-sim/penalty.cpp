/*
 * Builds queue penalties and turns the running one into the JSON that search and lobby answers
 * carry. make_penalty only returns a Penalty; storing it in the state is left to its caller. The
 * three JSON builders ask penalty_remaining first and read state.penalty only when it gives a
 * value, so an expired penalty drops out of their output without being erased.
 */
#include "penalty.hpp"

#include <cctype>
#include <cmath>

namespace brisvane::lcusim {
namespace {

constexpr const char* kLeaverBusted = "LEAVER_BUSTED";

// A type without a text of its own is shown by its raw name.
std::string default_message(const std::string& type) {
  if (type == "QUEUE_DODGER") return "You left champion select and cannot queue for a while.";
  if (type == kLeaverBusted) return "You are in the low priority queue for leaving games.";
  return type;
}

// QUEUE_DODGER -> QueueDodger, the way the lobby names its restrictions.
std::string restriction_code(const std::string& type) {
  std::string code;
  bool word_start = true;
  for (char c : type) {
    if (c == '_') {
      word_start = true;
      continue;
    }
    // The first character of a word keeps its case and the rest is lowered, so LEAVER_BUSTED gives
    // LeaverBusted. The unsigned char cast is needed because std::tolower is undefined for other
    // negative values.
    code.push_back(word_start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    word_start = false;
  }
  return code;
}

// Gives 0 without a summoner object, since value() throws on anything else.
Json summoner_id(const State& state) {
  return state.summoner.is_object() ? state.summoner.value("summonerId", Json(0)) : Json(0);
}

}  // namespace

Penalty make_penalty(State& state, std::string type, double seconds, std::string message,
                     Clock::time_point now) {
  // Must come before the return, which moves type away.
  if (message.empty()) message = default_message(type);
  return Penalty{std::move(type), std::move(message), seconds, now, state.next_penalty_id++};
}

std::optional<double> penalty_remaining(const State& state, Clock::time_point now) {
  if (!state.penalty) return std::nullopt;
  const double elapsed = std::chrono::duration<double>(now - state.penalty->given).count();
  // With 300 seconds given and 120.5 elapsed, 179.5 are left; at exactly 300 elapsed the penalty
  // is over.
  const double left = state.penalty->seconds - elapsed;
  if (left <= 0) return std::nullopt;
  return left;
}

Json penalty_errors(const State& state, Clock::time_point now) {
  const auto left = penalty_remaining(state, now);
  if (!left) return Json::array();
  const Penalty& p = *state.penalty;
  // The inner braces make one object inside the array; with one pair fewer, each key and value
  // would become an array element.
  return Json::array({{{"errorType", p.type},
                       {"id", p.id},
                       {"message", p.message},
                       {"penalizedSummonerId", summoner_id(state)},
                       {"penaltyTimeRemaining", *left}}});
}

Json low_priority_data(const State& state, Clock::time_point now) {
  const auto left = penalty_remaining(state, now);
  if (!left || state.penalty->type != kLeaverBusted) {
    return Json{{"bustedLeaverAccessToken", ""},
                {"penalizedSummonerIds", Json::array()},
                {"penaltyTime", 0.0},
                {"penaltyTimeRemaining", 0.0},
                {"reason", ""}};
  }
  return Json{{"bustedLeaverAccessToken", ""},
              {"penalizedSummonerIds", Json::array({summoner_id(state)})},
              {"penaltyTime", state.penalty->seconds},
              {"penaltyTimeRemaining", *left},
              {"reason", kLeaverBusted}};
}

Json lobby_restrictions(const State& state, Clock::time_point now) {
  const auto left = penalty_remaining(state, now);
  if (!left) return Json::array();
  const Json id = summoner_id(state);
  // The restriction carries an epoch timestamp, so the remaining time is added to the system
  // clock, rounded up to whole milliseconds: 12.3456 seconds become 12346.
  const auto ends = std::chrono::system_clock::now() +
                    std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(*left * 1000)));
  return Json::array(
      {{{"expiredTimestamp",
         std::chrono::duration_cast<std::chrono::milliseconds>(ends.time_since_epoch()).count()},
        {"restrictionArgs", {{"penaltyTimeRemaining", *left}}},
        {"restrictionCode", restriction_code(state.penalty->type)},
        {"summonerIds", Json::array({id})},
        {"summonerIdsString", id.dump() + ","}}});
}

}  // namespace brisvane::lcusim
