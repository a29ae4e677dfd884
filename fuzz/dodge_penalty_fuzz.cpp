// The penalty walker reads whole League client answers (search state, lobby, notifications).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "lcu/dodge_penalty.hpp"

using brisvane::fuzz::require;
using brisvane::lcu::PenaltyAccumulator;
using brisvane::lcu::walk_penalty;
using brisvane::util::Json;

namespace {

PenaltyAccumulator walked(const Json& value, bool in_context) {
  PenaltyAccumulator accumulator;
  walk_penalty(value, in_context, accumulator);
  return accumulator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The text readers also see raw notification texts, whatever their bytes.
  brisvane::lcu::text_seconds(text);
  brisvane::lcu::is_penalty_text(text);

  const auto value = brisvane::util::parse_json(text);
  if (!value) return 0;
  const PenaltyAccumulator once = walked(*value, false);

  const auto answer = brisvane::lcu::penalty_answer(once);
  const auto reparsed = Json::parse(answer.dump());
  require(reparsed["seconds"] == once.best, "seconds is the longest time found");
  require(reparsed["active"] == (once.best > 0), "active exactly when time remains");
  require(reparsed["totalSeconds"].get<std::uint64_t>() >= once.best,
          "the total is never below the remaining time");
  require(reparsed["connected"] == true, "a walked answer is connected");
  require(reparsed["reason"].is_string() && !reparsed["reason"].get<std::string>().empty(),
          "there is always a reason");

  // The command walks several answers into one accumulator: the same answer again finds nothing
  // longer, and a penalty context only ever adds candidates.
  const PenaltyAccumulator twice = walked(Json::array({*value, *value}), false);
  require(twice.best == once.best && twice.total == once.total && twice.reason == once.reason,
          "walking an answer again changes nothing");
  require(walked(*value, true).best >= once.best, "a penalty context never shortens the time");
  return 0;
}
