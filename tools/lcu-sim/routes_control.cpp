// The control interface under /sim/ that tests and demos drive the simulator with.

#include <algorithm>
#include <cctype>

#include "event_stream.hpp"
#include "flow.hpp"
#include "penalty.hpp"
#include "router.hpp"

namespace brisvane::lcusim {
namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative values other than
// EOF.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Control requests get their own error code, which sets them apart from the client's RPC_ERROR.
Reply bad_request(const std::string& message) {
  return error_reply(400, message, "BAD_REQUEST");
}

Reply set_phase(Sim& sim, const Call& call) {
  if (!call.json.is_object() || !call.json.contains("phase") || !call.json["phase"].is_string())
    return bad_request("expected {\"phase\": text}");
  const std::string phase = call.json["phase"].get<std::string>();
  // Checked before the lock is taken, so an unknown name leaves the state as it was.
  if (!is_known_phase(phase)) return bad_request("unknown phase " + phase);
  std::lock_guard lock(sim.mutex);
  enter_phase(sim.state, phase, Clock::now());
  return no_content();
}

// A literal session replaces any scripted draft: from here on nothing moves by itself.
Reply put_session(Sim& sim, const Call& call) {
  if (!call.json.is_object()) return bad_request("expected a session object");
  std::lock_guard lock(sim.mutex);
  State& s = sim.state;
  // The scenario goes before the phase change, so enter_phase already sees a state in manual mode.
  s.scenario.reset();
  s.scenario_name.clear();
  enter_phase(s, "ChampSelect", Clock::now());
  // Assigned after enter_phase, so the literal session stands whatever the phase change did to the
  // old one.
  s.session = call.json;
  return no_content();
}

// Stores a canned answer that handle_request gives instead of calling the route. Everything is
// checked before the lock, so a refused request changes nothing.
Reply put_override(Sim& sim, const Call& call) {
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("method") || !j["method"].is_string() || !j.contains("path") ||
      !j["path"].is_string()) {
    return bad_request("expected {\"method\", \"path\", \"status\", \"body\"}");
  }
  // The method is upper-cased to compare equal to Call::method, so get is stored as GET. Status
  // defaults to 200, and a missing or null body makes the answer go out without one.
  Override o{upper(j["method"].get<std::string>()), j["path"].get<std::string>(), 200,
             j.value("body", Json(nullptr))};
  if (j.contains("status")) {
    if (!j["status"].is_number_integer()) return bad_request("status must be an integer");
    o.status = j["status"].get<int>();
  }
  if (o.status < 100 || o.status > 599) return bad_request("status outside 100-599");
  std::lock_guard lock(sim.mutex);
  auto& list = sim.state.overrides;
  // Keeps at most one override for a method and path: a second PUT replaces the first instead of
  // being hidden behind it.
  std::erase_if(list, [&](const Override& x) { return x.method == o.method && x.path == o.path; });
  list.push_back(std::move(o));
  return no_content();
}

Reply delete_override(Sim& sim, const Call& call) {
  const auto method = call.params.find("method");
  const auto path = call.params.find("path");
  if (method == call.params.end() || path == call.params.end())
    return bad_request("expected ?method=...&path=...");
  std::lock_guard lock(sim.mutex);
  // The method is upper-cased here as well, since put_override stored it that way. The path has to
  // equal the stored text exactly, query string included.
  const auto removed = std::erase_if(sim.state.overrides, [&](const Override& x) {
    return x.method == upper(method->second) && x.path == path->second;
  });
  if (removed == 0) return error_reply(404, "No such override");
  return no_content();
}

// Parsing happens outside the lock, and a scenario that fails to parse leaves the current one
// running.
Reply load_scenario(Sim& sim, const Call& call) {
  auto parsed = parse_scenario(call.json);
  if (!parsed) return bad_request("scenario: " + parsed.error());
  std::lock_guard lock(sim.mutex);
  // Copied out first, because the next call moves the parsed scenario and the order in which
  // arguments are evaluated is not fixed.
  std::string name = parsed.value().name;
  start_scenario(sim.state, std::move(parsed).value(), std::move(name), Clock::now());
  return no_content();
}

