/*
 * Builds the addresses of Riot requests, sends them with the key header, and turns the account
 * lookup's answer into a puuid or a text for the user. Account and match addresses take a routing
 * value such as "europe", while summoner and league addresses take a platform code. Either one
 * fills the placeholder in the address template before the endpoint's path is appended. An account
 * answer is judged in a fixed order, transport failure, status, body and then puuid, because each
 * step relies on the one before it.
 */
#include "riot/riot_web.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "util/json_read.hpp"
#include "util/percent_encoding.hpp"
#include "util/text.hpp"

namespace brisvane::riot {
namespace {

// Most of these are the short names players type; the platform codes are what the page sends.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kRoutes = {{
    {"na", "americas"},  {"br", "americas"},  {"na1", "americas"}, {"br1", "americas"},
    {"la1", "americas"}, {"la2", "americas"}, {"tr", "europe"},    {"ru", "europe"},
    {"tr1", "europe"},   {"euw", "europe"},   {"euw1", "europe"},  {"eun1", "europe"},
    {"eune", "europe"},  {"kr", "asia"},      {"jp", "asia"},      {"jp1", "asia"},
    {"oc1", "sea"},      {"oce", "sea"},      {"sg2", "sea"},
}};

// Encodes one path segment, so that a "/", "?" or "#" in a player's name cannot end the segment
// early.
std::string seg(std::string_view text) {
  return util::percent_encode_segment(text);
}

}  // namespace

net::ClientOptions request_limits() {
  net::ClientOptions options;
  options.connect_timeout = kRequestLimit;
  options.total_timeout = kRequestLimit;
  return options;
}

std::string regional_route(std::string_view region) {
  const std::string lower = util::to_lower(region);
  // Names must match whole after lowering: "EUW1" becomes "euw1" and gives "europe", while "euw2"
  // matches nothing and falls through to the default.
  for (const auto& [name, route] : kRoutes) {
    if (lower == name) return std::string(route);
  }
  return "americas";
}

std::string riot_origin(std::string_view url_template, std::string_view value) {
  constexpr std::string_view kPlaceholder = "{route}";
  std::string out;
  std::size_t from = 0;
  for (auto at = url_template.find(kPlaceholder); at != std::string_view::npos;
       at = url_template.find(kPlaceholder, from)) {
    out.append(url_template.substr(from, at - from));
    out.append(value);
    from = at + kPlaceholder.size();
  }
  out.append(url_template.substr(from));
  return out;
}

std::string account_url(std::string_view url_template, std::string_view route,
                        std::string_view game_name, std::string_view tag_line) {
  return riot_origin(url_template, route) + "/riot/account/v1/accounts/by-riot-id/" +
         seg(game_name) + "/" + seg(tag_line);
}

std::string summoner_url(std::string_view url_template, std::string_view platform,
                         std::string_view puuid) {
  return riot_origin(url_template, platform) + "/lol/summoner/v4/summoners/by-puuid/" +
         std::string(puuid);
}

std::string league_entries_url(std::string_view url_template, std::string_view platform,
                               std::string_view puuid) {
  return riot_origin(url_template, platform) + "/lol/league/v4/entries/by-puuid/" +
         std::string(puuid);
}

std::string ranked_match_ids_url(std::string_view url_template, std::string_view route,
                                 std::string_view puuid) {
  return riot_origin(url_template, route) + "/lol/match/v5/matches/by-puuid/" + std::string(puuid) +
         "/ids?queue=420&count=100";
}

std::string match_url(std::string_view url_template, std::string_view route,
                      std::string_view match_id) {
  return riot_origin(url_template, route) + "/lol/match/v5/matches/" + std::string(match_id);
}

std::optional<RiotSession> RiotSession::open() {
  auto client = net::HttpClient::create(request_limits());
  // The second attempt uses default options, so a session made this way follows the client's
  // default timeouts instead of kRequestLimit.
  if (!client) client = net::HttpClient::create({});
  if (!client) return std::nullopt;
  return RiotSession(std::move(*client));
}

net::Outcome RiotSession::get(const std::string& url, const std::string& key) {
  // The HTTP client refuses a header with CR, LF or NUL and names only the header in its text.
  return client_.get(url, {{"X-Riot-Token", key}});
}

double json_float(float value) {
  // The shortest text of the float, read back as a double; neither step depends on the locale.
  char text[32];
  // The shortest text of a finite float needs at most 15 characters (sign, nine digits, point,
  // four-character exponent), so the buffer is large enough and the error code is not read.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  // The plainly widened value stays in place if from_chars stores nothing.
  double out = value;
  std::from_chars(text, end, out);
  return out;
}

AccountLookup judge_account_answer(const net::Outcome& outcome, Wording wording,
                                   std::string_view game_name, std::string_view tag_line,
                                   std::string_view developer_portal_url) {
  const bool board = wording == Wording::leaderboard;
  // This comes first because there is a status and a body to read only when the transfer
  // succeeded.
  if (!outcome) {
    return {std::nullopt, (board ? "Network: " : "Network error: ") + outcome.error().description};
  }
  const long status = outcome.value().status;
  switch (status) {
    case 401:
      return {std::nullopt,
              board ? "API key expired" : "Invalid Riot API key. Please update it in Admin Panel."};
    case 403:
      return {std::nullopt, board ? std::string("API key expired")
                                  : "API key expired. Please regenerate at " +
                                        std::string(developer_portal_url) + "."};
    case 404:
      return {std::nullopt,
              board ? std::string(game_name) + "#" + std::string(tag_line) + " not found"
                    : "Summoner not found. Check name and tag (e.g. zephyrix#NA1)."};
    case 429:
      return {std::nullopt, board ? "Rate limited" : "Rate limited. Wait a moment and try again."};
    default:
      break;
  }
  // Catches the statuses without a text of their own: 500 gives "Error 500" on the leaderboard.
  // Any 2xx goes on, so a 204 with an empty body is left to the parsing below.
  if (!is_2xx(status)) {
    return {std::nullopt, board ? "Error " + std::to_string(status) : "Riot API error. Try again."};
  }
  auto body = util::parse_json(outcome.value().body);
  // Only the ban suggestions tell an unreadable body apart; on the leaderboard it leaves puuid
  // absent and ends as "PUUID not found".
  if (!body && !board) return {std::nullopt, "Failed to parse account data."};
  auto puuid = body ? util::text_field(*body, "puuid") : std::nullopt;
  if (!puuid) {
    return {std::nullopt,
            board ? "PUUID not found"
                  : "Could not find summoner. Check name and tag (e.g. PlayerName#NA1)."};
  }
  return {std::move(puuid), {}};
}

}  // namespace brisvane::riot
