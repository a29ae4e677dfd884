// The control interface for the player's data: each PUT replaces one document with the literal
// one sent, so tests can feed any shape the real client might answer.

#include "flow.hpp"
#include "penalty.hpp"
#include "player.hpp"
#include "router.hpp"

namespace brisvane::lcusim {
namespace {

Reply bad_request(const std::string& message) {
  return error_reply(400, message, "BAD_REQUEST");
}

// PUT of a document that may have any JSON shape.
Handler replace(Json State::*document) {
  return [document](Sim& sim, const Call& call) {
    if (!call.body_is_json) return bad_request("expected a JSON document");
    std::lock_guard lock(sim.mutex);
    sim.state.*document = call.json;
    return no_content();
  };
}

// The puuid a match-history control is about: ?puuid=, else the signed-in player's.
std::optional<std::string> history_puuid(const State& state, const Call& call) {
  if (const auto it = call.params.find("puuid"); it != call.params.end()) return it->second;
  const Json puuid = state.summoner.value("puuid", Json(nullptr));
  if (!puuid.is_string()) return std::nullopt;
  return puuid.get<std::string>();
}

Reply put_summoner(Sim& sim, const Call& call) {
  // Lobbies and sessions copy fields from it, so it has to be an object; other shapes can be
  // answered with an override.
  if (!call.json.is_object()) return bad_request("expected a summoner object");
  std::lock_guard lock(sim.mutex);
  sim.state.summoner = call.json;
  return no_content();
}

Reply put_match_history(Sim& sim, const Call& call) {
  if (!call.body_is_json) return bad_request("expected a JSON document");
  std::lock_guard lock(sim.mutex);
  const auto puuid = history_puuid(sim.state, call);
  if (!puuid) return bad_request("the summoner has no puuid text; name one with ?puuid=");
  sim.state.match_histories[*puuid] = call.json;
  return no_content();
}

Reply delete_match_history(Sim& sim, const Call& call) {
  std::lock_guard lock(sim.mutex);
  const auto puuid = history_puuid(sim.state, call);
  if (!puuid || sim.state.match_histories.erase(*puuid) == 0)
    return error_reply(404, "No such match history");
  return no_content();
}

Reply post_account(Sim& sim, const Call& call) {
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("puuid") || !j["puuid"].is_string() ||
      j["puuid"].get<std::string>().empty()) {
    return bad_request("expected {\"puuid\": non-empty text, \"gameName\", \"tagLine\", ...}");
  }
  std::lock_guard lock(sim.mutex);
  switch_account(sim.state, j, Clock::now());
  return json_reply(200, sim.state.summoner);
}

Reply post_penalty(Sim& sim, const Call& call) {
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("seconds") || !j["seconds"].is_number() ||
      !(j["seconds"].get<double>() > 0)) {
    return bad_request("expected {\"seconds\": number above 0, \"type\", \"message\"}");
  }
  for (const char* key : {"type", "message"}) {
    if (j.contains(key) && !j[key].is_string())
      return bad_request(std::string(key) + " must be text");
  }
  std::lock_guard lock(sim.mutex);
  const auto now = Clock::now();
  State& s = sim.state;
  s.penalty = make_penalty(s, j.value("type", "QUEUE_DODGER"), j["seconds"].get<double>(),
                           j.value("message", ""), now);
  // The client takes a penalised player out of the queue.
  if (s.searching) enter_phase(s, "Lobby", now);
  return no_content();
}

}  // namespace

void add_player_control_routes(Router& router) {
  router.add("PUT", "/sim/summoner", put_summoner);
  router.add("POST", "/sim/account", post_account);
  router.add("PUT", "/sim/ranked", replace(&State::ranked));
  router.add("PUT", "/sim/region", replace(&State::region));
  router.add("PUT", "/sim/queues", replace(&State::queues));
  router.add("PUT", "/sim/notifications", replace(&State::notifications));
  router.add("PUT", "/sim/match-history", put_match_history);
  router.add("DELETE", "/sim/match-history", delete_match_history);
  router.add("POST", "/sim/penalty", post_penalty);
  router.add("DELETE", "/sim/penalty", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    sim.state.penalty.reset();
    return no_content();
  });
}

}  // namespace brisvane::lcusim
