// The access rules in cloud/docstore.rules, enforced by the document store emulator: each step
// is one request as one actor, with the answer the rules must give; then the program's own
// commands, which must all still pass the same rules.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "account/account_bridge.hpp"
#include "account/document_store.hpp"
#include "account/emulator_peer.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

using testing::EmulatorPeer;
using util::Json;

// `confirmed` is self with a token issued after the identity service confirmed its address;
// `google` an account whose first sign-in was through Google (its address confirmed by Google).
enum class Actor { self, confirmed, other, op, google, anonymous };

struct Step {
  const char* what;
  Actor actor;
  // Returns whether the request succeeded. That does not tell a refusal from another failure, so a
  // step expected to be refused should be sound in all but the point it tests.
  std::function<bool(DocumentStore&)> request;
  bool allowed;
};

class DocstoreRules : public ::testing::Test {
 protected:
  // Three new accounts for each test. The player self_ gets no user record here, so that creating
  // one can be tested, while other_ has one and op_ is made an operator by its is_admin field.
  void SetUp() override {
    self_ = testing::sign_up("rules-self");
    other_ = testing::sign_up("rules-other");
    op_ = testing::sign_up("rules-op");
    // Operator rights are granted outside the program, past the rules.
    ASSERT_TRUE(
        testing::owner_write(document_path("users", op_.uid), {{"is_admin", bool_value(true)}}));
    ASSERT_TRUE(testing::owner_write(document_path("users", other_.uid),
                                     {{"username", text_value("other")}}));
  }

  const std::string& token_of(Actor actor) {
    static const std::string kNone;
    switch (actor) {
      case Actor::self:
        return self_.id_token;
      case Actor::confirmed:
        if (confirmed_.id_token.empty()) confirmed_ = testing::confirm_email(self_);
        return confirmed_.id_token;
      case Actor::other:
        return other_.id_token;
      case Actor::op:
        return op_.id_token;
      case Actor::google:
        if (google_.id_token.empty()) {
          google_ = testing::sign_in_with_google(testing::unique_email("rules-google"));
        }
        return google_.id_token;
      case Actor::anonymous:
        return kNone;
    }
    return kNone;
  }

  void run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      auto store = DocumentStore::open(EmulatorPeer::get().docstore(), token_of(step.actor));
      ASSERT_TRUE(store.ok());
      EXPECT_EQ(step.request(store.value()), step.allowed) << step.what;
    }
  }

  testing::TestAccount self_, confirmed_, other_, op_, google_;
};

Json record_of(const std::string& email, bool is_admin, bool is_banned) {
  return {{"email", text_value(email)},
          {"username", text_value("")},
          {"is_admin", bool_value(is_admin)},
          {"is_banned", bool_value(is_banned)}};
}

// This and the helpers below only build the request; run() sends it later with the actor's store.
// They capture by value because the arguments are gone by then.
auto reads(std::string path, KeyQuery key = KeyQuery::none) {
  return [path, key](DocumentStore& s) { return s.read(path, key).ok(); };
}
auto lists(std::string collection) {
  return [collection](DocumentStore& s) { return s.list(collection).ok(); };
}
auto writes(std::string path, Json fields) {
  return [path, fields](DocumentStore& s) { return s.write(path, fields); };
}
// The mask is separate from the fields because it may name one they lack, as "profiles" in the
// operator's reset of the settings.
auto updates(std::string path, std::vector<std::string> mask, Json fields) {
  return [path, mask, fields](DocumentStore& s) { return s.update(path, mask, fields); };
}
auto removes(std::string path) {
  return [path](DocumentStore& s) { return s.remove(path); };
}

