/*
 * Builds a ban list from the player's recent ranked matches and forwards usage events to the
 * companion service. A list request runs strictly in order: API key, chosen champions, account
 * lookup for the puuid, match ids, then one request per match. Each readable match is reduced to
 * at most one lane opponent and a win or loss, which is added to a tally per opponent, and the
 * tallies are ranked at the end. A failure before the match loop ends the request with a message,
 * while a match that can't be fetched or parsed is passed over.
 */
#include "riot/ban_suggestions.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <thread>

#include "account/companion_service.hpp"
#include "account/user_record.hpp"
#include "riot/riot_key.hpp"
#include "util/text.hpp"

namespace brisvane::riot {
namespace {

using namespace std::chrono_literals;
// Slept after every match, the last and failed ones included, so a full run of 50 matches spends
// at least 3 seconds in pauses and blocks the calling thread meanwhile.
constexpr auto kPauseAfterMatch = 60ms;
constexpr std::size_t kMatchesAnalysed = 50;
constexpr std::size_t kSuggestionsKept = 5;

// Success and failure share this builder, so the caller finds the same keys in both; failures pass
// an empty list and 0 games.
util::OrderedJson suggestions_result(bool success, std::string_view message,
                                     const std::vector<Suggestion>& suggestions,
                                     std::uint32_t games_analyzed,
                                     const std::string& summoner_name) {
  auto result = account::command_result(success, message);
  util::OrderedJson list = util::OrderedJson::array();
  for (const auto& s : suggestions) {
    list.push_back({{"champion", s.champion},
                    {"games_vs", s.games_vs},
                    {"losses", s.losses},
                    {"win_rate", json_float(s.win_rate)},
                    {"reason", s.reason}});
  }
  result["suggestions"] = std::move(list);
  result["games_analyzed"] = games_analyzed;
  result["summoner_name"] = summoner_name;
  return result;
}

// Zero would fall through to "strong sample", but rank_opponents drops tallies without games
// before asking for a label.
std::string sample_label(std::uint32_t games) {
  if (games == 1) return "early signal";
  if (games == 2) return "emerging pattern";
  return "strong sample";
}

struct Participant {
  std::string champion;
  std::int64_t team = 0;
  bool won = false;
  std::string position;
};

Participant read_participant(const util::Json& p) {
  return {util::text_field(p, "championName").value_or(""),
          util::int_field(p, "teamId").value_or(0), util::true_field(p, "win"),
          util::text_field(p, "teamPosition").value_or("")};
}

// The match's contribution: whether it counts as analysed, and the opponent it names.
struct MatchReading {
  bool analysed = false;
  std::optional<std::string> opponent;
  bool won = false;
};

// Finds the player by puuid and gives an empty reading, not analysed, when the participants are
// missing, the player isn't among them or the champion played isn't a chosen one. chosen_lower
// must already be in lower case, since only the played name is lowered here.
MatchReading read_match(const util::Json& match, const std::string& puuid,
                        const std::vector<std::string>& chosen_lower) {
  const util::Json* participants = util::field(util::field(match, "info"), "participants");
  if (participants == nullptr || !participants->is_array()) return {};
  auto self = std::find_if(participants->begin(), participants->end(), [&](const util::Json& p) {
    return util::text_field(p, "puuid") == puuid;
  });
  if (self == participants->end()) return {};
  const Participant player = read_participant(*self);
  const std::string played = util::to_lower(player.champion);
  if (std::find(chosen_lower.begin(), chosen_lower.end(), played) == chosen_lower.end()) return {};

  MatchReading reading{true, std::nullopt, player.won};
  // Without a position there is no lane to compare, and an empty one would match any enemy whose
  // position is empty too. The game still counts as analysed, just without an opponent.
  if (player.position.empty()) return reading;
  for (const auto& p : *participants) {
    const Participant other = read_participant(p);
    // The first enemy in the same position decides. If that entry has no champion name the search
    // still stops, and the match names no opponent.
    if (other.team != player.team && other.position == player.position) {
      if (!other.champion.empty()) reading.opponent = other.champion;
      break;
    }
  }
  return reading;
}

std::vector<std::string> read_match_ids(const std::string& body) {
  auto list = util::parse_json(body);
  std::vector<std::string> ids;
  if (!list || !list->is_array()) return ids;
  for (const auto& id : *list) {
    // One id that isn't text discards the whole list, ids already read included; the caller then
    // answers as if there were no ranked games.
    if (!id.is_string()) return {};
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

}  // namespace

std::vector<Suggestion> rank_opponents(
    const std::vector<std::pair<std::string, OpponentTally>>& tallies) {
  std::vector<Suggestion> out;
  for (const auto& [champion, tally] : tallies) {
    if (tally.games == 0) continue;
    Suggestion s;
    s.champion = champion;
    s.games_vs = tally.games;
    // The counts are unsigned, so wins are capped at games to keep the subtraction from wrapping
    // round to a huge number. With 3 games and 1 win this gives 2 losses, a win rate of about 0.33
    // and the reason "2 losses in 3 games - strong sample".
    s.losses = tally.games - std::min(tally.wins, tally.games);
    s.win_rate = static_cast<float>(static_cast<double>(tally.wins) / tally.games);
    s.reason = std::to_string(s.losses) + (s.losses == 1 ? " loss" : " losses") + " in " +
               std::to_string(s.games_vs) + (s.games_vs == 1 ? " game" : " games") + " - " +
               sample_label(s.games_vs);
    out.push_back(std::move(s));
  }
  // Most losses first, then most games: 3 losses in 5 games come before 3 in 4, although the win
  // rate against the former is higher. The champion name settles full ties, so the order doesn't
  // depend on how std::sort treats equal elements.
  std::sort(out.begin(), out.end(), [](const Suggestion& a, const Suggestion& b) {
    if (a.losses != b.losses) return a.losses > b.losses;
    if (a.games_vs != b.games_vs) return a.games_vs > b.games_vs;
    if (a.win_rate < b.win_rate) return true;
    if (b.win_rate < a.win_rate) return false;
    return a.champion < b.champion;
  });
  if (out.size() > kSuggestionsKept) out.resize(kSuggestionsKept);
  return out;
}

util::OrderedJson get_ban_suggestions(const RiotConfig& config,
                                      const BanSuggestionRequest& request) {
  const auto fail = [&](std::string_view message) {
    return suggestions_result(false, message, {}, 0, request.summoner_name);
  };
  auto key = load_riot_key(config.docstore, request.id_token);
  if (!key) return fail("No Riot API key set. Admin must add one in Admin Panel → Riot API.");

  std::vector<std::string> chosen;
  for (const auto* pick : {&request.pick_champ, &request.pick_backup}) {
    if (!pick->empty()) chosen.push_back(*pick);
  }
  if (chosen.empty()) return fail("No champion selected.");
  // Matching uses the lower-case copies; the original spelling stays in chosen for the message
  // shown when no game is found.
  std::vector<std::string> chosen_lower;
  for (const auto& c : chosen) chosen_lower.push_back(util::to_lower(c));

  const std::string route = regional_route(request.region);
  auto session = RiotSession::open();
  if (!session) return fail("Network error: could not create an HTTP client");

  auto account = judge_account_answer(
      session->get(account_url(config.url_template, route, request.summoner_name, request.tag_line),
                   *key),
      Wording::ban_suggestions, request.summoner_name, request.tag_line,
      config.developer_portal_url);
  // The puuid is what the match list is requested by and what finds the player inside each match,
  // so nothing further can run without it.
  if (!account.puuid) return fail(account.error);

  auto listed =
      session->get(ranked_match_ids_url(config.url_template, route, *account.puuid), *key);
  if (!listed || !is_2xx(listed.value().status)) return fail("Failed to fetch match history.");
  auto ids = read_match_ids(listed.value().body);
  if (ids.empty()) return fail("No ranked games found. Play some ranked games first!");
  // Caps the match requests, however many ids the answer holds.
  if (ids.size() > kMatchesAnalysed) ids.resize(kMatchesAnalysed);

  std::uint32_t games_analyzed = 0;
  std::vector<std::pair<std::string, OpponentTally>> tallies;  // in order of first meeting
  for (const auto& id : ids) {
    auto answer = session->get(match_url(config.url_template, route, id), *key);
    // Stays empty when the request, the status or the parsing fails; the loop then goes on to the
    // next id, so one bad answer costs one match and not the whole list.
    std::optional<util::Json> match;
    if (answer && is_2xx(answer.value().status)) match = util::parse_json(answer.value().body);
    if (match) {
      const MatchReading reading = read_match(*match, *account.puuid, chosen_lower);
      // Counted apart from the tallies: a game without a known opponent raises this number only,
      // so the games over all suggestions can add up to less than games_analyzed.
      if (reading.analysed) ++games_analyzed;
      if (reading.opponent) {
        auto at = std::find_if(tallies.begin(), tallies.end(),
                               [&](const auto& t) { return t.first == *reading.opponent; });
        // Inserting may move the vector's storage, so the iterator is replaced by the one insert
        // returns before the counts are touched. A new opponent starts at 0 games and 0 wins.
        if (at == tallies.end()) at = tallies.insert(tallies.end(), {*reading.opponent, {}});
        ++at->second.games;
        // Wins are the player's own, and each one follows a counted game, so wins never exceed
        // games in these tallies.
        if (reading.won) ++at->second.wins;
      }
    }
    std::this_thread::sleep_for(kPauseAfterMatch);
  }

  if (games_analyzed == 0) {
    std::string names = chosen[0];
    if (chosen.size() == 2) names += " or " + chosen[1];
    return fail("No ranked games found on " + names + ". Try a different champion.");
  }
  return suggestions_result(true,
                            "Built your personal ban list from " + std::to_string(games_analyzed) +
                                (games_analyzed == 1 ? " game." : " games."),
                            rank_opponents(tallies), games_analyzed, request.summoner_name);
}

util::OrderedJson record_smart_ban_event(const RiotConfig& config, const std::string& id_token,
                                         const std::string& uid, const std::string& anonymous_id,
                                         const std::string& event_type, bool analytics_enabled,
                                         const util::Json& payload) {
  if (!analytics_enabled) return {{"success", true}, {"skipped", true}};
  // The token travels as received; a blank one sends no authorisation at all.
  const std::string token = util::trim(id_token).empty() ? std::string() : id_token;
  auto answer = account::send_companion_call(
      config.companion_base_url,
      account::smart_ban_event_call(uid, anonymous_id, event_type, true, payload, token));
  if (!answer) {
    return account::command_result(false,
                                   "Analytics request failed: " + answer.error().description);
  }
  // Checked before the status, so a JSON error body reaches the caller as it came; the HTTP status
  // message is only for answers without JSON.
  if (answer.value().json) return util::OrderedJson(*answer.value().json);
  return account::command_result(
      answer.value().is_2xx(),
      "Analytics server returned HTTP " + std::to_string(answer.value().status) + ".");
}

}  // namespace brisvane::riot
