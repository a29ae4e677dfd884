// The operator actions through the bridge against the emulators: each one as an operator, and
// every one as a player, who must get a failure and change nothing, neither through the program
// nor by sending the same requests straight to the document store. Counting messages of the
// multi-record actions are checked against a loopback document store that fails chosen requests.
#include <gtest/gtest.h>

#include <mutex>

#include "account/account_bridge.hpp"
#include "account/operator_check.hpp"
#include "account/typed_values.hpp"
#include "net/loopback_server.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

using nlohmann::ordered_json;
using testing::AccountBridge;
using util::Json;

// Reads as the owner, so the result does not depend on what the program or a player may see. A
// failed read gives the string "missing", which can never equal a record's fields and so can be
// compared like a value.
Json raw_document(const std::string& path) {
  auto read = testing::owner_read(path);
  return read ? read.value()["fields"] : Json("missing");
}

ordered_json result(bool success, const std::string& message) {
  return {{"success", success}, {"message", message}};
}

// A complete device record with fixed values, so that the listing can be compared as a whole. The
// uid links it to a player, and is what the action on all of a player's devices goes by.
Json device_record(const std::string& uid) {
  return {{"banned", bool_value(false)},
          {"reason", text_value("")},
          {"admin_label", text_value("")},
          {"created", text_value("10")},
          {"last_seen", text_value("20")},
          {"username", text_value("Ana")},
          {"email", text_value("a@x.test")},
          {"uid", text_value(uid)},
          {"app_version", text_value("1.0")},
          {"device_name", text_value("PC")},
          {"legacy_device_id", text_value("dev_0011223344556677")},
          {"fingerprint_version", text_value("2")}};
}

// Gives each test a newly signed-up operator and player, with three devices linked to the player.
// The records under users and devices are thus its own, while the two config documents have fixed
// paths and are shared between tests.
class AdminOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    op_ = testing::sign_up("admin-op");
    player_ = testing::sign_up("admin-player");
    // The records are written as the owner because a player cannot set is_admin, which a later
    // test confirms. A failed ASSERT in SetUp keeps the test body from running on half-made data.
    ASSERT_TRUE(
        testing::owner_write(document_path("users", op_.uid), {{"email", text_value(op_.email)},
                                                               {"username", text_value("Op")},
                                                               {"is_admin", bool_value(true)},
                                                               {"is_banned", bool_value(false)}}));
    ASSERT_TRUE(testing::owner_write(document_path("users", player_.uid),
                                     {{"email", text_value(player_.email)},
                                      {"username", text_value("Ana")},
                                      {"is_admin", bool_value(false)},
                                      {"is_banned", bool_value(false)}}));
    for (const auto& device : devices()) {
      ASSERT_TRUE(
          testing::owner_write(document_path("devices", device), device_record(player_.uid)));
    }
  }

  // The names contain the player's uid, so they do not clash with devices left in the emulator by
  // other tests. The order is fixed, and the tests rely on it when they pick one by index.
  std::vector<std::string> devices() const {
    return {"dev_a_" + player_.uid, "dev_b_" + player_.uid, "dev_c_" + player_.uid};
  }

  // Runs a command with the given account's token, which decides who is acting. args is taken by
  // value, so adding the token leaves the caller's object unchanged and the same arguments can be
  // used again.
  ordered_json as(const testing::TestAccount& who, const std::string& name, Json args) {
    args["idToken"] = who.id_token;
    return bridge_.value(name, args);
  }

  AccountBridge bridge_;
  testing::TestAccount op_, player_;
};

TEST_F(AdminOperations, OperatorListsBansAndDeletesUsers) {
  // The listing covers the whole collection, other tests' accounts included, so the player's entry
  // is looked up by uid. If it is absent, mine stays null and the comparison below fails.
  const auto users = as(op_, "list_users", Json::object());
  ordered_json mine;
  for (const auto& entry : users) {
    if (entry["uid"] == player_.uid) mine = entry;
  }
  // Comparing the dumped text fixes the order of the members as well as their values, and fails if
  // the listing gives out anything more.
  EXPECT_EQ(mine.dump(), ordered_json({{"uid", player_.uid},
                                       {"email", player_.email},
                                       {"username", "Ana"},
                                       {"is_admin", false},
                                       {"is_banned", false}})
                             .dump());

  const auto path = document_path("users", player_.uid);
  EXPECT_EQ(as(op_, "ban_user", {{"uid", player_.uid}, {"banned", true}}),
            result(true, "User banned."));
  EXPECT_EQ(raw_document(path)["is_banned"], bool_value(true));
  // The name must survive the ban, which shows that the command updates one field and does not
  // replace the record.
  EXPECT_EQ(raw_document(path)["username"], text_value("Ana"));
  EXPECT_EQ(as(op_, "ban_user", {{"uid", player_.uid}, {"banned", false}}),
            result(true, "User unbanned."));
  EXPECT_EQ(raw_document(path)["is_banned"], bool_value(false));

  EXPECT_EQ(as(op_, "delete_user", {{"uid", player_.uid}}), result(true, "User deleted."));
  // Deleting removes the whole document, so even the owner's read fails and gives the "missing"
  // marker.
  EXPECT_EQ(raw_document(path), Json("missing"));
  // The player's devices stay.
  EXPECT_NE(raw_document(document_path("devices", devices()[0])), Json("missing"));
}