TEST_F(DocstoreRules, UserRecordsBelongToTheirPlayerAndToOperators) {
  const auto mine = document_path("users", self_.uid);
  const auto theirs = document_path("users", other_.uid);
  const auto new_record = [this](bool is_admin, bool is_banned) {
    return record_of(self_.email, is_admin, is_banned);
  };
  run({
      {"create own record as operator", Actor::self, writes(mine, new_record(true, false)), false},
      {"create own record banned", Actor::self, writes(mine, new_record(false, true)), false},
      {"create another's record", Actor::self, writes(theirs, new_record(false, false)), false},
      {"create own record", Actor::self, writes(mine, new_record(false, false)), true},
      {"read own record", Actor::self, reads(mine), true},
      {"read another's record", Actor::self, reads(theirs), false},
      {"list users", Actor::self, lists("users"), false},
      {"save own settings", Actor::self,
       updates(mine, {"theme", "game_mode_idx"},
               {{"theme", text_value("light")}, {"game_mode_idx", u32_value(2)}}),
       true},
      {"make self operator", Actor::self,
       updates(mine, {"is_admin"}, {{"is_admin", bool_value(true)}}), false},
      {"make self operator by a whole write", Actor::self, writes(mine, new_record(true, false)),
       false},
      {"mark own e-mail verified", Actor::self,
       updates(mine, {"email_verified"}, {{"email_verified", bool_value(true)}}), false},
      {"change another's settings", Actor::self,
       updates(theirs, {"theme"}, {{"theme", text_value("x")}}), false},
      {"delete own record", Actor::self, removes(mine), false},
      {"anonymous read", Actor::anonymous, reads(mine), false},
      {"operator reads a player", Actor::op, reads(mine), true},
      {"operator lists users", Actor::op, lists("users"), true},
      {"operator bans", Actor::op, updates(mine, {"is_banned"}, {{"is_banned", bool_value(true)}}),
       true},
      {"lift own ban", Actor::self,
       updates(mine, {"is_banned"}, {{"is_banned", bool_value(false)}}), false},
      {"drop own ban by a whole write", Actor::self, writes(mine, new_record(false, false)), false},
      {"operator resets settings", Actor::op,
       updates(mine, {"game_mode_idx", "profiles"}, {{"game_mode_idx", u32_value(0)}}), true},
      {"operator deletes", Actor::op, removes(theirs), true},
  });
}

TEST_F(DocstoreRules, DeviceRecordsLeaveBansToOperators) {
  const auto device = document_path("devices", "dev_" + self_.uid);
  // Not registered by a player, so the operator's update has to create it.
  const auto fresh = document_path("devices", "dev_fresh_" + self_.uid);
  const Json registration = {{"banned", bool_value(false)},    {"reason", text_value("")},
                             {"admin_label", text_value("")},  {"created", text_value("100")},
                             {"last_seen", text_value("100")}, {"uid", text_value(self_.uid)}};
  // Differs from the accepted registration in this one field, so its refusal is due to the ban
  // flag.
  Json banned_registration = registration;
  banned_registration["banned"] = bool_value(true);
  // A signed-in player who did not register the device may still read it, which the ban check
  // needs, but an anonymous one may not. Once the operator has banned it, the player's updates of
  // the ban, reason and label are refused, and so is the same whole registration that was accepted
  // before.
  run({
      {"register banned", Actor::self, writes(device, banned_registration), false},
      {"anonymous registration", Actor::anonymous, writes(device, registration), false},
      {"register", Actor::self, writes(device, registration), true},
      {"check the ban", Actor::other, reads(device, KeyQuery::api_key), true},
      {"anonymous ban check", Actor::anonymous, reads(device, KeyQuery::api_key), false},
      {"register again", Actor::self,
       updates(device, {"last_seen", "username"},
               {{"last_seen", text_value("130")}, {"username", text_value("me")}}),
       true},
      {"list devices", Actor::self, lists("devices"), false},
      {"operator bans the device", Actor::op,
       updates(device, {"banned", "reason"},
               {{"banned", bool_value(true)}, {"reason", text_value("cheating")}}),
       true},
      {"lift own device ban", Actor::self,
       updates(device, {"banned"}, {{"banned", bool_value(false)}}), false},
      {"change the reason", Actor::self, updates(device, {"reason"}, {{"reason", text_value("")}}),
       false},
      {"label own device", Actor::self,
       updates(device, {"admin_label"}, {{"admin_label", text_value("x")}}), false},
      {"re-register over the ban", Actor::self, writes(device, registration), false},
      {"operator bans an unknown device", Actor::op,
       updates(fresh, {"banned", "reason"},
               {{"banned", bool_value(true)}, {"reason", text_value("")}}),
       true},
      {"operator lists devices", Actor::op, lists("devices"), true},
      {"player deletes a device", Actor::self, removes(device), false},
      {"operator deletes a device", Actor::op, removes(fresh), true},
  });
}

