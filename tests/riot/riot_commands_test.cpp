// The Riot commands through the bridge against the Riot stand-in and the document store
// emulator: the stored key, friends, the leaderboard and ban suggestions.
#include <gtest/gtest.h>

#include "account/typed_values.hpp"
#include "net/loopback_server.hpp"
#include "riot/riot_bridge.hpp"
#include "riot/riot_key.hpp"
#include "riot_sim.hpp"

namespace brisvane::riot {
namespace {

using nlohmann::ordered_json;
using testing::RiotBridge;
using util::Json;

const std::string kKey = "RGAPI-test-valid";
const std::string kExpiredKey = "RGAPI-test-expired";
const std::string kMe = "me-puuid";

// Level 30 and icon 11 are fixed here and come back in the expected leaderboard rows. Without
// leagues the player counts as unranked. The match ids are left out; data_with_games adds them to
// the first player.
Json player(const std::string& puuid, const std::string& name, const std::string& tag,
            const std::string& platform, Json leagues = Json::array()) {
  return {{"puuid", puuid},
          {"gameName", name},
          {"tagLine", tag},
          {"platform", platform},
          {"summonerLevel", 30},
          {"profileIconId", 11},
          {"leagues", std::move(leagues)}};
}

Json solo(const std::string& tier, const std::string& rank, int lp, int wins, int losses) {
  return Json::array({{{"queueType", "RANKED_FLEX_SR"},
                       {"tier", "DIAMOND"},
                       {"rank", "I"},
                       {"leaguePoints", 99},
                       {"wins", 1},
                       {"losses", 1}},
                      {{"queueType", "RANKED_SOLO_5x5"},
                       {"tier", tier},
                       {"rank", rank},
                       {"leaguePoints", lp},
                       {"wins", wins},
                       {"losses", losses}}});
}

Json participant(const std::string& puuid, const std::string& champion, int team,
                 const std::string& position, bool win) {
  return {{"puuid", puuid},
          {"championName", champion},
          {"teamId", team},
          {"teamPosition", position},
          {"win", win}};
}

// A ranked game: the player on `mine` in `position`, the lane opponent on `theirs`, fillers
// elsewhere (a filler on the player's own team shares no position with anyone).
Json lane_game(const std::string& mine, const std::string& position, const std::string& theirs,
               bool won) {
  // The order of the participants matters: index 1 is the player and index 3 the lane opponent,
  // and a test edits index 3 directly. Use neither "TOP" nor "UTILITY" as the position: with
  // "TOP", Garen would share it as a second opponent, and with "UTILITY" the ally would share it
  // too. An empty position leaves the player and the opponent with equal blanks, which must not be
  // taken for a lane.
  Json parts = Json::array({participant("ally", "Lulu", 100, "UTILITY", won),
                            participant(kMe, mine, 100, position, won),
                            participant("enemy-top", "Garen", 200, "TOP", !won),
                            participant("enemy-lane", theirs, 200, position, !won)});
  return {{"metadata", {{"matchId", ""}}}, {"info", {{"queueId", 420}, {"participants", parts}}}};
}

// The two champions, the shared position and the result are all that varies between games;
// lane_game fills in the rest. Tests write these as brace lists, so the field order is part of how
// they read.
struct Game {
  std::string mine, position, theirs;
  bool won;
};

// The player (Zephyrix#NA1 on na1) with these ranked games, newest first.
Json data_with_games(const std::vector<Game>& games) {
  // The player must stay first in "players", since the match ids are attached to index 0 below. A
  // test that replaces the whole list also drops those ids.
  Json data = {{"keys", {{"valid", {kKey}}, {"expired", {kExpiredKey}}}},
               {"players", Json::array({player(kMe, "Zephyrix", "NA1", "na1")})},
               {"matches", Json::object()}};
  Json ids = Json::array();
  // Ids follow the index, so games[0] becomes NA1_1000, games[49] NA1_1049 and games[50] NA1_1050.
  // Tests use these ids to reach into one match or to check that it was not requested.
  for (std::size_t i = 0; i < games.size(); ++i) {
    const std::string id = "NA1_" + std::to_string(1000 + i);
    data["matches"][id] =
        lane_game(games[i].mine, games[i].position, games[i].theirs, games[i].won);
    ids.push_back(id);
  }
  data["players"][0]["matchIds"] = ids;
  return data;
}

// The assertion ends just this helper when it fails; the calling test is marked failed but runs
// on. Fields must already be in the store's typed form, as text_value and its siblings build them.
void store_key(const Json& fields) {
  ASSERT_TRUE(testing::owner_write(kRiotKeyPath, fields));
}

class RiotCommands : public ::testing::Test {
 protected:
  void start(Json data) {
    sim_ = std::make_unique<riotsim::RiotSim>(std::move(data));
    sim_->start();
    store_key({{"key", account::text_value(kKey)}});
    bridge_ = std::make_unique<RiotBridge>(config());
  }

