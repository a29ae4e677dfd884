/*
 * Checks how a player's settings pass between three forms: the flat JSON the page uses, the
 * settings struct, and the typed fields of the stored record. The two inward paths differ on
 * purpose in strictness. A page argument must hold each key with the right type or it is rejected
 * with a message naming the key, while a stored record decodes with defaults for whatever is
 * absent or mistyped. The last test fixes the fields of the three creation records and ties the
 * new player's record back to the default settings.
 */
#include "account/user_record.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "account/typed_values.hpp"

namespace brisvane::account {
namespace {

using util::Json;

// Holds edge values that must be accepted: an empty `ban_backup` and an `auto_lock_delay` at the
// 32-bit maximum.
Json page_settings() {
  return {{"game_mode_idx", 3},     {"pick_champ", "Ahri"},
          {"pick_backup", "Lux"},   {"ban_champ", "Zed"},
          {"ban_backup", ""},       {"auto_accept", true},
          {"accept_mode", "slow"},  {"play_again", true},
          {"profile_icon_id", 0},   {"auto_lock_delay", 4294967295u},
          {"sound_enabled", false}, {"contribute_analytics", false},
          {"theme", "light"},       {"profiles_json", "[{\"id\":1}]"}};
}

TEST(UserSettings, WrittenInTheirFixedOrder) {
  std::vector<std::string> keys;
  // Kept in a named variable because `items()` only refers to the object; looping over the items
  // of a temporary would read a destroyed value.
  const auto written = settings_json(default_user_settings());
  for (const auto& item : written.items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"game_mode_idx", "pick_champ", "pick_backup", "ban_champ",
                                      "ban_backup", "auto_accept", "accept_mode", "play_again",
                                      "profile_icon_id", "auto_lock_delay", "sound_enabled",
                                      "contribute_analytics", "theme", "profiles_json"}));
  // The key list above covers the order, so this comparison goes through Json and covers the
  // values.
  EXPECT_EQ(Json(settings_json(default_user_settings())),
            Json::parse(R"({"game_mode_idx": 0, "pick_champ": "", "pick_backup": "",
              "ban_champ": "", "ban_backup": "", "auto_accept": false, "accept_mode": "instant",
              "play_again": false, "profile_icon_id": 29, "auto_lock_delay": 0,
              "sound_enabled": true, "contribute_analytics": true, "theme": "dark-gold",
              "profiles_json": ""})"));
}