TEST_F(AdminOperations, OperatorListsLabelsBansAndRemovesDevices) {
  const auto listed = as(op_, "list_devices", Json::object());
  ordered_json first;
  for (const auto& entry : listed) {
    if (entry["device_id"] == devices()[0]) first = entry;
  }
  // The members are expected in alphabetical order. device_id is not among the fields of the
  // record and so has to come from the document's name, while the stored fingerprint_version is
  // left out of the listing.
  EXPECT_EQ(first.dump(), R"({"admin_label":"","app_version":"1.0","banned":false,"created":"10",)"
                          R"("device_id":")" +
                              devices()[0] +
                              R"(","device_name":"PC","email":"a@x.test","last_seen":"20",)"
                              R"("legacy_device_id":"dev_0011223344556677","reason":"","uid":")" +
                              player_.uid + R"(","username":"Ana"})");

  const auto path = document_path("devices", devices()[0]);
  EXPECT_EQ(
      as(op_, "ban_device", {{"deviceId", devices()[0]}, {"banned", true}, {"reason", " x "}}),
      result(true, "Device banned."));
  // The reason is stored exactly as given, spaces included, unlike the label further down, where "
  // Lab 3 \n" is saved as "Lab 3".
  EXPECT_EQ(raw_document(path)["reason"], text_value(" x "));
  EXPECT_EQ(raw_document(path)["banned"], bool_value(true));
  EXPECT_EQ(as(op_, "ban_device", {{"deviceId", devices()[0]}, {"banned", false}, {"reason", ""}}),
            result(true, "Device unbanned."));
  EXPECT_EQ(as(op_, "set_device_label", {{"deviceId", devices()[0]}, {"label", "  Lab 3 \n"}}),
            result(true, "Device label saved."));
  EXPECT_EQ(raw_document(path)["admin_label"], text_value("Lab 3"));
  // A field that neither the bans nor the label touch, checked after all three changes to show
  // that they left the rest of the record alone.
  EXPECT_EQ(raw_document(path)["app_version"], text_value("1.0"));

  // The caller gives a uid and no device ids, so the command has to find the three linked devices
  // itself. The message counts successes against devices found.
  EXPECT_EQ(as(op_, "ban_user_devices", {{"uid", player_.uid}, {"banned", true}, {"reason", "r"}}),
            result(true, "Banned 3/3 linked device(s)."));
  for (const auto& device : devices()) {
    EXPECT_EQ(raw_document(document_path("devices", device))["banned"], bool_value(true));
  }
  EXPECT_EQ(as(op_, "ban_user_devices", {{"uid", player_.uid}, {"banned", false}, {"reason", ""}}),
            result(true, "Unbanned 3/3 linked device(s)."));
  // The operator has no devices. Having nothing to change is answered as a failure with its own
  // message, not as a success with 0/0.
  EXPECT_EQ(as(op_, "ban_user_devices", {{"uid", op_.uid}, {"banned", true}, {"reason", ""}}),
            result(false, "No linked devices found for this user yet."));

  // Blank ids are dropped and the padded one is trimmed before counting, so three entries become
  // one and the answer says 1/1.
  EXPECT_EQ(as(op_, "cleanup_old_device_records", {{"deviceIds", {" ", "", " " + devices()[1]}}}),
            result(true, "Removed 1/1 old duplicate device record(s)."));
  EXPECT_EQ(raw_document(document_path("devices", devices()[1])), Json("missing"));
  EXPECT_NE(raw_document(document_path("devices", devices()[2])), Json("missing"));
  // The record is already gone, yet removing it again counts as a success, so repeating a cleanup
  // does no harm.
  EXPECT_EQ(as(op_, "cleanup_old_device_records", {{"deviceIds", {devices()[1]}}}),
            result(true, "Removed 1/1 old duplicate device record(s)."));
  // With only blank ids nothing is left after trimming, and the command reports that instead of
  // 0/0.
  EXPECT_EQ(as(op_, "cleanup_old_device_records", {{"deviceIds", {" ", ""}}}),
            result(false, "No old device IDs selected."));
}