TEST_F(DocstoreRules, ConfigurationIsPublicWhereThePageReadsItAndOperatorsWriteIt) {
  ASSERT_TRUE(testing::owner_write("config/riot_key", {{"key", text_value("RGAPI-test")}}));
  ASSERT_TRUE(testing::owner_write("config/announcement", {{"message", text_value("hi")}}));
  ASSERT_TRUE(
      testing::owner_write(document_path("users", self_.uid), new_player_record(self_.email)));
  run({
      {"operator sets the minimum version", Actor::op,
       writes("config/app", {{"min_version", text_value("1.0.0")}}), true},
      {"anonymous reads config/app", Actor::anonymous, reads("config/app", KeyQuery::api_key),
       true},
      {"anonymous reads the announcement", Actor::anonymous,
       reads("config/announcement", KeyQuery::api_key), true},
      {"anonymous reads the Riot key", Actor::anonymous,
       reads("config/riot_key", KeyQuery::api_key), false},
      {"player reads the Riot key", Actor::self, reads("config/riot_key", KeyQuery::api_key), true},
      {"player lists the configuration", Actor::self, lists("config"), false},
      {"player sets the minimum version", Actor::self,
       writes("config/app", {{"min_version", text_value("0.0.1")}}), false},
      {"player announces", Actor::self,
       writes("config/announcement", {{"message", text_value("spam")}}), false},
      {"player sets the Riot key", Actor::self,
       writes("config/riot_key", {{"key", text_value("x")}}), false},
      {"player writes another document", Actor::self,
       writes("config/other", {{"x", text_value("x")}}), false},
      {"operator publishes", Actor::op,
       writes("config/announcement", {{"message", text_value("news")}}), true},
  });
}

// The program reads a missing `email_verified` as "never ask for a code", so removing an
// unconfirmed flag, or creating a record already confirmed, would skip the confirmation.
TEST_F(DocstoreRules, OnlyAConfirmedTokenOrAnOperatorConfirmsAnAddress) {
  const auto mine = document_path("users", self_.uid);
  const auto theirs = document_path("users", other_.uid);
  const auto googles = [this] {
    token_of(Actor::google);
    return document_path("users", google_.uid);
  }();
  ASSERT_TRUE(testing::owner_write(theirs, registration_record(other_.email)));
  const Json confirmed = {{"email_verified", bool_value(true)}};
  run({
      {"drop the unconfirmed flag by its mask", Actor::other,
       updates(theirs, {"email_verified"}, {}), false},
      {"drop the unconfirmed flag by a whole write", Actor::other,
       writes(theirs, new_player_record(other_.email)), false},
      {"confirm own address", Actor::other, updates(theirs, {"email_verified"}, confirmed), false},
      {"save settings with the flag unconfirmed", Actor::other,
       updates(theirs, {"theme"}, {{"theme", text_value("light")}}), true},
      {"operator confirms a player", Actor::op, updates(theirs, {"email_verified"}, confirmed),
       true},
      {"operator clears the flag", Actor::op, updates(theirs, {"email_verified"}, {}), true},
      {"create own record already confirmed", Actor::self,
       writes(mine, browser_sign_in_record(self_.email)), false},
      {"create own record confirmed in a field update", Actor::self,
       updates(mine, {"email_verified"}, confirmed), false},
      {"register by e-mail (unconfirmed)", Actor::self,
       writes(mine, registration_record(self_.email)), true},
      {"confirm with a confirmed token", Actor::confirmed,
       updates(mine, {"email_verified"}, confirmed), true},
      {"drop the confirmed flag", Actor::confirmed, updates(mine, {"email_verified"}, {}), false},
      {"first Google sign-in, confirmed", Actor::google,
       writes(googles, browser_sign_in_record(google_.email)), true},
  });
}

