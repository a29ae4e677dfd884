// save_settings and reset_user_settings through the bridge against the document store
// emulator, with the stored typed values read back raw.
#include <gtest/gtest.h>

#include "account/account_bridge.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"

namespace brisvane::account {
namespace {

using nlohmann::ordered_json;
using testing::AccountBridge;
using util::Json;

// Each of the fourteen values differs from what a new player's record reads back as, for example
// icon 0 against 29, sound off against on, theme "light" against "dark-gold". A save that dropped
// a key would therefore show up as a default in the tests below.
Json page_settings() {
  return {{"game_mode_idx", 2},     {"pick_champ", "Ahri"},
          {"pick_backup", "Lux"},   {"ban_champ", "Zed"},
          {"ban_backup", "Yasuo"},  {"auto_accept", true},
          {"accept_mode", "slow"},  {"play_again", true},
          {"profile_icon_id", 0},   {"auto_lock_delay", 5},
          {"sound_enabled", false}, {"contribute_analytics", false},
          {"theme", "light"},       {"profiles_json", "[{\"id\":\"p1\"}]"}};
}

// Reads the document with the owner helper and not through the bridge, so the comparison sees the
// stored `integerValue` and `stringValue` wrappers undecoded. A failed read gives a null Json,
// which cannot equal a filled expected record.
Json raw_fields(const std::string& uid) {
  auto read = testing::owner_read(document_path("users", uid));
  return read ? read.value()["fields"] : Json();
}

// A player who signed in once: the new-player record exists.
testing::TestAccount signed_in_player(AccountBridge& bridge, const char* prefix) {
  auto account = testing::sign_up(prefix);
  auto result = bridge.value("login", {{"email", account.email}, {"password", account.password}});
  // gtest's ASSERT macros need a function that returns void, so this helper throws to end the test
  // when the sign-in does not succeed.
  if (result["success"] != true) throw std::runtime_error("sign-in failed: " + result.dump());
  return account;
}

TEST(SettingsCommands, SaveWritesTypedValuesAndKeepsOtherFields) {
  AccountBridge bridge;
  auto player = signed_in_player(bridge, "save");
  Json settings = page_settings();
  // The argument parser ignores keys it does not know, so the save still succeeds. The key is
  // absent from `expected`, which makes the raw comparison fail if it reaches the store.
  settings["profiles"] = "an extra key";
  auto saved = bridge.value(
      "save_settings", {{"uid", player.uid}, {"idToken", player.id_token}, {"settings", settings}});
  // An ordered_json object compares its members in sequence, so this also fixes `success` ahead of
  // `message`.
  EXPECT_EQ(saved, ordered_json::parse(R"({"success": true, "message": "Settings saved."})"));

  // The first sign-in wrote this record. The update replaces the settings and leaves email,
  // username and the two flags as they were, so a save that overwrote the entire document would
  // fail. The typed values are spelled out and not built with the helpers, so an encoding mistake
  // cannot cancel itself out: 2 must be stored as the text "2".
  Json expected = new_player_record(player.email);
  expected.update(Json{{"game_mode_idx", {{"integerValue", "2"}}},
                       {"pick_champ", {{"stringValue", "Ahri"}}},
                       {"pick_backup", {{"stringValue", "Lux"}}},
                       {"ban_champ", {{"stringValue", "Zed"}}},
                       {"ban_backup", {{"stringValue", "Yasuo"}}},
                       {"auto_accept", {{"booleanValue", true}}},
                       {"accept_mode", {{"stringValue", "slow"}}},
                       {"play_again", {{"booleanValue", true}}},
                       {"profile_icon_id", {{"integerValue", "0"}}},
                       {"auto_lock_delay", {{"integerValue", "5"}}},
                       {"sound_enabled", {{"booleanValue", false}}},
                       {"contribute_analytics", {{"booleanValue", false}}},
                       {"theme", {{"stringValue", "light"}}},
                       {"profiles_json", {{"stringValue", "[{\"id\":\"p1\"}]"}}}});
  EXPECT_EQ(raw_fields(player.uid), expected) << "the extra key is not written";

  // What was saved is what the next sign-in hands the page.
  auto again = bridge.value("login", {{"email", player.email}, {"password", player.password}});
  // Converting to Json makes this a comparison of keys and values, without regard to the order the
  // bridge sends them in.
  EXPECT_EQ(Json(again["settings"]), page_settings());
}

TEST(SettingsCommands, SaveRejectsIncompleteSettingsBeforeAnyRequest) {
  AccountBridge bridge;
  auto player = signed_in_player(bridge, "reject");
  const Json before = raw_fields(player.uid);
  Json settings = page_settings();
  // One missing key is enough: the thirteen good ones must not be written either.
  settings.erase("theme");
  // A bad argument fails the command itself, so the test needs the outer answer with `ok` and
  // `error`. A save that the store refuses is instead a normal value with `success` false.
  auto answer = bridge.answer(
      "save_settings", {{"uid", player.uid}, {"idToken", player.id_token}, {"settings", settings}});
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["error"],
            "invalid args `settings` for command `save_settings`: missing settings key `theme`");
  EXPECT_EQ(raw_fields(player.uid), before);
}

TEST(SettingsCommands, SaveFailsForAnotherPlayersRecord) {
  AccountBridge bridge;
  auto player = signed_in_player(bridge, "mine");
  auto other = signed_in_player(bridge, "theirs");
  const Json before = raw_fields(other.uid);
  // The settings are complete and the token belongs to a real player, so the mismatch between
  // `uid` and the token's owner is the one reason left for the save to fail.
  auto result = bridge.value(
      "save_settings",
      {{"uid", other.uid}, {"idToken", player.id_token}, {"settings", page_settings()}});
  EXPECT_EQ(result, ordered_json::parse(R"({"success": false,
                                           "message": "Failed to save settings."})"));
  EXPECT_EQ(raw_fields(other.uid), before);
}

TEST(SettingsCommands, ResetIsForOperatorsAndKeepsTheLook) {
  AccountBridge bridge;
  auto player = signed_in_player(bridge, "reset");
  auto op = signed_in_player(bridge, "reset-op");
  // The operator's token was issued before this flag was written, and the reset below accepts it.
  // The right thus comes from the stored record at the time of the call, not from the token.
  ASSERT_TRUE(
      testing::owner_write(document_path("users", op.uid),
                           {{"email", text_value(op.email)}, {"is_admin", bool_value(true)}}));
  // Gives the reset something to change and something to keep; on a fresh record most of the reset
  // fields would already hold their final values.
  ASSERT_EQ(bridge.value("save_settings", {{"uid", player.uid},
                                           {"idToken", player.id_token},
                                           {"settings", page_settings()}})["success"],
            true);
  // A field an older program wrote, which the reset removes.
  auto store = DocumentStore::open(testing::EmulatorPeer::get().docstore(), "owner");
  ASSERT_TRUE(store.ok());
  // The field list names `profiles` alone, so the saved settings around it survive the update.
  ASSERT_TRUE(store.value().update(document_path("users", player.uid), {"profiles"},
                                   {{"profiles", text_value("old")}}));
  const Json before = raw_fields(player.uid);

  // Not an operator: refused before any write, even for the player's own record.
  for (const std::string& token : {player.id_token, std::string("not-a-token")}) {
    auto refused = bridge.value("reset_user_settings", {{"uid", player.uid}, {"idToken", token}});
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["message"], "Administrator access required.");
  }
  EXPECT_EQ(raw_fields(player.uid), before);

