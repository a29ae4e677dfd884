// The champion list against the League client simulator.

#include "champions/champion_list.hpp"

#include <gtest/gtest.h>

#include "lcu/lcu_client.hpp"
#include "support/lcu_sim_process.hpp"

namespace brisvane::champions {
namespace {

using testsupport::LcuSimProcess;
using util::Json;

TEST(ChampionList, SortsTheClientsNamesByteWiseAndDropsThePlaceholder) {
  LcuSimProcess sim;
  const lcu::LcuConnector connector(sim.command_line_source(), sim.ca_pem());

  // The simulator's own summary has the id -1 "None" entry and repeated names.
  const auto defaults = get_champion_list(connector);
  ASSERT_TRUE(defaults.ok()) << defaults.error();
  EXPECT_GT(defaults.value().size(), 100u);
  EXPECT_TRUE(std::is_sorted(defaults.value().begin(), defaults.value().end()));
  EXPECT_EQ(std::count(defaults.value().begin(), defaults.value().end(), "None"), 0);

  // Entries must drop out for an id of -1 or 0, an id given as text or as 904.0, and an empty or
  // absent name. Repeats are kept, so Yuumi appears twice in the result.
  sim.put_override("GET", lcu::paths::kChampionSummary, 200, Json::parse(R"([
    {"id": -1, "name": "None", "alias": "None", "squarePortraitPath": "/x/-1.png", "roles": []},
    {"id": 266, "name": "Aatrox", "alias": "Aatrox", "roles": ["fighter"]},
    {"id": 62, "name": "Wukong", "alias": "MonkeyKing"},
    {"id": 145, "name": "Kai'Sa", "alias": "Kaisa"},
    {"id": "7", "name": "LeBlanc"},
    {"id": 3, "name": ""},
    {"id": 0, "name": "Zero"},
    {"id": 350, "name": "Yuumi"},
    {"id": 350, "name": "Yuumi"},
    {"id": 901, "name": "Évora"},
    {"id": 902, "name": "aardvark"},
    {"id": 903},
    {"id": 904.0, "name": "Float"}
  ])"));
  const auto list = get_champion_list(connector);
  ASSERT_TRUE(list.ok()) << list.error();
  // Byte order puts capitals before small letters, so "aardvark" (0x61) follows "Yuumi" (0x59),
  // and "Évora" comes last because its first UTF-8 byte is 0xC3. The name is listed, not the
  // alias: Wukong, not MonkeyKing.
  EXPECT_EQ(list.value(), (std::vector<std::string>{"Aatrox", "Kai'Sa", "Wukong", "Yuumi", "Yuumi",
                                                    "aardvark", "Évora"}));

  // A status 200 answer whose JSON is an object instead of an array must give an error, not an
  // empty list.
  sim.put_override("GET", lcu::paths::kChampionSummary, 200, Json{{"data", Json::array()}});
  const auto not_a_list = get_champion_list(connector);
  ASSERT_FALSE(not_a_list.ok());
  EXPECT_EQ(not_a_list.error(), "Failed to fetch champion list");
}

TEST(ChampionList, WithoutAClientSaysLcuNotFound) {
  // No simulator is started here, so the failure is in finding the client and has its own text,
  // unlike the bad answer above.
  const lcu::LcuConnector nobody(platform::fixed_command_line_source(std::string()), "");
  const auto list = get_champion_list(nobody);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error(), "LCU not found");
}

}  // namespace
}  // namespace brisvane::champions
