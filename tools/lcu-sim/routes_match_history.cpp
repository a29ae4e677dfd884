// Match history by puuid, one page of it per request.

#include <charconv>

#include "match_history.hpp"
#include "router.hpp"

namespace brisvane::lcusim {
namespace {

// A query parameter as a decimal integer; `fallback` when absent or not one.
std::int64_t index_param(const Call& call, const char* name, std::int64_t fallback) {
  const auto it = call.params.find(name);
  if (it == call.params.end()) return fallback;
  std::int64_t value = 0;
  const char* end = it->second.data() + it->second.size();
  const auto [ptr, ec] = std::from_chars(it->second.data(), end, value);
  return ec == std::errc() && ptr == end ? value : fallback;
}

}  // namespace

void add_match_history_routes(Router& router) {
  router.add("GET", "/lol-match-history/v1/products/lol/{}/matches",
             [](Sim& sim, const Call& call) {
               const std::string& puuid = call.captures.at(0);
               const std::int64_t begin = index_param(call, "begIndex", 0);
               const std::int64_t end = index_param(call, "endIndex", 19);
               std::lock_guard lock(sim.mutex);
               const auto it = sim.state.match_histories.find(puuid);
               if (it == sim.state.match_histories.end())
                 return error_reply(404, "No match history for player " + puuid);
               return json_reply(200, match_history_page(it->second, begin, end));
             });
}

}  // namespace brisvane::lcusim