// Operators' user and device lists and the announcement search show the stored address: a
// player may fill in only its own, and only where none is stored.
TEST_F(DocstoreRules, APlayersRecordHoldsOnlyItsOwnAddress) {
  const auto mine = document_path("users", self_.uid);
  const auto theirs = document_path("users", other_.uid);  // a record without an address
  const auto address = [](const std::string& email) { return Json{{"email", text_value(email)}}; };
  const auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  run({
      {"create own record under another's address", Actor::self,
       writes(mine, new_player_record(other_.email)), false},
      {"first sign-in with the address as typed", Actor::self,
       writes(mine, new_player_record(upper(self_.email))), true},
      {"rewrite own address to another's", Actor::self,
       updates(mine, {"email"}, address(op_.email)), false},
      {"rewrite own address by a whole write", Actor::self,
       writes(mine, new_player_record(op_.email)), false},
      {"remove own address", Actor::self, updates(mine, {"email"}, {}), false},
      {"choose a username", Actor::self,
       updates(mine, {"username"}, {{"username", text_value("Ana")}}), true},
      {"fill an empty address with another's", Actor::other,
       updates(theirs, {"email"}, address(self_.email)), false},
      {"fill an empty address with own, upper-cased", Actor::other,
       updates(theirs, {"email"}, address(upper(other_.email))), true},
      {"operator corrects an address", Actor::op, updates(mine, {"email"}, address(self_.email)),
       true},
  });
}

TEST_F(DocstoreRules, ADeviceRecordNamesOnlyTheAccountThatWritesIt) {
  const auto device = document_path("devices", "dev_link_" + self_.uid);
  const auto registration = [](const std::string& uid) {
    return Json{{"banned", bool_value(false)},    {"reason", text_value("")},
                {"admin_label", text_value("")},  {"created", text_value("100")},
                {"last_seen", text_value("100")}, {"uid", text_value(uid)}};
  };
  const auto owner = [](const std::string& uid) {
    return Json{{"uid", text_value(uid)}, {"last_seen", text_value("200")}};
  };
  run({
      {"register a machine under another account", Actor::self,
       writes(device, registration(other_.uid)), false},
      {"register a machine without an account", Actor::self, writes(device, registration("")),
       false},
      {"register own machine", Actor::self, writes(device, registration(self_.uid)), true},
      {"operator bans the machine", Actor::op,
       updates(device, {"banned"}, {{"banned", bool_value(true)}}), true},
      {"move the banned machine onto another account", Actor::self,
       updates(device, {"uid", "last_seen"}, owner(other_.uid)), false},
      {"unlink the banned machine", Actor::self, updates(device, {"uid"}, {}), false},
      {"another account writes its name on the record", Actor::other,
       updates(device, {"username", "last_seen"},
               {{"username", text_value("other")}, {"last_seen", text_value("300")}}),
       false},
      {"the shared machine's next account registers", Actor::other,
       updates(device, {"uid", "last_seen"}, owner(other_.uid)), true},
      {"the first account registers again", Actor::self,
       updates(device, {"uid", "last_seen"}, owner(self_.uid)), true},
      {"operator relinks the machine", Actor::op,
       updates(device, {"uid"}, {{"uid", text_value(op_.uid)}}), true},
  });
  auto stored = testing::owner_read(device);
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(read_bool_field(stored.value()["fields"], "banned", false));
}