  RiotConfig config() const {
    return {sim_->url_template(), "https://portal.test", testing::EmulatorPeer::get().docstore(),
            ""};
  }

  // A player with a user record and a token.
  testing::TestAccount signed_in(const char* prefix) {
    // The record is written with owner rights and holds just the email, so the account is no
    // operator until a test adds is_admin. This touches neither sim_ nor bridge_, which lets a
    // test sign in once and then call start several times.
    auto account = testing::sign_up(prefix);
    EXPECT_TRUE(testing::owner_write(account::document_path("users", account.uid),
                                     {{"email", account::text_value(account.email)}}));
    return account;
  }

  // The region goes out in upper case although the player's platform is stored as "na1", so every
  // successful call through this helper also shows that the region's letter case does not matter.
  ordered_json suggestions(const std::string& pick, const std::string& backup,
                           const std::string& token) {
    return bridge_->value("get_ban_suggestions", {{"summonerName", "Zephyrix"},
                                                  {"tagLine", "NA1"},
                                                  {"region", "NA1"},
                                                  {"pickChamp", pick},
                                                  {"pickBackup", backup},
                                                  {"idToken", token}});
  }

  // With the default empty name the player gets no row of their own and the board holds just the
  // stored friends.
  ordered_json leaderboard(const testing::TestAccount& account, const std::string& name = "",
                           const std::string& tag = "", const std::string& region = "na1") {
    return bridge_->value("fetch_leaderboard", {{"uid", account.uid},
                                                {"idToken", account.id_token},
                                                {"selfName", name},
                                                {"selfTag", tag},
                                                {"selfRegion", region}});
  }

  // Counts by plain substring over everything received since the last start, adding 0 or 1 for
  // each request. A short piece also matches longer paths: "/matches/NA1_" counts the request for
  // any such match, but not the id list, whose path goes on with "by-puuid".
  std::size_t requests_to(const std::string& piece) const {
    std::size_t n = 0;
    for (const auto& seen : sim_->requests()) n += seen.target.find(piece) != std::string::npos;
    return n;
  }

