// register_device, check_device_ban and update_device_user through the bridge against the
// document store emulator, with the stored typed values read back raw; and the ban check's
// requests as a loopback document store sees them.
#include <gtest/gtest.h>

#include <mutex>

#include "account/account_bridge.hpp"
#include "account/device_identity.hpp"
#include "account/typed_values.hpp"
#include "net/loopback_server.hpp"
#include "platform/scoped_env.hpp"

namespace brisvane::account {
namespace {

using nlohmann::ordered_json;
using platform::testing::ScopedEnv;
using testing::AccountBridge;
using util::Json;

// Reads as owner, past the access rules, so the stored record can be checked whatever the player
// may see. A failed read gives null.
Json raw_fields(const std::string& path) {
  auto read = testing::owner_read(path);
  return read ? read.value()["fields"] : Json();
}

// Changes only the fields named in mask and leaves the rest of the record. False covers both a
// store that does not open and an update that fails.
bool owner_update(const std::string& path, const std::vector<std::string>& mask,
                  const Json& fields) {
  auto store = DocumentStore::open(testing::EmulatorPeer::get().docstore(), "owner");
  return store && store.value().update(path, mask, fields);
}

// Built from the account's uid, so tests with different accounts do not meet in the same device
// record.
std::string unique_device(const testing::TestAccount& account) {
  return "dev_test_" + account.uid;
}

std::string text_of(const Json& fields, const char* name) {
  return read_text_field(fields, name);
}

TEST(DeviceRegistry, FirstRegistrationCreatesTheRecordAndLaterOnesKeepTheBan) {
  // Stays set for the whole test: registration takes device_name from it, and the expected
  // legacy_device_id() below is worked out from the same environment.
  ScopedEnv computer("COMPUTERNAME", "LAB-PC-7");
  AccountBridge bridge;
  auto player = testing::sign_up("device-reg");
  ASSERT_TRUE(
      testing::owner_write(document_path("users", player.uid),
                           {{"email", text_value(player.email)}, {"username", text_value("Ana")}}));
  const auto device = unique_device(player);
  const auto path = document_path("devices", device);
  const Json registration = {{"deviceId", device},
                             {"idToken", player.id_token},
                             {"uid", player.uid},
                             {"appVersion", "1.2.3"}};

  EXPECT_EQ(bridge.value("register_device", registration), true);
  Json stored = raw_fields(path);
  // The time is not known beforehand, so it is read from the record and put back into the expected
  // value. That still demands that last_seen equals created on a first registration.
  const std::string created = text_of(stored, "created");
  EXPECT_FALSE(created.empty());
  // Compares the whole record, so an extra field fails as well as a missing or wrongly typed one.
  EXPECT_EQ(stored, (Json{{"banned", bool_value(false)},
                          {"reason", text_value("")},
                          {"admin_label", text_value("")},
                          {"created", text_value(created)},
                          {"last_seen", text_value(created)},
                          {"username", text_value("Ana")},
                          {"email", text_value(player.email)},
                          {"uid", text_value(player.uid)},
                          {"app_version", text_value("1.2.3")},
                          {"device_name", text_value("LAB-PC-7")},
                          {"legacy_device_id", text_value(legacy_device_id())},
                          {"fingerprint_version", text_value("2")}}));

  // An operator bans and labels the machine; the next registration leaves all of that alone.
  ASSERT_TRUE(owner_update(path, {"banned", "reason", "admin_label", "created", "last_seen"},
                           {{"banned", bool_value(true)},
                            {"reason", text_value("cheating")},
                            {"admin_label", text_value("Lab")},
                            {"created", text_value("100")},
                            {"last_seen", text_value("100")}}));
  Json again = registration;
  again["appVersion"] = "1.2.4";
  EXPECT_EQ(bridge.value("register_device", again), true);
  stored = raw_fields(path);
  EXPECT_EQ(stored["banned"], bool_value(true));
  EXPECT_EQ(text_of(stored, "reason"), "cheating");
  EXPECT_EQ(text_of(stored, "admin_label"), "Lab");
  EXPECT_EQ(text_of(stored, "created"), "100");
  // The planted "100" stands for an old time, so a refreshed last_seen differs from it without
  // waiting for the clock, while created must still be "100".
  EXPECT_NE(text_of(stored, "last_seen"), "100");
  EXPECT_EQ(text_of(stored, "app_version"), "1.2.4");

  // The reason is added to the message only when there is one: "cheating" gives "banned:
  // cheating", and the emptied reason below gives the fixed sentence.
  EXPECT_EQ(bridge.value("check_device_ban", {{"deviceId", device}, {"idToken", player.id_token}}),
            ordered_json::parse(
                R"({"banned": true, "message": "Your device has been banned: cheating"})"));
  ASSERT_TRUE(owner_update(path, {"reason"}, {{"reason", text_value("")}}));
  EXPECT_EQ(bridge.value("check_device_ban", {{"deviceId", device}, {"idToken", player.id_token}}),
            ordered_json::parse(
                R"({"banned": true, "message": "Your device has been banned from Brisvane."})"));

  EXPECT_EQ(bridge.value("update_device_user",
                         {{"deviceId", device}, {"idToken", player.id_token}, {"username", "Bo"}}),
            true);
  stored = raw_fields(path);
  EXPECT_EQ(text_of(stored, "username"), "Bo");
  // The name update must leave the operator's ban in place.
  EXPECT_EQ(stored["banned"], bool_value(true));
}

TEST(DeviceRegistry, ARefusedDeviceReadWritesNothing) {
  AccountBridge bridge;
  auto player = testing::sign_up("device-refused");
  const auto device = unique_device(player);
  // Without a token the rules refuse the read (403), which is no reason to create a record.
  EXPECT_EQ(bridge.value(
                "register_device",
                {{"deviceId", device}, {"idToken", ""}, {"uid", player.uid}, {"appVersion", "1"}}),
            false);
  // Read as owner, because only then does not_found prove that no record exists; a player without
  // a token would be refused either way.
  auto read = testing::owner_read(document_path("devices", device));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, ReadFailureKind::not_found);
}

TEST(DeviceRegistry, AnUnreadableUserRecordLeavesNameAndEmailEmpty) {
  AccountBridge bridge;
  auto player = testing::sign_up("device-norecord");
  auto other = testing::sign_up("device-other");
  ASSERT_TRUE(
      testing::owner_write(document_path("users", other.uid), {{"username", text_value("Other")}}));
  const auto device = unique_device(player);
  const auto registration = [&](const std::string& uid) {
    return Json{
        {"deviceId", device}, {"idToken", player.id_token}, {"uid", uid}, {"appVersion", "1"}};
  };
  // The player may not read the other account's record, nor link the machine to it.
  EXPECT_EQ(bridge.value("register_device", registration(other.uid)), false);
  EXPECT_FALSE(testing::owner_read(document_path("devices", device)).ok());
  // The player's own record does not exist (yet).
  EXPECT_EQ(bridge.value("register_device", registration(player.uid)), true);
  const Json stored = raw_fields(document_path("devices", device));
  EXPECT_EQ(text_of(stored, "username"), "");
  EXPECT_EQ(text_of(stored, "email"), "");
  EXPECT_EQ(text_of(stored, "uid"), player.uid);
}

TEST(DeviceRegistry, UnknownDevicesAndFailedReadsAreNotBanned) {
  AccountBridge bridge;
  auto player = testing::sign_up("device-unknown");
  // A device without a record gets the same plain answer as one that is not banned, not an error.
  const auto not_banned = ordered_json::parse(R"({"banned": false, "message": ""})");
  EXPECT_EQ(bridge.value("check_device_ban",
                         {{"deviceId", unique_device(player)}, {"idToken", player.id_token}}),
            not_banned);
  // With neither a record nor a token the update cannot go through, and the command reports that
  // as false.
  EXPECT_EQ(bridge.value("update_device_user",
                         {{"deviceId", unique_device(player)}, {"idToken", ""}, {"username", "x"}}),
            false);
}

// The ban check's requests and a store that answers badly.
TEST(DeviceRegistry, BanCheckSendsTheTokenOnlyWhenThereIsOne) {
  // Guards seen, status and body, which the server's thread and the test both use.
  std::mutex mutex;
  // The flag is needed because get_header_value gives "" both for a missing header and for an
  // empty one.
  std::vector<std::pair<bool, std::string>> seen;  // has Authorization, its value
  int status = 200;
  std::string body = R"({"fields": {"banned": {"booleanValue": true}}})";
  testing::LoopbackServer server;
  server.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seen.emplace_back(req.has_header("Authorization"), req.get_header_value("Authorization"));
    // The key goes along with or without a token, so it is checked on every request the handler
    // takes.
    EXPECT_EQ(req.get_param_value("key"), "web-key");
    res.status = status;
    res.set_content(body, "application/json");
  });
  server.start();
  // Only the document store part is filled in. The server must be started first, since its port
  // goes into the address.
  const CloudConfig cloud{{},
                          {"http://127.0.0.1:" + std::to_string(server.port()), "p", "web-key"}};
  AccountBridge bridge(cloud);
  const auto banned = ordered_json::parse(
      R"({"banned": true, "message": "Your device has been banned from Brisvane."})");
  const auto not_banned = ordered_json::parse(R"({"banned": false, "message": ""})");

  EXPECT_EQ(bridge.value("check_device_ban", {{"deviceId", "dev_x"}, {"idToken", ""}}), banned);
  EXPECT_EQ(bridge.value("check_device_ban", {{"deviceId", "dev_x"}, {"idToken", "T0K"}}), banned);
  {
    // The block ends the lock before the next bridge call. If it were still held, the handler
    // would wait for it while the test waited for the answer.
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].first);
    EXPECT_EQ(seen[1].second, "Bearer T0K");
  }
  // Takes the lock only for the change, for the same reason, and so must not be called with it
  // held.
  auto answer_with = [&](int new_status, std::string new_body) {
    std::lock_guard lock(mutex);
    status = new_status;
    body = std::move(new_body);
  };
  // The body still says banned, so the expected "not banned" can come only from the status 500.
  // The next answer turns this round: a good status with a body that does not parse.
  answer_with(500, body);
  EXPECT_EQ(bridge.value("check_device_ban", {{"deviceId", "dev_x"}, {"idToken", "T0K"}}),
            not_banned);
  answer_with(200, "<html>not JSON</html>");
  EXPECT_EQ(bridge.value("check_device_ban", {{"deviceId", "dev_x"}, {"idToken", "T0K"}}),
            not_banned);
}

}  // namespace
}  // namespace brisvane::account
