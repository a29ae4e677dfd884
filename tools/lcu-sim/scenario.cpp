#include "scenario.hpp"

#include <cmath>
#include <string_view>

namespace brisvane::lcusim {
namespace {

using Failure = util::Result<Scenario, std::string>;

// 420 passes but 420.0 does not: the JSON library stores a number written with a fraction as a
// float.
bool is_int(const Json& v) {
  return v.is_number_integer();
}

// Returns nothing on success and an error text otherwise. On an error `m` may be half filled, so
// the caller must not keep it.
std::optional<std::string> read_member(const Json& j, MemberPlan& m, double scale) {
  if (!j.is_object()) return "team member is not an object";
  if (!j.contains("cell") || !is_int(j["cell"])) return "team member needs an integer cell";
  m.cell = j["cell"].get<int>();
  if (m.cell < 0 || m.cell > 9) return "cell outside 0-9";
  if (j.contains("position")) {
    if (!j["position"].is_string()) return "position is not text";
    m.position = j["position"].get<std::string>();
  }
  // Each key is paired with the field it fills; an absent key leaves that field at 0.
  for (auto [key, target] : {std::pair{"ban", &m.ban}, std::pair{"pick", &m.pick}}) {
    if (!j.contains(key)) continue;
    if (!is_int(j[key])) return std::string(key) + " is not an integer champion id";
    *target = j[key].get<std::int64_t>();
  }
  // Scaled here and nowhere else, rounded to the nearest millisecond: 1500 with a time_scale of
  // 0.5 becomes 750 ms.
  for (auto [key, target] :
       {std::pair{"ban_delay_ms", &m.ban_delay}, std::pair{"pick_delay_ms", &m.pick_delay}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_number() || j[key].get<double>() < 0) return std::string(key) + " is not >= 0";
    *target = Ms(static_cast<std::int64_t>(std::llround(j[key].get<double>() * scale)));
  }
  return std::nullopt;
}

// An absent team is not an error and adds nothing to `out`. `red` is the side that every cell of
// this team has to be on.
std::optional<std::string> read_team(const Json& doc, const char* key, std::vector<MemberPlan>& out,
                                     bool red, double scale) {
  if (!doc.contains(key)) return std::nullopt;
  if (!doc[key].is_array()) return std::string(key) + " is not an array";
  std::set<int> cells;
  for (const Json& j : doc[key]) {
    MemberPlan m;
    if (auto error = read_member(j, m, scale)) return std::string(key) + ": " + *error;
    if (is_red_side(m.cell) != red) return std::string(key) + ": cell on the wrong side";
    // insert() reports false for a cell already in the set. Checking within one team is enough,
    // since the two teams cannot share a side.
    if (!cells.insert(m.cell).second) return std::string(key) + ": repeated cell";
    out.push_back(std::move(m));
  }
  return std::nullopt;
}

}  // namespace

util::Result<Scenario, std::string> parse_scenario(const Json& doc) {
  if (!doc.is_object()) return Failure::failure("scenario is not a JSON object");
  Scenario s;
  if (doc.contains("name") && doc["name"].is_string()) s.name = doc["name"].get<std::string>();

  double scale = 1.0;
  if (doc.contains("time_scale")) {
    if (!doc["time_scale"].is_number() || !(doc["time_scale"].get<double>() > 0))
      return Failure::failure("time_scale must be a number above 0");
    scale = doc["time_scale"].get<double>();
  }
  if (doc.contains("queue_id")) {
    if (!is_int(doc["queue_id"])) return Failure::failure("queue_id is not an integer");
    s.queue_id = doc["queue_id"].get<std::int64_t>();
  }
  if (doc.contains("mode")) {
    const Json& mode = doc["mode"];
    if (mode == "draft") {
      s.kind = DraftKind::draft;
    } else if (mode == "blind") {
      s.kind = DraftKind::blind;
    } else {
      return Failure::failure("mode must be \"draft\" or \"blind\"");
    }
  }
  if (doc.contains("local_cell")) {
    if (!is_int(doc["local_cell"])) return Failure::failure("local_cell is not an integer");
    s.local_cell = doc["local_cell"].get<int>();
  }
  if (s.local_cell < 0 || s.local_cell > 9) return Failure::failure("local_cell outside 0-9");
  if (doc.contains("start_phase")) {
    if (doc["start_phase"] != "Lobby" && doc["start_phase"] != "None")
      return Failure::failure("start_phase must be \"Lobby\" or \"None\"");
    s.start_phase = doc["start_phase"].get<std::string>();
  }

  const bool red = is_red_side(s.local_cell);
  if (auto e = read_team(doc, "my_team", s.my_team, red, scale)) return Failure::failure(*e);
  if (auto e = read_team(doc, "their_team", s.their_team, !red, scale)) return Failure::failure(*e);
  bool has_local = false;
  for (const auto& m : s.my_team) has_local = has_local || m.cell == s.local_cell;
  if (!has_local) s.my_team.insert(s.my_team.begin(), MemberPlan{s.local_cell, ""});

  if (doc.contains("durations_ms")) {
    const Json& d = doc["durations_ms"];
    if (!d.is_object()) return Failure::failure("durations_ms is not an object");
    const std::pair<const char*, Ms*> fields[] = {
        {"ready_check_delay", &s.durations.ready_check_delay},
        {"ready_check", &s.durations.ready_check},
        {"accept_to_champ_select", &s.durations.accept_to_champ_select},
        {"planning", &s.durations.planning},
        {"ban_turn", &s.durations.ban_turn},
        {"ban_reveal", &s.durations.ban_reveal},
        {"pick_turn", &s.durations.pick_turn},
        {"finalization", &s.durations.finalization},
        {"game_start", &s.durations.game_start},
        {"game", &s.durations.game},
        {"dodge_penalty", &s.durations.dodge_penalty},
    };
    for (auto [key, target] : fields) {
      if (!d.contains(key)) continue;
      if (!d[key].is_number() || d[key].get<double>() < 0)
        return Failure::failure(std::string("durations_ms.") + key + " is not >= 0");
      *target = Ms(static_cast<std::int64_t>(std::llround(d[key].get<double>())));
    }
    if (d.contains("player_accepts")) {
      if (!d["player_accepts"].is_number() || d["player_accepts"].get<double>() < 0)
        return Failure::failure("durations_ms.player_accepts is not >= 0");
      s.durations.player_accepts =
          Ms(static_cast<std::int64_t>(std::llround(d["player_accepts"].get<double>() * scale)));
    }
  }
  // Defaults and given values alike are scaled, so one factor speeds up the whole flow.
  for (Ms* d : {&s.durations.ready_check_delay, &s.durations.ready_check,
                &s.durations.accept_to_champ_select, &s.durations.planning, &s.durations.ban_turn,
                &s.durations.ban_reveal, &s.durations.pick_turn, &s.durations.finalization,
                &s.durations.game_start, &s.durations.game, &s.durations.dodge_penalty}) {
    *d = Ms(static_cast<std::int64_t>(std::llround(static_cast<double>(d->count()) * scale)));
  }
  if (s.kind == DraftKind::blind) s.durations.planning = Ms(0);

  if (doc.contains("hover_locks_at_turn_end")) {
    if (!doc["hover_locks_at_turn_end"].is_boolean())
      return Failure::failure("hover_locks_at_turn_end is not a boolean");
    s.hover_locks_at_turn_end = doc["hover_locks_at_turn_end"].get<bool>();
  }
  if (doc.contains("owned_champions")) {
    if (!doc["owned_champions"].is_array())
      return Failure::failure("owned_champions is not an array");
    std::set<std::int64_t> owned;
    for (const Json& id : doc["owned_champions"]) {
      if (!is_int(id)) return Failure::failure("owned_champions holds a non-integer");
      owned.insert(id.get<std::int64_t>());
    }
    s.owned_champions = std::move(owned);
  }
  return s;
}

}  // namespace brisvane::lcusim
