#include "engine/champion_resolution.hpp"

#include <gtest/gtest.h>

#include "fake_champ_select_client.hpp"

namespace brisvane::engine {
namespace {

using testing::FakeChampSelectClient;

// A slice of the real summary, in an order that makes the passes matter: an entry without a name
// and the "None" entry first, Akshan (contains "sha") before Shaco (begins with "sha").
std::vector<Json> summary() {
  return Json::parse(R"([
    {"id": 999},
    {"id": -1, "name": "None"},
    {"id": 0, "name": "Zero"},
    {"id": 5.0, "name": "Float"},
    {"id": "7", "name": "Stringid"},
    {"id": 166, "name": "Akshan"},
    {"id": 35, "name": "Shaco"},
    {"id": 145, "name": "Kai'Sa"},
    {"id": 36, "name": "Dr. Mundo"},
    {"id": 20, "name": "Nunu & Willump"},
    {"id": 17, "name": "Teemo"},
    {"id": 136, "name": "Aurelion Sol"},
    {"id": 62, "name": "Wukong"},
    {"id": 62, "name": "Wukong"},
    {"id": 4, "name": "Twisted Fate"}
  ])")
      .get<std::vector<Json>>();
}

TEST(NormalizeChampionName, LowerCasesAndKeepsOnlyLettersAndDigits) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Kai'Sa", "kaisa"},      {"  Dr. Mundo ", "drmundo"}, {"Nunu & Willump", "nunuwillump"},
      {"K'Sante 2", "ksante2"}, {"ÉLISE", "élise"},  // full Unicode lower-casing, accents kept
      {"ΣΟΦΙΑ", "σοφια"},                            // not only Latin
      {"...'' --", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_champion_name(c.name), c.expected) << c.name;
  }
}

TEST(ResolveInSummary, ThreePassesInArrayOrder) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> expected;
  } cases[] = {
      // Letter case, spaces and punctuation do not matter.
      {"kaisa", 145},
      {"KAI SA", 145},
      {"Kai'Sa", 145},
      {"dr.mundo", 36},
      {"DR MUNDO", 36},
      // Prefix pass, even though Akshan comes first and contains "sha".
      {"sha", 35},
      // A longer name that begins with a whole entry name.
      {"Teemo the Scout", 17},
      {"nunu", 20},
      // Contains pass.
      {"fate", 4},
      {"kong", 62},
      // Ids 0 and -1, and ids that are not integers, never resolve.
      {"None", std::nullopt},
      {"Zero", std::nullopt},
      {"Float", std::nullopt},
      {"Stringid", std::nullopt},
      // Nothing to match: an empty text would begin every name.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"'.'", std::nullopt},
      {"Yasuo", std::nullopt},
  };
  const auto entries = summary();
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_in_summary(entries, c.name), c.expected) << '"' << c.name << '"';
  }
}

TEST(ResolveInSummary, ExactMatchBeatsAnEarlierPrefixMatchWhichBeatsALaterOne) {
  const auto entries = Json::parse(R"([{"id": 1, "name": "Vi"}, {"id": 2, "name": "Viego"},
                                       {"id": 3, "name": "Vie"}])")
                           .get<std::vector<Json>>();
  EXPECT_EQ(resolve_in_summary(entries, "vie"), 3);
  // "vieg" begins with the whole of "vi", which comes first.
  EXPECT_EQ(resolve_in_summary(entries, "vieg"), 1);
  EXPECT_EQ(resolve_in_summary(entries, "Viego"), 2);
}

TEST(ResolveChampion, OneSummaryRequestPerResolutionAndNoneForNothingToMatch) {
  FakeChampSelectClient client;
  client.summary_answer = summary();
  EXPECT_EQ(resolve_champion(client, ""), std::nullopt);
  EXPECT_EQ(resolve_champion(client, "  "), std::nullopt);
  EXPECT_EQ(client.summary_requests, 0);
  EXPECT_EQ(resolve_champion(client, "wukong"), 62);
  EXPECT_EQ(client.summary_requests, 1);

  const ChampionChoices choices{"Kai'Sa", "", "Teemo", "Shaco", "nobody", "Dr Mundo"};
  const ResolvedChoices expected{145, std::nullopt, 17, 35, std::nullopt, 36};
  EXPECT_EQ(resolve_choices(client, choices), expected);
  EXPECT_EQ(client.summary_requests, 2);  // one for all six names

  EXPECT_EQ(resolve_choices(client, ChampionChoices{"", " ", "", "'", "", ""}), ResolvedChoices{});
  EXPECT_EQ(client.summary_requests, 2);  // nothing to match: nothing asked
}

TEST(ResolveChampion, UnreadableOrEmptySummaryResolvesNothing) {
  FakeChampSelectClient client;
  client.summary_answer = std::nullopt;
  EXPECT_EQ(resolve_champion(client, "Teemo"), std::nullopt);
  client.summary_answer = std::vector<Json>{};
  EXPECT_EQ(resolve_champion(client, "Teemo"), std::nullopt);
}

TEST(FormatResolved, SomeOrNone) {
  EXPECT_EQ(format_resolved(157), "Some(157)");
  EXPECT_EQ(format_resolved(std::nullopt), "None");
}

}  // namespace
}  // namespace brisvane::engine