TEST_F(DocstoreRules, TheRiotKeyIsReadOnlyByAPlayerInGoodStanding) {
  ASSERT_TRUE(testing::owner_write("config/riot_key", {{"key", text_value("RGAPI-test")}}));
  const auto mine = document_path("users", self_.uid);
  const auto key = reads("config/riot_key", KeyQuery::api_key);
  run({
      {"a player without a record", Actor::self, key, false},
      {"first sign-in", Actor::self, writes(mine, new_player_record(self_.email)), true},
      {"a player with a record", Actor::self, key, true},
      {"operator bans the player", Actor::op,
       updates(mine, {"is_banned"}, {{"is_banned", bool_value(true)}}), true},
      {"a banned player", Actor::self, key, false},
      {"operator lifts the ban", Actor::op,
       updates(mine, {"is_banned"}, {{"is_banned", bool_value(false)}}), true},
      {"a player whose ban was lifted", Actor::self, key, true},
      {"an operator", Actor::op, key, true},
  });
}

// Each audience the page knows, and who may read the stored document (with its target list).
TEST_F(DocstoreRules, AnAnnouncementIsReadOnlyByItsAudience) {
  struct Case {
    const char* audience;
    bool for_self;  // target_uids lists self
    bool anonymous, self, other, op;
  };
  const Case cases[] = {
      {"admin", false, false, false, false, true}, {"users", true, false, true, false, true},
      {"users", false, false, false, false, true}, {"all", false, true, true, true, true},
      {"beta", false, true, true, true, true},  // an audience the page shows to everyone
  };
  const auto announcement = reads("config/announcement", KeyQuery::api_key);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.audience) + (c.for_self ? " listing self" : ""));
    const Json targets =
        text_list_value(c.for_self ? std::vector<std::string>{"someone-else", self_.uid}
                                   : std::vector<std::string>{});
    ASSERT_TRUE(testing::owner_write("config/announcement", {{"message", text_value("news")},
                                                             {"audience", text_value(c.audience)},
                                                             {"target_uids", targets},
                                                             {"id", text_value("1-x")}}));
    run({
        {"anonymous", Actor::anonymous, announcement, c.anonymous},
        {"self", Actor::self, announcement, c.self},
        {"other", Actor::other, announcement, c.other},
        {"operator", Actor::op, announcement, c.op},
    });
  }
}

// The program's own writes, through its commands exactly as the page calls them, against the same
// rules: every path a player or an operator takes must still pass.
class ProgramUnderTheRules : public ::testing::Test {
 protected:
  ProgramUnderTheRules()
      : bridge_(testing::emulator_cloud(), {},
                {"http://127.0.0.1:9/{route}", "", EmulatorPeer::get().docstore(), ""}) {}

  // The command's answer says it did what was asked: true, a non-empty list, a command result's
  // success, or a document (get_app_config answers null when it cannot read one).
  void expect_done(const std::string& command, const Json& args) {
    const auto value = bridge_.value(command, args);
    const bool done = value.is_boolean()  ? value.get<bool>()
                      : value.is_array()  ? !value.empty()
                      : value.is_object() ? value.value("success", !value.contains("success"))
                                          : false;
    EXPECT_TRUE(done) << command << " answered " << value.dump();
  }

  Json stored(const std::string& path) {
    auto read = testing::owner_read(path);
    return read ? read.value()["fields"] : Json();
  }

  testing::CommandBridge bridge_;
};