TEST_F(AdminOperations, OperatorPublishesTheAnnouncementAndTheMinimumVersion) {
  // One announcement and what must come of it: stored_audience is the value expected in the
  // document, which can differ from the audience passed in, and answer is the message returned.
  struct Case {
    std::string message, audience;
    std::vector<std::string> targets;
    std::string stored_audience, answer;
  };
  // "everyone" is stored as "all". A message of three spaces is reported as cleared just like an
  // empty one, but it is stored as it was given.
  const std::vector<Case> cases = {
      {"Patch day", "everyone", {}, "all", "Announcement published."},
      {"", "", {}, "all", "Announcement cleared."},
      {"For you", "users", {" u1 ", "u2"}, "users", "Announcement published."},
      {"   ", "admin", {}, "admin", "Announcement cleared."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(as(op_, "set_announcement",
                 {{"message", c.message}, {"audience", c.audience}, {"targetUids", c.targets}}),
              result(true, c.answer));
    // All cases write the same document, so it is read straight after each call, before the next
    // case replaces it.
    const Json stored = raw_document("config/announcement");
    EXPECT_EQ(stored["message"], text_value(c.message));
    EXPECT_EQ(stored["audience"], text_value(c.stored_audience));
    // The store keeps an empty list as an array value without `values`.
    Json expected_targets = Json::array();
    // Target ids are trimmed before they are stored: " u1 " is expected as "u1", with the order
    // kept.
    for (const auto& t : c.targets) expected_targets.push_back(text_value(util::trim(t)));
    EXPECT_EQ(stored["target_uids"]["arrayValue"].value("values", Json::array()), expected_targets);
    const std::string id = read_text_field(stored, "id");
    // The id has a number before its first dash and the stored audience after it, so a case sent
    // as "everyone" ends in "-all". The dash is asserted first because both halves are cut at its
    // position.
    const auto dash = id.find('-');
    ASSERT_NE(dash, std::string::npos) << id;
    EXPECT_GT(std::stoll(id.substr(0, dash)), 1'700'000'000) << id;
    EXPECT_EQ(id.substr(dash + 1), c.stored_audience);
  }

  EXPECT_EQ(as(op_, "set_min_version", {{"version", "2.1.0"}}), result(true, "Min version set."));
  // No token is passed here, so the minimum version written by the operator must be readable
  // without signing in.
  const auto config = bridge_.value("get_app_config", Json::object());
  EXPECT_EQ(config["fields"]["min_version"]["stringValue"], "2.1.0");
}

// Takes a snapshot of the records, makes the forbidden requests in two rounds, first through the
// program and then directly, and compares at the end. The answers alone would not show a change
// made in spite of a refusal.
TEST_F(AdminOperations, APlayerChangesNothingThroughTheProgramOrStraightAtTheStore) {
  const auto victim = document_path("users", op_.uid);
  const auto device = document_path("devices", devices()[0]);
  // Both config documents are given known contents first; otherwise the final comparison might be
  // between two missing documents and prove little.
  ASSERT_TRUE(testing::owner_write("config/app", {{"min_version", text_value("1.0.0")}}));
  ASSERT_TRUE(testing::owner_write("config/announcement", {{"message", text_value("hi")}}));
  // The player's own record is watched along with the operator's, since some of the calls try to
  // change the player's own standing.
  const std::vector<std::string> watched = {victim,       document_path("users", player_.uid),
                                            device,       document_path("devices", devices()[1]),
                                            "config/app", "config/announcement"};
  std::vector<Json> before;
  for (const auto& path : watched) before.push_back(raw_document(path));

  struct Call {
    const char* name;
    Json args;
    ordered_json expected;
  };
  // The actions share one refusal message, while the two listings answer with an empty array, the
  // same shape the page gets from a listing without entries.
  const auto refused = result(false, std::string(kNotOperator));
  const std::vector<Call> calls = {
      {"list_users", Json::object(), ordered_json::array()},
      {"ban_user", {{"uid", op_.uid}, {"banned", true}}, refused},
      {"ban_user", {{"uid", player_.uid}, {"banned", false}}, refused},
      {"delete_user", {{"uid", op_.uid}}, refused},
      {"list_devices", Json::object(), ordered_json::array()},
      {"ban_device", {{"deviceId", devices()[0]}, {"banned", true}, {"reason", "x"}}, refused},
      {"ban_user_devices", {{"uid", player_.uid}, {"banned", true}, {"reason", "x"}}, refused},
      {"set_device_label", {{"deviceId", devices()[0]}, {"label", "mine"}}, refused},
      {"cleanup_old_device_records", {{"deviceIds", {devices()[1]}}}, refused},
      {"set_announcement",
       {{"message", "spam"}, {"audience", "all"}, {"targetUids", Json::array()}},
       refused},
      {"set_min_version", {{"version", "0.0.1"}}, refused},
      {"reset_user_settings", {{"uid", op_.uid}}, refused},
  };
  for (const auto& call : calls)
    EXPECT_EQ(as(player_, call.name, call.args), call.expected) << call.name;

  // The same requests without the program's check: the store's rules refuse each one.
  auto store = DocumentStore::open(testing::EmulatorPeer::get().docstore(), player_.id_token);
  // Opening the store with a player's token must succeed, otherwise the refusals below would come
  // from a store that never opened.
  ASSERT_TRUE(store.ok());
  auto& direct = store.value();
  EXPECT_FALSE(direct.list("users").ok());
  EXPECT_FALSE(direct.list("devices").ok());
  EXPECT_FALSE(direct.update(victim, {"is_banned"}, {{"is_banned", bool_value(true)}}));
  // This is the player's own document, so the refusal has to depend on the field being changed and
  // not just on whose record it is.
  EXPECT_FALSE(direct.update(document_path("users", player_.uid), {"is_admin"},
                             {{"is_admin", bool_value(true)}}));
  EXPECT_FALSE(direct.remove(victim));
  EXPECT_FALSE(direct.update(device, {"banned", "reason"},
                             {{"banned", bool_value(true)}, {"reason", text_value("x")}}));
  EXPECT_FALSE(direct.update(device, {"admin_label"}, {{"admin_label", text_value("mine")}}));
  EXPECT_FALSE(direct.remove(document_path("devices", devices()[1])));
  EXPECT_FALSE(direct.write("config/announcement", {{"message", text_value("spam")}}));
  EXPECT_FALSE(direct.write("config/app", {{"min_version", text_value("0.0.1")}}));

  // Runs after both rounds, so one comparison covers the program's check and the store's rules.
  for (std::size_t i = 0; i < watched.size(); ++i) {
    EXPECT_EQ(raw_document(watched[i]), before[i]) << watched[i];
  }
}

// A document store on loopback for the operator's own record, a device listing and chosen
// failures; the identity service is the emulator, so the operator check runs as it does for real.
class AdminCounting : public ::testing::Test {
 protected:
  void SetUp() override {
    op_ = testing::sign_up("admin-count");
    auto& s = server_.server();
    // Any user record reads as an operator's here, so the operator check passes for op_ without a
    // record being written.
    s.Get(R"(.*/documents/users/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"fields": {"is_admin": {"booleanValue": true}}})", "application/json");
    });
    // Handlers run on the server's threads while a test may change the answers, so the shared
    // members are read under the mutex.
    s.Get(R"(.*/documents/devices)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.status = list_status_;
      // A store that pages: the listing's second page holds the rest of the collection.
      const bool second = req.get_param_value("pageToken") == "page 2";
      res.set_content(second ? second_page_ : list_body_, "application/json");
    });
    // Serves both PATCH and DELETE. The request is noted before its status is chosen, so failed
    // attempts appear in seen_ too.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string id = req.path.substr(req.path.rfind('/') + 1);
      seen_.push_back(req.method + " " + id);
      // The id alone picks the outcome: "d2" and "broken" fail with 500, "gone" is 404, and other
      // ids succeed.
      res.status = id == "d2" || id == "broken" ? 500 : id == "gone" ? 404 : 200;
      res.set_content("{}", "application/json");
    };
    s.Patch(R"(.*/documents/devices/.*)", record);
    s.Delete(R"(.*/documents/devices/.*)", record);
    // Started after the routes are in place, so no request can arrive before its handler exists.
    server_.start();
  }

  // Only the document store address is replaced. It needs the port of the running server, so it
  // must be called after SetUp.
  AccountBridge bridge() {
    auto cloud = testing::emulator_cloud();
    cloud.docstore.base_url = "http://127.0.0.1:" + std::to_string(server_.port());
    return AccountBridge(cloud);
  }

  // One document as the store lists it: the device id is the last part of the name, and the uid is
  // its only field.
  static std::string device(const std::string& id, const std::string& uid) {
    return R"({"name": "projects/p/databases/(default)/documents/devices/)" + id +
           R"(", "fields": {"uid": {"stringValue": ")" + uid + R"("}}})";
  }

  std::mutex mutex_;
  std::vector<std::string> seen_;
  int list_status_ = 200;
  std::string second_page_ = "{}";
  // Three devices belong to "U". Device "x" belongs to "U2" and sits between them, so an action on
  // "U" has to filter by uid and not take the whole page.
  std::string list_body_ = "{\"documents\": [" + device("d1", "U") + "," + device("x", "U2") + "," +
                           device("d2", "U") + "," + device("d3", "U") + "]}";
  // Declared after the mutex and the data its handlers use, so it is destroyed before them.
  testing::LoopbackServer server_;
  testing::TestAccount op_;
};