// Queues a fault for handle_request to apply to client requests. Keys left out keep the defaults
// of Fault, and the path prefix is a plain text prefix, so an empty one fits every client path.
Reply add_fault(Sim& sim, const Call& call) {
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("path_prefix") || !j["path_prefix"].is_string())
    return bad_request("expected {\"path_prefix\", \"status\", \"delay_ms\", \"drop\", \"count\"}");
  Fault f;
  f.path_prefix = j["path_prefix"].get<std::string>();
  // Each pair holds a pointer into f, so the loop writes straight to the fault even though the
  // pair itself is copied.
  const std::pair<const char*, int*> ints[] = {{"status", &f.status}, {"count", &f.remaining}};
  for (auto [key, target] : ints) {
    if (!j.contains(key)) continue;
    if (!j[key].is_number_integer()) return bad_request(std::string(key) + " must be an integer");
    *target = j[key].get<int>();
  }
  if (j.contains("delay_ms")) {
    if (!j["delay_ms"].is_number_integer() || j["delay_ms"].get<std::int64_t>() < 0)
      return bad_request("delay_ms must be an integer >= 0");
    f.delay = Ms(j["delay_ms"].get<std::int64_t>());
  }
  if (j.contains("drop")) {
    if (!j["drop"].is_boolean()) return bad_request("drop must be a boolean");
    f.drop = j["drop"].get<bool>();
  }
  // Zero is let through on purpose, for faults that only delay or drop.
  if (f.status != 0 && (f.status < 100 || f.status > 599))
    return bad_request("status must be 0 (answer normally) or 100-599");
  // The count is lowered after each use and the fault removed at zero: with 2, the second matching
  // request is the last one affected.
  if (f.remaining < 1) return bad_request("count must be at least 1");
  std::lock_guard lock(sim.mutex);
  sim.state.faults.push_back(std::move(f));
  return no_content();
}

// Lists entries in order of arrival. Control requests are never logged, so reading the list does
// not lengthen it.
Reply requests(Sim& sim, const Call&) {
  std::lock_guard lock(sim.mutex);
  Json list = Json::array();
  for (const LoggedRequest& r : sim.state.log) {
    list.push_back({{"t_ms", r.t_ms},
                    {"t_us", r.t_us},
                    {"method", r.method},
                    {"path", r.path},
                    {"body", r.body}});
  }
  return json_reply(200, std::move(list));
}

// Null tells a caller that no penalty runs; a number is the seconds left, which is always above 0.
Json penalty_json(const State& s) {
  const auto left = penalty_remaining(s, Clock::now());
  return left ? Json(*left) : Json(nullptr);
}

// The lock is held while the whole document is built, so phase, step and penalty belong to the
// same moment.
Reply state(Sim& sim, const Call&) {
  std::lock_guard lock(sim.mutex);
  const State& s = sim.state;
  return json_reply(200, Json{{"phase", s.phase},
                              {"port", s.port},
                              {"token", s.token},
                              {"mode", s.scenario ? "scenario" : "manual"},
                              {"scenario", s.scenario ? Json(s.scenario_name) : Json(nullptr)},
                              {"step", scenario_step(s)},
                              {"penalty_remaining", penalty_json(s)}});
}

Reply event_stream_state(Sim& sim, const Call&) {
  if (!sim.events) return error_reply(500, "no event stream");
  return json_reply(200, Json{{"withheld", sim.events->withheld()},
                              {"subscribers", sim.events->subscribers()},
                              {"announced", sim.events->announced()}});
}

// The flag must be given explicitly as a boolean; there is no toggle and no default.
Reply set_event_stream(Sim& sim, const Call& call) {
  if (!sim.events) return error_reply(500, "no event stream");
  if (!call.json.is_object() || !call.json.contains("withheld") ||
      !call.json["withheld"].is_boolean())
    return bad_request("expected {\"withheld\": boolean}");
  sim.events->set_withheld(call.json["withheld"].get<bool>());
  return no_content();
}

// Any event, for the flood and the odd frames a real client sends.
Reply publish_event(Sim& sim, const Call& call) {
  if (!sim.events) return error_reply(500, "no event stream");
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("uri") || !j["uri"].is_string())
    return bad_request("expected {\"uri\": text, \"eventType\"?: text, \"data\"?: any}");
  // A missing eventType, or one that is not text, becomes Update instead of being refused.
  const std::string type = j.contains("eventType") && j["eventType"].is_string()
                               ? j["eventType"].get<std::string>()
                               : "Update";
  // Limited to 1 through 10,000, so 0 still publishes once and 50,000 publishes 10,000 times. A
  // value that is not an integer counts as 1.
  const int repeat = j.contains("repeat") && j["repeat"].is_number_integer()
                         ? std::clamp(j["repeat"].get<int>(), 1, 10'000)
                         : 1;
  const Json data = j.contains("data") ? j["data"] : Json(nullptr);
  // Each round is a publish call of its own with the same uri, type and data.
  for (int i = 0; i < repeat; ++i) sim.events->publish(j["uri"].get<std::string>(), type, data);
  return no_content();
}

