// The access rules in cloud/docstore.rules, enforced by the document store emulator: each step
// is one request as one actor, with the answer the rules must give.
#include <gtest/gtest.h>

#include <functional>

#include "account/document_store.hpp"
#include "account/emulator_peer.hpp"
#include "account/typed_values.hpp"

namespace brisvane::account {
namespace {

using testing::EmulatorPeer;
using util::Json;

// Whose token a request carries; anonymous means an empty token.
enum class Actor { self, other, op, anonymous };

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

  // Steps run in order against the same stored data, so a step sees what earlier ones created,
  // changed or removed. Moving one can change the answer it should get.
  void run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      const std::string token = step.actor == Actor::self    ? self_.id_token
                                : step.actor == Actor::other ? other_.id_token
                                : step.actor == Actor::op    ? op_.id_token
                                                             : std::string();
      auto store = DocumentStore::open(EmulatorPeer::get().docstore(), token);
      // Ends run() at this point, since the later steps build on the earlier ones. A wrong answer
      // below is only recorded, and the next step still runs.
      ASSERT_TRUE(store.ok());
      EXPECT_EQ(step.request(store.value()), step.allowed) << step.what;
    }
  }

  testing::TestAccount self_, other_, op_;
};

// The two flags are the only difference between the records, so when one is accepted and another
// refused at the same point, the flags are the cause.
Json new_record(bool is_admin, bool is_banned) {
  return {{"email", text_value("p@example.com")},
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
  // The refused creations come first, while the player has no record yet. After the operator's ban
  // the player sends new_record(false, false) again: it was accepted as a creation, but is now
  // refused because it would clear the ban. The other player's record is deleted last, as earlier
  // steps need it to exist.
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
  // Both documents are stored before the steps because reading a missing one also fails, and the
  // anonymous refusal on the Riot key would then prove nothing. The first step creates config/app
  // in the same way for the read after it.
  ASSERT_TRUE(testing::owner_write("config/riot_key", {{"key", text_value("RGAPI-test")}}));
  ASSERT_TRUE(testing::owner_write("config/announcement", {{"message", text_value("hi")}}));
  // These paths carry no uid, unlike those of users and devices, so the tests' accounts share
  // them. Reading differs by document: config/app and the announcement are open without a token,
  // the Riot key needs a signed-in player, and listing the collection is refused even then. The
  // player's writes are refused on existing documents and on the new config/other alike.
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

}  // namespace
}  // namespace brisvane::account
