// Champion-select session and action changes.

#include <charconv>

#include "draft.hpp"
#include "router.hpp"

namespace brisvane::lcusim {

// Both handlers need the ChampSelect phase as well as a session; a session alone still answers
// 404.
void add_champ_select_routes(Router& router) {
  router.add("GET", "/lol-champ-select/v1/session", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    const State& s = sim.state;
    if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
    return json_reply(200, render_session(*s.session, s.draft ? &*s.draft : nullptr, Clock::now()));
  });
  router.add("PATCH", "/lol-champ-select/v1/session/actions/{}", [](Sim& sim, const Call& call) {
    const std::string& raw = call.captures[0];
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), id);
    // The whole segment has to be a number: for 12ab, from_chars stops after 12 without an error,
    // and only the end check refuses it.
    if (ec != std::errc() || end != raw.data() + raw.size())
      return error_reply(400, "Invalid action id: " + raw);
    if (!call.body_is_json) return error_reply(400, "Request body must be JSON");
    std::lock_guard lock(sim.mutex);
    State& s = sim.state;
    if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
    // Without a scenario the set stays absent, which differs from a present but empty set.
    std::optional<std::set<std::int64_t>> owned;
    if (s.scenario) owned = s.scenario->owned_champions;
    // A returned refusal carries its own status and message; none means the patch was accepted.
    if (auto refusal = patch_action(*s.session, id, call.json, owned))
      return error_reply(refusal->status, refusal->message);
    return no_content();
  });
}

}  // namespace brisvane::lcusim
