#pragma once

// Turning the champion names the player typed into champion ids, by the champion summary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/champ_select_client.hpp"
#include "engine/champion_choices.hpp"

namespace brisvane::engine {

// The six optional ids of a ChampionChoices, in the same order. Absent: empty or unmatched name.
struct ResolvedChoices {
  std::optional<std::int64_t> pick;
  std::optional<std::int64_t> pick_backup;
  std::optional<std::int64_t> pick_third;
  std::optional<std::int64_t> ban;
  std::optional<std::int64_t> ban_backup;
  std::optional<std::int64_t> ban_third;

  bool operator==(const ResolvedChoices&) const = default;
};

// Lower-cased (full Unicode) with everything but letters and digits dropped, so "Kai'Sa",
// "kai sa" and "KAISA" compare equal.
std::string normalize_champion_name(std::string_view name);

// Looks `name` up among the entries of a champion summary: an exact match of the normalised
// names first, then either name beginning with the other, then either containing the other, each
// pass in array order. Only entries with an integer id above 0 and a name that keeps at least one
// letter or digit take part, and a query without letters or digits matches nothing: an empty
// text would otherwise begin, and be contained in, every name.
std::optional<std::int64_t> resolve_in_summary(const std::vector<Json>& summary,
                                               std::string_view name);

// One summary request for a name; none for a name with nothing to match.
std::optional<std::int64_t> resolve_champion(ChampSelectClient& client, std::string_view name);
// One summary request for all six names; none when no name has anything to match.
ResolvedChoices resolve_choices(ChampSelectClient& client, const ChampionChoices& choices);

// "Some(157)" or "None", as the status texts show a resolved id.
std::string format_resolved(const std::optional<std::int64_t>& id);

}  // namespace brisvane::engine
