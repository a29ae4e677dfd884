// The player-data rules over League client answers. One input holds one answer per endpoint:
// {"summoner", "region", "ranked", "summary", "history", "queues", "puuid"}.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "lcu/player_rules.hpp"
#include "util/text.hpp"

using brisvane::fuzz::require;
using brisvane::util::Json;
using brisvane::util::OrderedJson;
namespace lcu = brisvane::lcu;

namespace {

const Json& member(const Json& input, std::string_view key) {
  // A missing key and an input that is not an object both read as null, so each rule also runs on
  // an absent answer. The shared static makes the returned reference valid in that case; otherwise
  // it points into the input, which must outlive it.
  static const Json kNull;
  const Json* found = brisvane::util::field(input, key);
  return found != nullptr ? *found : kNull;
}

// Records reach the page as JSON: every text in them must be valid UTF-8.
Json as_page_sees_it(const OrderedJson& record) {
  // dump() throws on invalid UTF-8 and nothing here catches it, so a bad text in a record ends the
  // run.
  return Json::parse(record.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input =
      brisvane::util::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return 0;

  const Json& summoner = member(*input, "summoner");
  // A missing displayName reads as no value, which differs from "", so an empty result passes only
  // when the field is present and empty.
  require(!lcu::display_name(summoner).empty() ||
              brisvane::util::text_field(summoner, "displayName") == "",
          "a display name is empty only when the client's legacy one is");
  const std::string code = lcu::platform_code(member(*input, "region"));
  require(brisvane::util::to_lower(code) == code, "a platform code is lower case");

  for (const char* queue : {lcu::kSoloQueueType, lcu::kFlexQueueType}) {
    // Null is tested first, because a null record has no tier to index.
    const Json rank = as_page_sees_it(lcu::rank_record(member(*input, "ranked"), queue));
    require(rank.is_null() || (rank.size() == 5 && !rank["tier"].get<std::string>().empty()),
            "a rank is null or a whole record with a tier");
  }

  // No value stands for an answer that is not an array, which stays distinct from an empty list.
  std::optional<std::vector<Json>> summary;
  if (member(*input, "summary").is_array()) {
    summary = member(*input, "summary").get<std::vector<Json>>();
  }
  const auto names = lcu::champion_names(summary);
  const auto games = lcu::history_games(member(*input, "history"));
  // A missing or non-text puuid becomes "", so the rules also run without a player id.
  const std::string puuid = brisvane::util::text_field(*input, "puuid").value_or("");

  const auto recent = lcu::recent_games(games, puuid, names);
  const Json champions = as_page_sees_it(recent.champions);
  require(champions.size() <= 5, "at most five recent champions");
  std::int64_t counted = 0;
  for (const Json& champion : champions) {
    const auto played = champion["games"].get<std::int64_t>();
    require(played >= 1 && champion["wins"].get<std::int64_t>() <= played,
            "a champion's wins are among its games");
    counted += played;
  }
  // With champions of 3 and 2 games, counted is 5; 4 wins and 2 losses make 6, which passes if the
  // history holds at least 6 games. The first bound is not an equality because the list stops at
  // five champions.
  require(recent.wins >= 0 && recent.losses >= 0 && counted <= recent.wins + recent.losses &&
              recent.wins + recent.losses <= static_cast<std::int64_t>(games.size()),
          "wins and losses count the player's games");

  const Json latest = as_page_sees_it(lcu::latest_game(games, puuid, names));
  require(latest.is_null() || (latest["game_id"].get<std::int64_t>() >= 1 &&
                               (latest["result"] == "win" || latest["result"] == "loss")),
          "the latest game is null or a real game with a result");

  const Json& queues = member(*input, "queues");
  // The status rule is called only with an array; other values skip it.
  if (queues.is_array()) {
    const Json status = as_page_sees_it(lcu::ranked_queue_status(queues));
    require(status["checked"] == (!status["solo"].is_null() || !status["flex"].is_null()),
            "checked exactly when a ranked queue was found");
  }
  return 0;
}