  auto reset = bridge.value("reset_user_settings", {{"uid", player.uid}, {"idToken", op.id_token}});
  EXPECT_EQ(reset, ordered_json::parse(R"({"success": true, "message": "Settings reset."})"));
  // Starting from the stored record states what must survive: email, flags, icon 0, sound and
  // analytics off, the light theme and `profiles_json`. Only the nine fields listed below change,
  // for example the lock delay from 5 to 0. The accept mode goes back to "instant", not to empty
  // text.
  Json expected = before;
  expected.erase("profiles");
  expected.update(Json{{"game_mode_idx", u32_value(0)},
                       {"pick_champ", text_value("")},
                       {"pick_backup", text_value("")},
                       {"ban_champ", text_value("")},
                       {"ban_backup", text_value("")},
                       {"auto_accept", bool_value(false)},
                       {"accept_mode", text_value("instant")},
                       {"play_again", bool_value(false)},
                       {"auto_lock_delay", u32_value(0)}});
  EXPECT_EQ(raw_fields(player.uid), expected);
  // Checked on its own because `expected` was copied from the record and would not show that the
  // saved theme was there to begin with.
  EXPECT_EQ(read_text_field(raw_fields(player.uid), "theme"), "light");
}

}  // namespace
}  // namespace brisvane::account