  // Declared before bridge_ so that it is destroyed after it: members go in reverse order, and the
  // bridge never outlives the server it points at.
  std::unique_ptr<riotsim::RiotSim> sim_;
  std::unique_ptr<RiotBridge> bridge_;
};

// The two commands word the same missing key differently, so the texts are kept apart and compared
// whole.
constexpr const char* kBoardNoKey = "No Riot API key. Admin must set one in Admin Panel → 🔑 Riot.";
constexpr const char* kBansNoKey =
    "No Riot API key set. Admin must add one in Admin Panel → Riot API.";

// Each case breaks the read of the key in another way, and both commands must then answer as if no
// key had been set, without contacting Riot.
TEST_F(RiotCommands, EveryFailedKeyReadIsAMissingKeyForBothCommands) {
  start(data_with_games({{"Ahri", "MIDDLE", "Zed", false}}));
  auto account = signed_in("nokey");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string token;
  };
  // The cases run in this order on one shared key document. The last one puts the valid key back
  // first, so the empty token is the sole reason left for its failure.
  const Case cases[] = {
      {"no document",
       [] {
         auto store =
             account::DocumentStore::open(testing::EmulatorPeer::get().docstore(), "owner");
         ASSERT_TRUE(store.value().remove(kRiotKeyPath));
       },
       account.id_token},
      {"no key field",
       [] {
         store_key({{"updated", account::text_value("1")}});
       },
       account.id_token},
      {"key not text",
       [] {
         // The field exists but holds a number, which must neither be converted to text nor sent
         // as a key.
         store_key({{"key", account::u32_value(5)}});
       },
       account.id_token},
      {"refused by the rules (no token)",
       [] {
         store_key({{"key", account::text_value(kKey)}});
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // Called directly rather than through the leaderboard helper, because that one sends the
    // account's own token and here the token is part of the case.
    auto board = bridge_->value("fetch_leaderboard", {{"uid", account.uid},
                                                      {"idToken", c.token},
                                                      {"selfName", "Zephyrix"},
                                                      {"selfTag", "NA1"},
                                                      {"selfRegion", "na1"}});
    EXPECT_EQ(board, ordered_json({{"success", false},
                                   {"message", kBoardNoKey},
                                   {"entries", ordered_json::array()}}));
    EXPECT_EQ(suggestions("Ahri", "", c.token)["message"], kBansNoKey);
  }
  // Checked once after the loop, since the log covers all the cases; a single request from any of
  // them would fail it.
  EXPECT_TRUE(sim_->requests().empty()) << "nothing reaches Riot without a key";

  // An unreachable document store reads the same way.
  RiotConfig offline = config();
  offline.docstore.base_url = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port());
  RiotBridge unreachable(offline);
  store_key({{"key", account::text_value(kKey)}});
  EXPECT_EQ(unreachable.value("get_ban_suggestions", {{"summonerName", "Zephyrix"},
                                                      {"tagLine", "NA1"},
                                                      {"region", "na1"},
                                                      {"pickChamp", "Ahri"},
                                                      {"pickBackup", ""},
                                                      {"idToken", account.id_token}})["message"],
            kBansNoKey);
}

// What makes an operator here is is_admin in the user record, written below with owner rights. The
// player account differs from the admin by lacking that field.
TEST_F(RiotCommands, OnlyAnOperatorSavesTheKeyAndAnEmptyKeyIsStillAKey) {
  start(data_with_games({{"Ahri", "MIDDLE", "Zed", false}}));
  auto player_account = signed_in("keyplayer");
  auto admin = signed_in("keyadmin");
  ASSERT_TRUE(testing::owner_write(
      account::document_path("users", admin.uid),
      {{"email", account::text_value(admin.email)}, {"is_admin", account::bool_value(true)}}));

  auto refused = bridge_->value("save_riot_key",
                                {{"riotKey", "RGAPI-mine"}, {"idToken", player_account.id_token}});
  EXPECT_EQ(refused, ordered_json({{"success", false},
                                   {"message", "Failed to save key — check Firestore rules."}}));
  // A refused save must leave the old value alone; this is still the key that start wrote.
  EXPECT_EQ(testing::owner_read(kRiotKeyPath).value()["fields"]["key"]["stringValue"], kKey);

  // Cut to whole seconds, like the stored time, so a save within the same second still satisfies
  // "not earlier than before". The upper bound of 60 seconds leaves room for a slow machine while
  // still catching a time in milliseconds.
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto saved = bridge_->value("save_riot_key", {{"riotKey", ""}, {"idToken", admin.id_token}});
  EXPECT_EQ(saved, ordered_json({{"success", true}, {"message", "Riot API key saved."}}));
  const Json fields = testing::owner_read(kRiotKeyPath).value()["fields"];
  // A save leaves exactly two fields, "key" and "updated". The empty key is stored as empty text,
  // not dropped.
  EXPECT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields["key"], account::text_value(""));
  // The time is kept as text holding a decimal number of seconds; stoll throws if it is anything
  // else, which fails the test too.
  const long long updated = std::stoll(fields["updated"]["stringValue"].get<std::string>());
  EXPECT_GE(updated, before);
  EXPECT_LE(updated, before + 60);