TEST(UserSettings, PageArgumentNeedsEveryKeyWithItsType) {
  auto parsed = parse_settings_argument(page_settings());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  // Parsing and writing again must give the same object, which catches a key read into the wrong
  // field or lost on the way.
  EXPECT_EQ(Json(settings_json(parsed.value())), page_settings());

  Json extra = page_settings();
  extra["profiles"] = "ignored";
  ASSERT_TRUE(parse_settings_argument(extra).ok());

  struct Case {
    const char* key;
    // Removal and null are separate cases. A null `accept_mode` is present with the wrong type, so
    // it reports "expected a string" and not a missing key.
    std::optional<Json> value;  // absent: the key is removed
    const char* error;
  };
  // The integer rows step just outside the range on both sides, with -1 and 4294967296, and add a
  // fraction and a numeric string. Booleans take neither 1 nor "true".
  const Case cases[] = {
      {"theme", std::nullopt, "missing settings key `theme`"},
      {"profiles_json", std::nullopt, "missing settings key `profiles_json`"},
      {"game_mode_idx", "1",
       "settings key `game_mode_idx`: expected an integer from 0 to 4294967295"},
      {"game_mode_idx", -1,
       "settings key `game_mode_idx`: expected an integer from 0 to 4294967295"},
      {"profile_icon_id", 4294967296,
       "settings key `profile_icon_id`: expected an integer from 0 to 4294967295"},
      {"auto_lock_delay", 1.5,
       "settings key `auto_lock_delay`: expected an integer from 0 to 4294967295"},
      {"auto_accept", "true", "settings key `auto_accept`: expected a boolean"},
      {"sound_enabled", 1, "settings key `sound_enabled`: expected a boolean"},
      {"pick_champ", 5, "settings key `pick_champ`: expected a string"},
      {"accept_mode", Json(nullptr), "settings key `accept_mode`: expected a string"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh valid object and changes one key, so the error can only be
    // about that key.
    Json settings = page_settings();
    if (c.value) {
      settings[c.key] = *c.value;
    } else {
      settings.erase(c.key);
    }
    auto result = parse_settings_argument(settings);
    // Stops here on an unexpected success, because the next line reads the error, which a
    // successful result does not hold.
    ASSERT_FALSE(result.ok()) << c.key;
    EXPECT_EQ(result.error(), c.error);
  }
  // An argument that is no object at all is refused as well.
  EXPECT_FALSE(parse_settings_argument(Json::array()).ok());
}

TEST(UserRecord, DecodingUsesTheLackingFieldDefaults) {
  struct Case {
    const char* what;
    Json fields;
    UserSettings expected;
    bool needs_username;
  };
  UserSettings lacking;  // a record with none of the fields
  // A missing integer reads as 0, so a record without an icon gets icon 0. The default settings
  // for a player without a record use 29. The two sets of defaults must not be merged.
  lacking.profile_icon_id = 0;
  UserSettings stored = lacking;
  // The mode index comes back as stored; decoding applies no narrower range to it.
  stored.game_mode_idx = 7;
  stored.pick_champ = "Ahri";
  stored.auto_accept = true;
  stored.accept_mode = "slow";
  stored.profile_icon_id = 4294967295u;
  stored.sound_enabled = false;
  stored.theme = "light";
  stored.profiles_json = "[]";
  // A mistyped value does not count as its apparent meaning: the text "false" for `sound_enabled`
  // and the integer 0 for `contribute_analytics` both leave the default true. Empty text for the
  // accept mode or theme counts as missing, giving "instant" and "dark-gold". The blank username
  // mixes a space, a tab and the wide space U+3000, so trimming ASCII blanks alone would not be
  // enough.
  const Case cases[] = {
      {"empty record", Json::object(), lacking, true},
      {"stored values",
       {{"game_mode_idx", u32_value(7)},
        {"pick_champ", text_value("Ahri")},
        {"auto_accept", bool_value(true)},
        {"accept_mode", text_value("slow")},
        {"profile_icon_id", u32_value(4294967295u)},
        {"sound_enabled", bool_value(false)},
        {"theme", text_value("light")},
        {"profiles_json", text_value("[]")},
        {"username", text_value("Kai")}},
       stored,
       false},
      {"wrong types read as defaults",
       {{"auto_accept", text_value("true")},
        {"sound_enabled", text_value("false")},
        {"contribute_analytics", u32_value(0)},
        {"game_mode_idx", Json{{"integerValue", 3}}},
        {"profile_icon_id", text_value("5")},
        {"pick_champ", bool_value(true)}},
       lacking,
       true},
      {"empty accept mode and theme",
       {{"accept_mode", text_value("")}, {"theme", text_value("")}},
       lacking,
       true},
      {"blank username", {{"username", text_value(" \t\u3000")}}, lacking, true},
  };
  for (const auto& c : cases) {
    // The fields sit one level down in the stored document, under `fields`, next to its `name`.
    const UserRecord record = decode_user_record({{"name", "x"}, {"fields", c.fields}});
    EXPECT_EQ(Json(settings_json(record.settings)), Json(settings_json(c.expected))) << c.what;
    EXPECT_EQ(record.needs_username, c.needs_username) << c.what;
  }
  const UserRecord flags = decode_user_record({{"fields",
                                                {{"is_admin", bool_value(true)},
                                                 {"is_banned", bool_value(true)},
                                                 {"email", text_value("a@b.c")}}}});
  EXPECT_TRUE(flags.is_admin);
  EXPECT_TRUE(flags.is_banned);
  EXPECT_EQ(flags.email, "a@b.c");
  // A document without a `fields` member decodes too, and grants no operator right.
  EXPECT_FALSE(decode_user_record(Json::object()).is_admin);
}

TEST(UserRecord, CreationRecordsFieldByField) {
  // The twelve fields that all three creation records share.
  const Json common = {{"email", text_value("p@x.io")},        {"username", text_value("")},
                       {"is_admin", bool_value(false)},        {"is_banned", bool_value(false)},
                       {"game_mode_idx", u32_value(0)},        {"pick_champ", text_value("")},
                       {"pick_backup", text_value("")},        {"ban_champ", text_value("")},
                       {"ban_backup", text_value("")},         {"auto_accept", bool_value(false)},
                       {"accept_mode", text_value("instant")}, {"play_again", bool_value(false)}};
  // The registration record leaves these five out, so its icon later reads as 0, whereas a first
  // sign-in stores 29 explicitly. None of the records holds `profiles_json`; it decodes to the
  // empty text that is also its default.
  const Json look = {{"profile_icon_id", u32_value(29)},
                     {"auto_lock_delay", u32_value(0)},
                     {"sound_enabled", bool_value(true)},
                     {"contribute_analytics", bool_value(true)},
                     {"theme", text_value("dark-gold")}};
  Json new_player = common;
  new_player.update(look);
  Json registration = common;
  // Presence matters as well as value: registration stores `email_verified` as false, browser
  // sign-in as true, and the plain new-player record has no such field.
  registration["email_verified"] = bool_value(false);
  Json browser = new_player;
  browser["email_verified"] = bool_value(true);
  EXPECT_EQ(new_player_record("p@x.io"), new_player);
  EXPECT_EQ(registration_record("p@x.io"), registration);
  EXPECT_EQ(browser_sign_in_record("p@x.io"), browser);
  // A first sign-in's record reads back as the no-record defaults.
  EXPECT_EQ(Json(settings_json(decode_user_record({{"fields", new_player}}).settings)),
            Json(settings_json(default_user_settings())));
}

}  // namespace
}  // namespace brisvane::account