TEST_F(ProgramUnderTheRules, PlayersRegisterSignInAndChangeTheirOwnRecord) {
  // Registration by e-mail, typed with capitals and blanks; the sign-in with the stored address.
  const std::string email = testing::unique_email("Rules-Reg");
  const std::string typed = "  R" + email.substr(1) + " ";
  expect_done("create_user",
              {{"email", typed}, {"password", "secret1"}, {"idToken", ""}, {"uid", ""}});
  auto signed_in = bridge_.value(
      "login", {{"email", util::to_lower(util::trim(typed))}, {"password", "secret1"}});
  ASSERT_EQ(signed_in["success"], true) << signed_in.dump();
  const std::string uid = signed_in["uid"];
  const std::string token = signed_in["id_token"];
  const auto path = document_path("users", uid);
  EXPECT_EQ(stored(path)["email_verified"], bool_value(false));
  EXPECT_EQ(bridge_.value("needs_email_verification", {{"uid", uid}, {"idToken", token}}), true);

  const Json ids = {{"uid", uid}, {"idToken", token}};
  Json settings = settings_json(default_user_settings());
  settings["theme"] = "light";
  expect_done("save_settings", {{"uid", uid}, {"idToken", token}, {"settings", settings}});
  expect_done("set_username", {{"uid", uid}, {"idToken", token}, {"username", "Rook_7"}});
  expect_done(
      "add_friend",
      {{"uid", uid}, {"idToken", token}, {"name", "Faker Fan"}, {"tag", "KR1"}, {"region", "kr"}});
  expect_done("remove_friend",
              {{"uid", uid}, {"idToken", token}, {"name", "Faker Fan"}, {"tag", "KR1"}});
  const Json after = stored(path);
  EXPECT_EQ(after["theme"], text_value("light"));
  EXPECT_EQ(after["username"], text_value("Rook_7"));
  EXPECT_EQ(after["friends_json"], text_value("[]"));
  EXPECT_EQ(after["email"], text_value(util::to_lower(util::trim(typed))));
}

TEST_F(ProgramUnderTheRules, AFirstSignInWritesTheRecordAndFillsAMissingAddress) {
  auto account = testing::sign_up("rules-first");
  const std::string typed = account.email;
  auto first = bridge_.value("login", {{"email", typed}, {"password", account.password}});
  ASSERT_EQ(first["success"], true) << first.dump();
  const auto path = document_path("users", account.uid);
  EXPECT_EQ(stored(path)["email"], text_value(typed));
  EXPECT_FALSE(stored(path).contains("email_verified"));

  // A record without an address (an operator's edit, an older program) gets it at sign-in.
  ASSERT_TRUE(testing::owner_write(path, {{"username", text_value("Fen")}}));
  auto again = bridge_.value("login", {{"email", typed}, {"password", account.password}});
  ASSERT_EQ(again["success"], true) << again.dump();
  EXPECT_EQ(stored(path)["email"], text_value(typed));
}

TEST_F(ProgramUnderTheRules, AGoogleSignInWritesAConfirmedRecord) {
  auto account = testing::sign_in_with_google(testing::unique_email("Rules-Google"));
  auto store = DocumentStore::open(EmulatorPeer::get().docstore(), account.id_token);
  ASSERT_TRUE(store.ok());
  const auto path = document_path("users", account.uid);
  // The record as the browser sign-in writes it, with the address the identity service answers.
  ASSERT_TRUE(store.value().write(path, browser_sign_in_record(util::to_lower(account.email))));
  EXPECT_EQ(stored(path)["email_verified"], bool_value(true));
  EXPECT_EQ(bridge_.value("needs_email_verification",
                          {{"uid", account.uid}, {"idToken", account.id_token}}),
            false);
}