  // The empty key is sent, and Riot refuses it.
  EXPECT_EQ(suggestions("Ahri", "", player_account.id_token)["message"],
            "Invalid Riot API key. Please update it in Admin Panel.");
  // The leaderboard does not tell a refused key from an expired one: both show as "API key
  // expired" in the row, while the ban command has a text for each.
  EXPECT_EQ(leaderboard(player_account, "Zephyrix", "NA1")["entries"][0]["error"],
            "API key expired");
  // Guards the back() call on the next line, which is undefined on an empty list.
  ASSERT_FALSE(sim_->requests().empty());
  // The recorded token is optional, so this accepts both an empty key header and an absent one.
  EXPECT_FALSE(sim_->requests().back().token.value_or("").size());
}

// Covers an expired key, an unknown key and a key that cannot be sent at all, and checks each
// reply of both commands for traces of the key.
TEST_F(RiotCommands, KeyTroublesMapToTheirTextsAndTheKeyAppearsInNone) {
  start(data_with_games({{"Ahri", "MIDDLE", "Zed", false}}));
  auto account = signed_in("keytrouble");
  struct Case {
    std::string key;
    const char* board;
    const char* bans;
    bool reaches_riot;
  };
  // The last key contains a line break, which would begin a second header if it were sent as it
  // stands. The HTTP layer turns it down before sending, and its message names the header but not
  // the value.
  const Case cases[] = {
      {kExpiredKey, "API key expired", "API key expired. Please regenerate at https://portal.test.",
       true},
      {"RGAPI-unknown", "API key expired", "Invalid Riot API key. Please update it in Admin Panel.",
       true},
      {kKey + "\r\nX-Injected: 1", "Network: header is not a legal header value: X-Riot-Token",
       "Network error: header is not a legal header value: X-Riot-Token", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    store_key({{"key", account::text_value(c.key)}});
    // The log grows across the cases, so each one compares against its own starting count instead
    // of expecting zero.
    const auto seen_before = sim_->requests().size();
    auto board = leaderboard(account, "Zephyrix", "NA1");
    auto bans = suggestions("Ahri", "", account.id_token);
    EXPECT_EQ(board["entries"][0]["error"], c.board);
    EXPECT_EQ(bans["message"], c.bans);
    EXPECT_EQ(sim_->requests().size() > seen_before, c.reaches_riot);
    // Searching the whole reply for the shared beginning catches any of the three keys in any
    // field, including one that is cut short after it.
    EXPECT_EQ(board.dump().find("RGAPI"), std::string::npos);
    EXPECT_EQ(bans.dump().find("RGAPI"), std::string::npos);
  }
}

// Forces one status for every Riot call. The leaderboard reports it inside the player's row, the
// ban command as its message.
TEST_F(RiotCommands, RiotAnswersStatusesThatMapToTheirTexts) {
  start(data_with_games({{"Ahri", "MIDDLE", "Zed", false}}));
  auto account = signed_in("statuses");
  const std::tuple<int, const char*, const char*> cases[] = {
      {429, "Rate limited", "Rate limited. Wait a moment and try again."},
      {500, "Error 500", "Riot API error. Try again."},
  };
  for (const auto& [status, board, bans] : cases) {
    sim_->set_fail_status(status);
    EXPECT_EQ(leaderboard(account, "Zephyrix", "NA1")["entries"][0]["error"], board);
    EXPECT_EQ(suggestions("Ahri", "", account.id_token)["message"], bans);
  }
  // Zero ends the forced failure, so the next error comes from the data: no player is called
  // Nobody, and the lookup finds nothing.
  sim_->set_fail_status(0);
  EXPECT_EQ(bridge_->value("get_ban_suggestions", {{"summonerName", "Nobody"},
                                                   {"tagLine", "NA1"},
                                                   {"region", "na1"},
                                                   {"pickChamp", "Ahri"},
                                                   {"pickBackup", ""},
                                                   {"idToken", account.id_token}})["message"],
            "Summoner not found. Check name and tag (e.g. zephyrix#NA1).");
}

// Follows one list through adding, a refused duplicate, reading and removing, and finally checks
// the text stored in the user record.
TEST_F(RiotCommands, FriendsRoundTrip) {
  start(data_with_games({}));
  auto account = signed_in("friends");
  const Json ids = {{"uid", account.uid}, {"idToken", account.id_token}};
  // Copies the credentials before merging, so the arguments of one call do not leak into the next.
  auto with = [&](Json extra) {
    Json args = ids;
    args.update(extra);
    return args;
  };
  // The reply is a string holding JSON, not an array, and a user record without a list reads as
  // the empty list.
  EXPECT_EQ(bridge_->value("get_friends_list", ids), "[]");

  auto added =
      bridge_->value("add_friend", with({{"name", "Faker Fan"}, {"tag", "KR1"}, {"region", "kr"}}));
  EXPECT_EQ(added, ordered_json::parse(R"({"success": true, "message": "Friends saved.",
      "friends": [{"name": "Faker Fan", "tag": "KR1", "region": "kr"}]})"));
  // Name and tag identify a friend whatever their letter case, and the region plays no part:
  // "FAKER fan" with "kr1" on na1 clashes with "Faker Fan" with "KR1" on kr. The refusal still
  // returns the current list.
  auto duplicate = bridge_->value("add_friend",
                                  with({{"name", "FAKER fan"}, {"tag", "kr1"}, {"region", "na1"}}));
  EXPECT_EQ(duplicate, ordered_json::parse(R"({"success": false, "message": "Friend already added.",
      "friends": [{"name": "Faker Fan", "tag": "KR1", "region": "kr"}]})"));
  bridge_->value("add_friend", with({{"name", "Lumière"}, {"tag", "EUW"}, {"region", "euw1"}}));
  // The list keeps the order of adding, and "Lumière" comes back as plain UTF-8 rather than as an
  // escape sequence.
  EXPECT_EQ(
      bridge_->value("get_friends_list", ids),
      R"([{"name":"Faker Fan","tag":"KR1","region":"kr"},{"name":"Lumière","tag":"EUW","region":"euw1"}])");

  // The same Riot ID stored twice, in both stored forms and two regions: both go.
  ASSERT_TRUE(testing::owner_write(
      account::document_path("users", account.uid),
      {{"friends_json",
        account::text_value(
            R"([{"name":"Ahri Main","tag":"EUW","region":"euw1"},["B","2","kr"],["ahri main","euw","na1"]])")}}));
  // Removal takes no region and drops every entry with that name and tag, here the first and third
  // of three. The survivor was stored as a bare array and returns as an object with named fields.
  auto removed = bridge_->value("remove_friend", with({{"name", "AHRI MAIN"}, {"tag", "Euw"}}));
  EXPECT_EQ(removed["friends"], ordered_json::parse(R"([{"name":"B","tag":"2","region":"kr"}])"));
  // Removing someone who is not in the list counts as a normal save, not an error.
  auto none = bridge_->value("remove_friend", with({{"name", "Ghost"}, {"tag", "0"}}));
  EXPECT_EQ(none["message"], "Friends saved.");
  // The older array form is gone from the store as well: saving writes every remaining entry as an
  // object.
  EXPECT_EQ(testing::owner_read(account::document_path("users", account.uid))
                .value()["fields"]["friends_json"],
            account::text_value(R"([{"name":"B","tag":"2","region":"kr"}])"));
}

TEST_F(RiotCommands, AListThatFailsToLoadIsNeverReplaced) {
  start(data_with_games({}));
  auto account = signed_in("badlist");
  const Json ids = {{"uid", account.uid}, {"idToken", account.id_token}};
  // In the first list one entry lacks its region, and that alone makes the whole list fail to
  // load, good entry included. The second is not JSON at all.
  for (const char* stored :
       {R"([{"name":"A","tag":"1","region":"na1"},{"name":"B","tag":"2"}])", "{oops"}) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(testing::owner_write(account::document_path("users", account.uid),
                                     {{"friends_json", account::text_value(stored)}}));
    // Reading shows the same "[]" as for a player without friends, so this reply alone does not
    // reveal a damaged list.
    EXPECT_EQ(bridge_->value("get_friends_list", ids), "[]");
    Json add = ids;
    add.update(Json{{"name", "C"}, {"tag", "3"}, {"region", "na1"}});
    // Were the failed load treated as an empty list, adding C would store a list of one and lose
    // what was there. The command has to fail instead, and the stored text is compared afterwards.
    auto added = bridge_->value("add_friend", add);
    EXPECT_EQ(added["success"], false);
    EXPECT_EQ(added["friends"], ordered_json::array());
    Json remove = ids;
    remove.update(Json{{"name", "A"}, {"tag", "1"}});
    EXPECT_EQ(bridge_->value("remove_friend", remove)["success"], false);
    EXPECT_EQ(testing::owner_read(account::document_path("users", account.uid))
                  .value()["fields"]["friends_json"],
              account::text_value(stored));
  }
  // Another player's list cannot be read with this token: nothing is written there either.
  auto other = signed_in("badlist-other");
  // The uid is one player's and the token another's, so the read is refused and the add fails just
  // as it does for a damaged list.
  Json add = {{"uid", other.uid},
              {"idToken", account.id_token},
              {"name", "C"},
              {"tag", "3"},
              {"region", "na1"}};
  EXPECT_EQ(bridge_->value("add_friend", add)["success"], false);
}

// Ranks by tier, then by division: MASTER, GOLD I, the two GOLD II players, IRON IV, and last the
// unranked and failed rows. Rows that rank equal keep their loading order, the player first and
// then the friends as stored.
TEST_F(RiotCommands, LeaderboardRanksPlayerAndFriendsStably) {
  Json data = data_with_games({});
  data["players"] = Json::array({
      player(kMe, "Zephyrix", "NA1", "na1", solo("GOLD", "II", 75, 30, 10)),
      player("p-gold1", "GoldOne", "NA1", "na1", solo("GOLD", "I", 0, 5, 5)),
      player("p-master", "Lumière", "EUW", "euw1", solo("MASTER", "I", 214, 100, 80)),
      player("p-unranked", "Faker Fan", "KR1", "kr"),
      player("p-iron", "Mossback", "OCE", "oc1", solo("IRON", "IV", 0, 0, 0)),
      player("p-gold2", "GoldTwin", "NA1", "na1", solo("GOLD", "II", 79, 1, 3)),
  });
  start(data);
  auto account = signed_in("board");
  // All friends are stored in the array form, some in other letter case than Riot's. The board
  // shows the stored spelling, hence "goldtwin" and "lumière" in the expected order.
  ASSERT_TRUE(testing::owner_write(
      account::document_path("users", account.uid),
      {{"friends_json",
        account::text_value(R"([["Faker Fan","KR1","KR"],["Ghost","0","na1"],)"
                            R"(["goldtwin","na1","NA1"],["Mossback","OCE","oc1"],)"
                            R"(["GoldOne","NA1","na1"],["lumière","euw","EUW1"]])")}}));
  auto board = leaderboard(account, "Zephyrix", "NA1", "na1");
  EXPECT_EQ(board["success"], true);
  // The player plus six friends; Ghost counts although the lookup fails.
  EXPECT_EQ(board["message"], "Loaded 7 players.");
  std::vector<std::string> order;
  for (const auto& e : board["entries"]) order.push_back(e["name"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"lumière", "GoldOne", "Zephyrix", "goldtwin",
                                             "Mossback", "Faker Fan", "Ghost"}));
  // The rate is wins over games played, 30 / (30 + 10) = 0.75, a fraction and not a percentage.
  EXPECT_EQ(board["entries"][2], ordered_json::parse(R"({"name": "Zephyrix", "tag": "NA1",
      "region": "na1", "tier": "GOLD", "rank": "II", "lp": 75, "wins": 30, "losses": 10,
      "win_rate": 0.75, "level": 30, "profile_icon_id": 11, "is_self": true, "error": null})"));
  // Without a ranked entry no games are known, and the rate is 0.0 instead of a division by zero.
  // The region keeps its stored upper case here, though the request uses lower case.
  EXPECT_EQ(board["entries"][5], ordered_json::parse(R"({"name": "Faker Fan", "tag": "KR1",
      "region": "KR", "tier": "UNRANKED", "rank": "", "lp": 0, "wins": 0, "losses": 0,
      "win_rate": 0.0, "level": 30, "profile_icon_id": 11, "is_self": false, "error": null})"));
  // A friend who cannot be found keeps a row, with level 0, icon 29 and the error text, so one bad
  // entry does not fail the board.
  EXPECT_EQ(board["entries"][6], ordered_json::parse(R"({"name": "Ghost", "tag": "0",
      "region": "na1", "tier": "UNRANKED", "rank": "", "lp": 0, "wins": 0, "losses": 0,
      "win_rate": 0.0, "level": 0, "profile_icon_id": 29, "is_self": false,
      "error": "Ghost#0 not found"})"));
  // A 32-bit rate, written as the float it is.
  EXPECT_EQ(board["entries"][0]["win_rate"].dump(), "0.5555556");
  // Platform hosts take the region lower-cased; the name with a space went encoded.
  EXPECT_EQ(requests_to("/kr/lol/league/v4/entries/by-puuid/p-unranked"), 1u);
  // Account lookups go to a regional host, asia for kr and europe for euw1, unlike the league
  // request above, which goes to the platform. Names are percent-encoded byte by byte, so "è"
  // becomes %C3%A8.
  EXPECT_EQ(requests_to("/asia/riot/account/v1/accounts/by-riot-id/Faker%20Fan/KR1"), 1u);
  EXPECT_EQ(requests_to("/europe/riot/account/v1/accounts/by-riot-id/lumi%C3%A8re/euw"), 1u);
  for (const auto& seen : sim_->requests()) EXPECT_EQ(seen.token, kKey);