// The account's champions: {"champions": [ids]} limits picks to these, null lifts the limit.
Reply put_owned(Sim& sim, const Call& call) {
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("champions") ||
      !(j["champions"].is_null() || j["champions"].is_array()))
    return bad_request("expected {\"champions\": [ids] or null}");
  std::optional<std::set<std::int64_t>> owned;
  if (j["champions"].is_array()) {
    owned.emplace();
    for (const Json& id : j["champions"]) {
      if (!id.is_number_integer()) return bad_request("champions holds a non-integer");
      owned->insert(id.get<std::int64_t>());
    }
  }
  std::lock_guard lock(sim.mutex);
  sim.state.owned = std::move(owned);
  return no_content();
}

// The next `count` locks answer 204 and change nothing.
Reply lock_not_taken(Sim& sim, const Call& call) {
  const Json& j = call.json;
  int count = 1;
  if (j.is_object() && j.contains("count")) {
    if (!j["count"].is_number_integer() || j["count"].get<int>() < 1)
      return bad_request("count must be an integer >= 1");
    count = j["count"].get<int>();
  }
  std::lock_guard lock(sim.mutex);
  sim.state.locks_not_taken = count;
  return no_content();
}

// The person at the client hovering ({"completed": false}) or locking a champion on their own
// open action of `type` (default pick), under the same rules as a PATCH.
Reply player_chooses(Sim& sim, const Call& call) {
  const Json& j = call.json;
  if (!j.is_object() || !j.contains("championId") || !j["championId"].is_number_integer())
    return bad_request("expected {\"championId\", \"completed\", \"type\"}");
  const std::string type =
      j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "pick";
  std::lock_guard lock(sim.mutex);
  State& s = sim.state;
  if (s.phase != "ChampSelect" || !s.session) return error_reply(404, "No active delegate");
  const Json& session = *s.session;
  const Json local = session.contains("localPlayerCellId") ? session["localPlayerCellId"] : Json();
  std::optional<Json> action_id;
  if (session.contains("actions") && session["actions"].is_array()) {
    for (const Json& group : session["actions"]) {
      if (!group.is_array()) continue;
      for (const Json& a : group) {
        if (action_id || !a.is_object() || !a.contains("id") || a.value("type", Json()) != type ||
            a.value("actorCellId", Json()) != local || a.value("completed", Json()) == true)
          continue;
        action_id = a["id"];
      }
    }
  }
  if (!action_id || !action_id->is_number_integer())
    return error_reply(404, "The player has no open " + type + " action");
  const bool commit = j.contains("completed") && j["completed"] == true;
  const Json body = {{"championId", j["championId"]}, {"completed", commit}};
  if (auto refusal = patch_action(*s.session, action_id->get<std::int64_t>(), body, s.owned))
    return error_reply(refusal->status, refusal->message);
  return no_content();
}

}  // namespace

void add_control_routes(Router& router) {
  router.add("POST", "/sim/phase", set_phase);
  router.add("PUT", "/sim/session", put_session);
  router.add("PUT", "/sim/override", put_override);
  router.add("DELETE", "/sim/override", delete_override);
  router.add("POST", "/sim/scenario", load_scenario);
  router.add("POST", "/sim/faults", add_fault);
  router.add("PUT", "/sim/owned", put_owned);
  router.add("POST", "/sim/lock-not-taken", lock_not_taken);
  router.add("POST", "/sim/player/choose", player_chooses);
  router.add("GET", "/sim/requests", requests);
  router.add("DELETE", "/sim/requests", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    sim.state.log.clear();
    if (sim.events) sim.events->clear_announced();
    return no_content();
  });
  router.add("POST", "/sim/reset", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    reset_state(sim.state);
    return no_content();
  });
  router.add("GET", "/sim/state", state);
  router.add("GET", "/sim/events", event_stream_state);
  router.add("PUT", "/sim/events", set_event_stream);
  router.add("POST", "/sim/events/publish", publish_event);
  // Runs without the state lock: the main thread takes it while it swaps the listener.
  router.add("POST", "/sim/restart", [](Sim& sim, const Call&) {
    std::optional<Restarted> restarted = sim.restart();
    if (!restarted) return error_reply(500, "restart failed");
    Reply reply = json_reply(200, restarted->answer);
    reply.after_sent = std::move(restarted->retire_previous);
    return reply;
  });
}

}  // namespace brisvane::lcusim
