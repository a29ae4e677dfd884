/*
 * Each function here connects anew, makes its requests one after another and passes the answers to
 * the player rules, which build the record. A missing client or a missing essential answer ends
 * the call with a failure text. Answers that merely add detail are replaced by empty values, so
 * the record keeps its full set of fields.
 */
#include "lcu/player_data.hpp"

#include <optional>
#include <utility>

namespace brisvane::lcu {

using util::int_field;
using util::Json;
using util::text_field;

namespace {

// A client connection, or the failure text when no client runs.
util::Result<LcuClient, std::string> connect_client(const LcuConnector& connector) {
  using Out = util::Result<LcuClient, std::string>;
  // Credentials are looked up on every call, so a client that restarted on another port is found
  // again.
  const auto credentials = connector.discover();
  if (!credentials) return Out::failure(kClientNotFound);
  auto client = connector.connect(*credentials);
  if (!client) return Out::failure("failed to build client");
  return std::move(*client);
}

}  // namespace

PlayerDataResult get_riot_profile(const LcuConnector& connector) {
  auto connected = connect_client(connector);
  if (!connected) return PlayerDataResult::failure(connected.error());
  LcuClient& client = connected.value();

  // The summoner is asked for first because the rest depends on it: without an answer there is no
  // puuid to look up games with, and the remaining requests are skipped.
  const auto summoner = client.get_current_summoner();
  if (!summoner) return PlayerDataResult::failure(kProfileNotReady);
  // Ranked stats and region are optional. A null document takes the place of a failed read, and
  // the rules then find no fields in it.
  const Json ranked = client.get_ranked_stats().value_or(Json());
  const Json region = client.get_region_locale().value_or(Json());
  const ChampionNames names = champion_names(client.get_champion_summary());
  const std::string puuid = text_field(*summoner, "puuid").value_or("");
  // The history names players by puuid, so the same value serves to request the games and to find
  // the player's own entry in each.
  const RecentGames recent =
      recent_games(history_games(client.get_match_history(puuid)), puuid, names);

  OrderedJson profile;
  profile["puuid"] = puuid;
  profile["game_name"] = text_field(*summoner, "gameName").value_or("");
  profile["tag_line"] = text_field(*summoner, "tagLine").value_or("");
  profile["display_name"] = display_name(*summoner);
  profile["summoner_level"] = int_field(*summoner, "summonerLevel").value_or(0);
  // 29 is the client's default profile icon.
  profile["profile_icon_id"] = int_field(*summoner, "profileIconId").value_or(29);
  profile["region"] = platform_code(region);
  profile["solo"] = rank_record(ranked, kSoloQueueType);
  profile["flex"] = rank_record(ranked, kFlexQueueType);
  profile["recent_champions"] = recent.champions;
  profile["recent_wins"] = recent.wins;
  profile["recent_losses"] = recent.losses;
  return profile;
}

PlayerDataResult get_ranked_queue_status(const LcuConnector& connector) {
  auto connected = connect_client(connector);
  if (!connected) return PlayerDataResult::failure(connected.error());
  const auto queues = connected.value().get_game_queues();
  if (!queues) return PlayerDataResult::failure(kQueuesUnreadable);
  // The client's error answers are JSON objects and arrive as values, so they are caught here.
  // ranked_queue_status relies on this check and iterates without one of its own.
  if (!queues->is_array()) return PlayerDataResult::failure(kQueuesNotAList);
  return ranked_queue_status(*queues);
}

PlayerDataResult get_latest_completed_match_result(const LcuConnector& connector) {
  auto connected = connect_client(connector);
  if (!connected) return PlayerDataResult::failure(connected.error());
  LcuClient& client = connected.value();

  const auto summoner = client.get_current_summoner();
  if (!summoner) return PlayerDataResult::failure(kProfileNotReady);
  const std::string puuid = text_field(*summoner, "puuid").value_or("");
  // An answer without a puuid cannot be matched to any game. That counts as "no game yet", a null
  // success, and saves the two further requests.
  if (puuid.empty()) return OrderedJson(nullptr);
  const ChampionNames names = champion_names(client.get_champion_summary());
  return latest_game(history_games(client.get_match_history(puuid)), puuid, names);
}

}  // namespace brisvane::lcu