  // A tag without a name is not enough for a row of one's own, which leaves the six friends.
  auto empty = leaderboard(account, "", "NA1");
  EXPECT_EQ(empty["message"], "Loaded 6 players.");
}

// Having nobody to rank is a valid result, so the reply must not look like a failure.
TEST_F(RiotCommands, LeaderboardWithNoPlayersIsAnEmptySuccess) {
  start(data_with_games({}));
  auto account = signed_in("emptyboard");
  EXPECT_EQ(leaderboard(account, "", ""), ordered_json({{"success", true},
                                                        {"message", "Loaded 0 players."},
                                                        {"entries", ordered_json::array()}}));
}

// A game counts when the player's champion is the pick or the backup, and the opponent is the
// enemy in the same position. The win rate in a suggestion is the player's own against that
// champion.
TEST_F(RiotCommands, BanSuggestionsCountLaneOpponentsOnTheChosenChampions) {
  struct Case {
    const char* what;
    std::vector<Game> games;
    std::string pick, backup;
    ordered_json expected;
  };
  // Failures still carry every field of a success, with an empty list and zero games, and the name
  // as it was asked for.
  const auto failed = [](const char* message) {
    return ordered_json({{"success", false},
                         {"message", message},
                         {"suggestions", ordered_json::array()},
                         {"games_analyzed", 0},
                         {"summoner_name", "Zephyrix"}});
  };
  // In the first case the Lux game is left out and "ahri" matches "Ahri", which gives two games
  // against Zed, one lost: rate 0.5. The case without a position still counts its game, because
  // the champion matches, but two blank positions make no opponent. The messages list just the
  // picks that are not empty.
  const Case cases[] = {
      {"only the backup is chosen",
       {{"Ahri", "MIDDLE", "Zed", false},
        {"Lux", "MIDDLE", "Syndra", false},
        {"ahri", "MIDDLE", "Zed", true}},
       "",
       "Ahri",
       ordered_json::parse(
           R"({"success": true, "message": "Built your personal ban list from 2 games.",
          "suggestions": [{"champion": "Zed", "games_vs": 2, "losses": 1, "win_rate": 0.5,
                           "reason": "1 loss in 2 games - emerging pattern"}],
          "games_analyzed": 2, "summoner_name": "Zephyrix"})")},
      {"no game on either pick",
       {{"Lux", "MIDDLE", "Zed", false}},
       "Ahri",
       "Zed",
       failed("No ranked games found on Ahri or Zed. Try a different champion.")},
      {"only the first pick named",
       {{"Lux", "MIDDLE", "Zed", false}},
       "",
       "Ahri",
       failed("No ranked games found on Ahri. Try a different champion.")},
      {"names compare by letter case only",
       {{"LeeSin", "JUNGLE", "Vi", false}},
       "Lee Sin",
       "",
       failed("No ranked games found on Lee Sin. Try a different champion.")},
      {"no position: a game, no opponent",
       {{"Ahri", "", "Zed", false}},
       "Ahri",
       "",
       ordered_json::parse(
           R"({"success": true, "message": "Built your personal ban list from 1 game.",
          "suggestions": [], "games_analyzed": 1, "summoner_name": "Zephyrix"})")},
      {"no games at all",
       {},
       "Ahri",
       "",
       failed("No ranked games found. Play some ranked games first!")},
      {"no champion", {{"Ahri", "MIDDLE", "Zed", false}}, "", "", failed("No champion selected.")},
  };
  auto account = signed_in("bans");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(data_with_games(c.games));
    EXPECT_EQ(suggestions(c.pick, c.backup, account.id_token), c.expected);
  }
}

