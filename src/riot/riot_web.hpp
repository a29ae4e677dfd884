#pragma once

// The Riot web API: which host serves a region, the request form with the key header, and the
// wording of the account lookup's outcomes for the two commands that start with it. One
// RiotSession per command, so a command's requests share one connection.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "account/document_store.hpp"
#include "net/http_client.hpp"

namespace brisvane::riot {

struct RiotConfig {
  // An address holding "{route}" where the routing value or platform code goes, for example
  // "https://{route}.api.riotgames.com" (or "http://127.0.0.1:8080/{route}" for a stand-in).
  std::string url_template = "https://{route}.api.riotgames.com";
  std::string developer_portal_url = "https://developer.riotgames.com";
  // Where the key document and the friends list live.
  account::DocstoreConfig docstore;
  // The maker's companion service, for the smart-ban events.
  std::string companion_base_url;
};

// The time limit of every request to Riot and to the document store made here.
inline constexpr std::chrono::seconds kRequestLimit{10};
net::ClientOptions request_limits();

// "americas", "europe", "asia" or "sea" for a platform code or region name (any letter case);
// anything unknown is "americas".
std::string regional_route(std::string_view region);

// The template with {route} replaced (every occurrence) by `value`.
std::string riot_origin(std::string_view url_template, std::string_view value);

// Full URLs of the endpoints used; names and tags are percent-encoded, IDs inserted as given.
std::string account_url(std::string_view url_template, std::string_view route,
                        std::string_view game_name, std::string_view tag_line);
std::string summoner_url(std::string_view url_template, std::string_view platform,
                         std::string_view puuid);
std::string league_entries_url(std::string_view url_template, std::string_view platform,
                               std::string_view puuid);
std::string ranked_match_ids_url(std::string_view url_template, std::string_view route,
                                 std::string_view puuid);
std::string match_url(std::string_view url_template, std::string_view route,
                      std::string_view match_id);

// One client for the Riot requests of one command.
class RiotSession {
 public:
  // Absent when no HTTP client can be made.
  static std::optional<RiotSession> open();

  // GET with X-Riot-Token. A key that is not a legal header value fails before anything is sent,
  // as a transport failure whose text never holds the key.
  net::Outcome get(const std::string& url, const std::string& key);

  std::int64_t connections_opened() const { return client_.connections_opened(); }

 private:
  explicit RiotSession(net::HttpClient client) : client_(std::move(client)) {}
  net::HttpClient client_;
};

// The account lookup's outcome: the puuid, or the text the user sees.
struct AccountLookup {
  std::optional<std::string> puuid;
  std::string error;
};

enum class Wording { leaderboard, ban_suggestions };

AccountLookup judge_account_answer(const net::Outcome& outcome, Wording wording,
                                   std::string_view game_name, std::string_view tag_line,
                                   std::string_view developer_portal_url);

inline bool is_2xx(long status) {
  return status >= 200 && status < 300;
}

// A 32-bit rate as the JSON number that reads back as the same float (0.5555556, not
// 0.5555555820465088).
double json_float(float value);

}  // namespace brisvane::riot