TEST_F(ProgramUnderTheRules, DevicesRegisterOnANewABannedAndASharedMachine) {
  auto first = testing::sign_up("rules-dev-a");
  auto second = testing::sign_up("rules-dev-b");
  auto op = testing::sign_up("rules-dev-op");
  ASSERT_TRUE(
      testing::owner_write(document_path("users", op.uid),
                           {{"email", text_value(op.email)}, {"is_admin", bool_value(true)}}));
  for (const auto* account : {&first, &second}) {
    ASSERT_TRUE(testing::owner_write(document_path("users", account->uid),
                                     new_player_record(account->email)));
  }
  const std::string device = "dev_shared_" + first.uid;
  const auto registration = [&](const testing::TestAccount& account) {
    return Json{{"deviceId", device},
                {"idToken", account.id_token},
                {"uid", account.uid},
                {"appVersion", "1.0.70"}};
  };
  expect_done("register_device", registration(first));  // a new machine
  expect_done("update_device_user",
              {{"deviceId", device}, {"idToken", first.id_token}, {"username", "Ana"}});
  expect_done(
      "ban_device",
      {{"deviceId", device}, {"banned", true}, {"reason", "cheating"}, {"idToken", op.id_token}});
  expect_done("register_device", registration(first));   // a banned machine
  expect_done("register_device", registration(second));  // the shared machine's next account
  const Json fields = stored(document_path("devices", device));
  EXPECT_EQ(fields["uid"], text_value(second.uid));
  EXPECT_EQ(fields["email"], text_value(second.email));
  EXPECT_EQ(fields["banned"], bool_value(true));
  EXPECT_EQ(fields["reason"], text_value("cheating"));
  EXPECT_EQ(bridge_.value("check_device_ban", {{"deviceId", device}, {"idToken", second.id_token}}),
            (nlohmann::ordered_json{{"banned", true},
                                    {"message", "Your device has been banned: cheating"}}));
}

TEST_F(ProgramUnderTheRules, EveryOperatorActionPasses) {
  auto op = testing::sign_up("rules-ops");
  auto player = testing::sign_up("rules-ops-player");
  ASSERT_TRUE(
      testing::owner_write(document_path("users", op.uid),
                           {{"email", text_value(op.email)}, {"is_admin", bool_value(true)}}));
  ASSERT_TRUE(
      testing::owner_write(document_path("users", player.uid), new_player_record(player.email)));
  const std::string device = "dev_ops_" + player.uid;
  expect_done("register_device", {{"deviceId", device},
                                  {"idToken", player.id_token},
                                  {"uid", player.uid},
                                  {"appVersion", "1.0.70"}});
  const std::string t = op.id_token;
  expect_done("create_user", {{"email", testing::unique_email("rules-ops-made")},
                              {"password", "secret1"},
                              {"idToken", t},
                              {"uid", op.uid}});
  expect_done("list_users", {{"idToken", t}});
  expect_done("ban_user", {{"uid", player.uid}, {"banned", true}, {"idToken", t}});
  expect_done("ban_user", {{"uid", player.uid}, {"banned", false}, {"idToken", t}});
  expect_done("reset_user_settings", {{"uid", player.uid}, {"idToken", t}});
  expect_done("list_devices", {{"idToken", t}});
  expect_done("ban_device",
              {{"deviceId", device}, {"banned", true}, {"reason", ""}, {"idToken", t}});
  expect_done("ban_user_devices",
              {{"uid", player.uid}, {"banned", false}, {"reason", ""}, {"idToken", t}});
  expect_done("set_device_label", {{"deviceId", device}, {"label", " Lab "}, {"idToken", t}});
  expect_done("cleanup_old_device_records", {{"deviceIds", {device}}, {"idToken", t}});
  for (const char* audience : {"admin", "users", "all"}) {
    expect_done("set_announcement", {{"message", audience},
                                     {"audience", audience},
                                     {"targetUids", {player.uid}},
                                     {"idToken", t}});
    auto store = DocumentStore::open(EmulatorPeer::get().docstore(), t);
    ASSERT_TRUE(store.ok());
    EXPECT_TRUE(store.value().read("config/announcement", KeyQuery::api_key).ok()) << audience;
  }
  expect_done(
      "set_announcement",
      {{"message", ""}, {"audience", "all"}, {"targetUids", Json::array()}, {"idToken", t}});
  expect_done("set_min_version", {{"version", "0.0.0"}, {"idToken", t}});
  expect_done("get_app_config", Json::object());
  expect_done("save_riot_key", {{"riotKey", "RGAPI-rules"}, {"idToken", t}});
  expect_done("delete_user", {{"uid", player.uid}, {"idToken", t}});
}

}  // namespace
}  // namespace brisvane::account