// Builds 80 games to check both the limit of 50 and the order of the suggestions.
TEST_F(RiotCommands, BanSuggestionsReadTheFirstFiftyMatchesAndSortTheirOpponents) {
  std::vector<Game> games;
  // Newest first: Yasuo beat the player 3 of 3, Zed 2 of 5, Akali 2 of 2; then filler wins.
  for (int i = 0; i < 3; ++i) games.push_back({"Ahri", "MIDDLE", "Yasuo", false});
  // The first two are lost and the other three won. Together with the Yasuo and Akali games that
  // makes ten, so 40 Fizz games fill up the first fifty and 30 Talon games follow.
  for (int i = 0; i < 5; ++i) games.push_back({"Ahri", "MIDDLE", "Zed", i >= 2});
  for (int i = 0; i < 2; ++i) games.push_back({"Ahri", "MIDDLE", "Akali", false});
  while (games.size() < 50) games.push_back({"Ahri", "MIDDLE", "Fizz", true});
  // Past the first 50: losses that must not count.
  while (games.size() < 80) games.push_back({"Ahri", "MIDDLE", "Talon", false});
  Json data = data_with_games(games);
  // This is the fiftieth and last Fizz game, and index 3 is the lane opponent. The game still
  // counts as analyzed.
  data["matches"]["NA1_1049"]["info"]["participants"][3].erase("championName");  // counts nothing
  start(data);
  auto account = signed_in("bans50");
  auto result = suggestions("ahri", "", account.id_token);
  EXPECT_EQ(result["message"], "Built your personal ban list from 50 games.");
  EXPECT_EQ(result["games_analyzed"], 50);
  std::vector<std::string> order;
  for (const auto& s : result["suggestions"]) order.push_back(s["champion"].get<std::string>());
  // More losses come first: Yasuo has three. Zed and Akali have two each, and Zed leads although
  // the player lost 2 of 5 against Zed and 2 of 2 against Akali, so the loss rate does not decide.
  // Fizz appears even without a loss, and Talon must be absent.
  EXPECT_EQ(order, (std::vector<std::string>{"Yasuo", "Zed", "Akali", "Fizz"}));
  // 40 Fizz games less the one whose champion name was erased.
  EXPECT_EQ(result["suggestions"][3]["games_vs"], 39);
  EXPECT_EQ(requests_to("/americas/lol/match/v5/matches/NA1_"), 50u);
  EXPECT_EQ(requests_to("/matches/NA1_1050"), 0u);
  // The id list is requested once with room for 100 ids, although just the first fifty matches are
  // then fetched.
  EXPECT_EQ(requests_to("/americas/lol/match/v5/matches/by-puuid/me-puuid/ids?queue=420&count=100"),
            1u);
}

// Of three listed matches one is good, one has text where the participants should be, and one id
// has no match behind it. The two bad ones are passed over without failing the command.
TEST_F(RiotCommands, FailingMatchRequestsAreSkipped) {
  Json data = data_with_games({{"Ahri", "MIDDLE", "Zed", false}, {"Ahri", "MIDDLE", "Zed", false}});
  data["players"][0]["matchIds"].push_back("NA1_missing");
  data["matches"]["NA1_1001"]["info"]["participants"] = "broken";
  start(data);
  auto account = signed_in("skips");
  auto result = suggestions("Ahri", "", account.id_token);
  EXPECT_EQ(result["games_analyzed"], 1);
  // With a single game the wording turns singular and the pattern is called an early signal.
  EXPECT_EQ(result["suggestions"][0]["reason"], "1 loss in 1 game - early signal");
}

}  // namespace
}  // namespace brisvane::riot
