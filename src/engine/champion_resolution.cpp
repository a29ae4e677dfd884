/*
 * Matches typed champion names to ids. Names and summary entries go through the same
 * normalisation, and the match is then tried from strict to loose: equal, prefix, substring. The
 * client-facing functions check first that there is something to match, so that blank choices cost
 * no request.
 */
#include "engine/champion_resolution.hpp"

#include <algorithm>
#include <iterator>

#include "util/text.hpp"

namespace brisvane::engine {

namespace {

// Decodes one code point of valid UTF-8 (the lower-casing always hands back valid UTF-8) and
// advances `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  // The lead byte gives the number of continuation bytes, and each of those adds six bits. For C3
  // A9, extra is 1 and cp goes from 3 to (3 << 6) | 0x29 = 0xE9.
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  char32_t cp = lead;
  if (lead >= 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  }
  ++pos;
  // The size check keeps a sequence cut short from reading past the end.
  for (int i = 0; i < extra && pos < text.size(); ++i, ++pos) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos]) & 0x3F);
  }
  return cp;
}

bool begins_with_either(std::string_view a, std::string_view b) {
  return a.starts_with(b) || b.starts_with(a);
}

bool contains_either(std::string_view a, std::string_view b) {
  return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

}  // namespace

std::string normalize_champion_name(std::string_view name) {
  const std::string lowered = util::to_lower(name);
  std::string kept;
  kept.reserve(lowered.size());
  for (std::size_t pos = 0; pos < lowered.size();) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(lowered, pos);
    // Copies the original bytes of the code point. The offsets belong to the lowered text, whose
    // length can differ from that of the name.
    if (util::is_letter_or_digit(cp)) kept.append(lowered, start, pos - start);
  }
  return kept;
}

std::optional<std::int64_t> resolve_in_summary(const std::vector<Json>& summary,
                                               std::string_view name) {
  const std::string query = normalize_champion_name(name);
  if (query.empty()) return std::nullopt;

  // Entry names are normalised once, when the first pass reaches them.
  struct Candidate {
    std::int64_t id;
    std::string name;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(summary.size());
  for (const Json& entry : summary) {
    const auto id = util::int_field(entry, "id");
    if (!id || *id <= 0) continue;
    std::string normalized = normalize_champion_name(util::text_field(entry, "name").value_or(""));
    if (normalized.empty()) continue;
    // Returning here while still collecting is sound because the looser passes start only after
    // every entry was tested for equality.
    if (normalized == query) return *id;
    candidates.push_back({*id, std::move(normalized)});
  }
  // Works both ways: "kai" finds "kaisa", and a longer query finds a name it begins with. The
  // first such entry in summary order wins.
  for (const Candidate& c : candidates) {
    if (begins_with_either(c.name, query)) return c.id;
  }
  for (const Candidate& c : candidates) {
    if (contains_either(c.name, query)) return c.id;
  }
  return std::nullopt;
}

std::optional<std::int64_t> resolve_champion(ChampSelectClient& client, std::string_view name) {
  if (normalize_champion_name(name).empty()) return std::nullopt;
  const auto summary = client.champion_summary();
  if (!summary || summary->empty()) return std::nullopt;
  return resolve_in_summary(*summary, name);
}

ResolvedChoices resolve_choices(ChampSelectClient& client, const ChampionChoices& choices) {
  const std::string* names[] = {&choices.pick, &choices.pick_backup, &choices.pick_third,
                                &choices.ban,  &choices.ban_backup,  &choices.ban_third};
  // A single usable name is enough to justify the request.
  const bool any = std::any_of(std::begin(names), std::end(names), [](const std::string* name) {
    return !normalize_champion_name(*name).empty();
  });
  if (!any) return {};
  // One summary serves all six names.
  const auto summary = client.champion_summary();
  // Without a summary all six ids stay absent, just as if no name had matched.
  if (!summary || summary->empty()) return {};
  const auto resolve = [&](const std::string& name) { return resolve_in_summary(*summary, name); };
  return ResolvedChoices{
      .pick = resolve(choices.pick),
      .pick_backup = resolve(choices.pick_backup),
      .pick_third = resolve(choices.pick_third),
      .ban = resolve(choices.ban),
      .ban_backup = resolve(choices.ban_backup),
      .ban_third = resolve(choices.ban_third),
  };
}

std::string format_resolved(const std::optional<std::int64_t>& id) {
  return id ? "Some(" + std::to_string(*id) + ")" : "None";
}

}  // namespace brisvane::engine
