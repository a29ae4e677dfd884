// Champion-select session and action changes.

#include <charconv>

#include "champions.hpp"
#include "draft.hpp"
#include "router.hpp"

namespace brisvane::lcusim {
namespace {

// Every champion a player could use: the list the client gives when nothing limits it.
Json all_champion_ids() {
  Json ids = Json::array();
  for (const Champion& c : playable_champions()) ids.push_back(c.id);
  return ids;
}

}  // namespace

void add_champ_select_routes(Router& router) {
  router.add("GET", "/lol-champ-select/v1/session", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    const State& s = sim.state;
    if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
    return json_reply(200, render_session(*s.session, s.draft ? &*s.draft : nullptr));
  });
  router.add("PATCH", "/lol-champ-select/v1/session/actions/{}", [](Sim& sim, const Call& call) {
    const std::string& raw = call.captures[0];
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), id);
    if (ec != std::errc() || end != raw.data() + raw.size())
      return error_reply(400, "Invalid action id: " + raw);
    if (!call.body_is_json) return error_reply(400, "Request body must be JSON");
    std::lock_guard lock(sim.mutex);
    State& s = sim.state;
    if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
    const Json* completed = call.json.is_object() && call.json.contains("completed")
                                ? &call.json["completed"]
                                : nullptr;
    if (completed && *completed == true && s.locks_not_taken > 0) {
      --s.locks_not_taken;
      return no_content();
    }
    if (auto refusal = patch_action(*s.session, id, call.json, s.owned))
      return error_reply(refusal->status, refusal->message);
    return no_content();
  });
  // What the account may pick (owned and free champions) and ban (any champion); neither list
  // leaves out what others already took, as the client's do not.
  router.add("GET", "/lol-champ-select/v1/pickable-champion-ids", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    const State& s = sim.state;
    if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
    if (!s.owned) return json_reply(200, all_champion_ids());
    return json_reply(200, Json(std::vector<std::int64_t>(s.owned->begin(), s.owned->end())));
  });
  router.add("GET", "/lol-champ-select/v1/bannable-champion-ids", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    const State& s = sim.state;
    if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
    return json_reply(200, all_champion_ids());
  });
}

}  // namespace brisvane::lcusim