TEST_F(AdminCounting, MultiRecordActionsTryEveryRecordInOrderAndCount) {
  auto b = bridge();
  // d1 and d3 succeed and d2 gets a 500, which makes 2/3. One failure is enough to turn success to
  // false, although the other devices are banned.
  EXPECT_EQ(b.value("ban_user_devices",
                    {{"uid", "U"}, {"banned", true}, {"reason", ""}, {"idToken", op_.id_token}}),
            result(false, "Banned 2/3 linked device(s)."));
  // A 404 counts as removed because the record is gone either way, so "gone" and "d9" make two and
  // "broken" is the one that fails.
  EXPECT_EQ(b.value("cleanup_old_device_records",
                    {{"deviceIds", {"gone", "broken", "d9"}}, {"idToken", op_.id_token}}),
            result(false, "Removed 2/3 old duplicate device record(s)."));
  std::lock_guard lock(mutex_);
  // d3 and d9 come after a failed request, so their presence shows that a failure does not stop
  // the loop. No PATCH for "x" appears, since it belongs to another uid.
  EXPECT_EQ(seen_, (std::vector<std::string>{"PATCH d1", "PATCH d2", "PATCH d3", "DELETE gone",
                                             "DELETE broken", "DELETE d9"}));
}

TEST_F(AdminCounting, ListingsFollowTheStoresPagesToTheEnd) {
  {
    // The inner block releases the lock before the commands run. Holding it longer would block the
    // handler on the mutex while the test waits for its answer.
    std::lock_guard lock(mutex_);
    list_body_ = "{\"documents\": [" + device("d1", "U") + R"(], "nextPageToken": "page 2"})";
    // The second page carries no nextPageToken, which is what ends the listing after two requests.
    second_page_ = "{\"documents\": [" + device("d3", "U") + "]}";
  }
  auto b = bridge();
  const auto listed = b.value("list_devices", {{"idToken", op_.id_token}});
  // Asserted before indexing, and it also fails if a page is skipped or read twice.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["device_id"], "d1");
  EXPECT_EQ(listed[1]["device_id"], "d3");
  // A player's devices on a later page are banned too.
  EXPECT_EQ(b.value("ban_user_devices",
                    {{"uid", "U"}, {"banned", true}, {"reason", ""}, {"idToken", op_.id_token}}),
            result(true, "Banned 2/2 linked device(s)."));
}

TEST_F(AdminCounting, AFailedDeviceListingIsReportedOnStandardError) {
  {
    // Sets a refusal in place of the listing; as above, the lock must be gone before the bridge is
    // used.
    std::lock_guard lock(mutex_);
    list_status_ = 403;
    list_body_ = R"({"error": {"code": 403, "status": "PERMISSION_DENIED"}})";
  }
  auto b = bridge();
  ::testing::internal::CaptureStderr();
  // The capture surrounds just this command, so what the later ban_user_devices call prints is not
  // part of err.
  const auto listed = b.value("list_devices", {{"idToken", op_.id_token}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(listed, ordered_json::array());
  // The body was sent with spaces after its colons and is expected without them, so it is parsed
  // and written out again before being logged. Searching for the text allows other output around
  // it.
  EXPECT_NE(err.find("[list_devices] Firestore error 403: "
                     R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})"),
            std::string::npos)
      << err;
  // With the listing refused, this action finds no devices and gives the same answer as for a
  // player who has none.
  EXPECT_EQ(b.value("ban_user_devices",
                    {{"uid", "U"}, {"banned", true}, {"reason", ""}, {"idToken", op_.id_token}}),
            result(false, "No linked devices found for this user yet."));
}

}  // namespace
}  // namespace brisvane::account
