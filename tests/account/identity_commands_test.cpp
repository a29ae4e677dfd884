// Sign-in, token sign-in, refresh, account creation and e-mail lookup through the bridge, against
// the identity and document store emulators.
#include <gtest/gtest.h>

#include <atomic>

#include "account/account_bridge.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "net/loopback_server.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

using nlohmann::ordered_json;
using testing::AccountBridge;
using testing::emulator_cloud;
using util::Json;

const std::vector<std::string> kLoginResultKeys = {
    "success",       "is_admin", "is_banned", "needs_username", "message",       "id_token",
    "refresh_token", "uid",      "username",  "settings",       "created_record"};

// ordered_json keeps insertion order, so this gives the keys in the order the bridge answered with
// them.
std::vector<std::string> keys_of(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

Json login_args(const std::string& email, const std::string& password) {
  return {{"email", email}, {"password", password}};
}

// Reads as administrator, so the access rules do not hide the record. Every failed read gives
// null, whether the document is absent or the store could not answer.
Json raw_fields(const std::string& uid) {
  auto read = testing::owner_read(document_path("users", uid));
  if (!read) return Json();
  return read.value()["fields"];
}

// A signed-in failure has nothing in it but the message and the ban flag.
void expect_empty_failure(const ordered_json& result, const std::string& message, bool banned) {
  EXPECT_EQ(keys_of(result), kLoginResultKeys);
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["message"], message);
  EXPECT_EQ(result["is_banned"], banned);
  EXPECT_EQ(result["is_admin"], false);
  EXPECT_EQ(result["needs_username"], false);
  EXPECT_EQ(result["id_token"], "");
  EXPECT_EQ(result["refresh_token"], "");
  EXPECT_EQ(result["uid"], "");
  EXPECT_EQ(result["username"], "");
  EXPECT_TRUE(result["settings"].is_null());
  EXPECT_EQ(result["created_record"], false);
}

TEST(IdentityCommands, FirstSignInCreatesTheNewPlayerRecordOnce) {
  AccountBridge bridge;
  auto account = testing::sign_up("first");
  auto result = bridge.value("login", login_args(account.email, account.password));
  EXPECT_EQ(keys_of(result), kLoginResultKeys);
  EXPECT_EQ(result["success"], true);
  EXPECT_EQ(result["message"], "Login successful.");
  EXPECT_EQ(result["uid"], account.uid);
  EXPECT_EQ(result["needs_username"], true);
  EXPECT_EQ(result["is_admin"], false);
  EXPECT_FALSE(result["id_token"].get<std::string>().empty());
  EXPECT_FALSE(result["refresh_token"].get<std::string>().empty());
  EXPECT_EQ(result["settings"], settings_json(default_user_settings()));
  EXPECT_EQ(result["settings"]["profile_icon_id"], 29);
  EXPECT_EQ(raw_fields(account.uid), new_player_record(account.email));
  EXPECT_EQ(result["created_record"], true) << "this sign-in wrote the record";

  // The record exists now: a second sign-in reads it and writes nothing over it.
  ASSERT_TRUE(testing::owner_write(document_path("users", account.uid),
                                   {{"email", text_value(account.email)},
                                    {"username", text_value("Rook")},
                                    {"theme", text_value("light")}}));
  auto again = bridge.value("login", login_args(account.email, account.password));
  EXPECT_EQ(again["success"], true);
  EXPECT_EQ(again["username"], "Rook");
  EXPECT_EQ(again["needs_username"], false);
  EXPECT_EQ(again["settings"]["theme"], "light");
  EXPECT_EQ(again["settings"]["profile_icon_id"], 0) << "field missing from an existing record";
  EXPECT_EQ(again["created_record"], false);
  EXPECT_EQ(read_text_field(raw_fields(account.uid), "username"), "Rook");
  EXPECT_FALSE(raw_fields(account.uid).contains("is_admin"));
}

TEST(IdentityCommands, RegistrationWritesItsRecordWithTheNewAccountsToken) {
  AccountBridge bridge;
  const std::string email = testing::unique_email("Reg-Mixed");
  // idToken and uid of whoever is signed in are not used.
  auto created = bridge.value("create_user", {{"email", "  " + email + " \t"},
                                              {"password", "secret1"},
                                              {"idToken", "someone-elses-token"},
                                              {"uid", "someone-else"}});
  EXPECT_EQ(created, ordered_json::parse(R"({"success": true,
                                             "message": "Account created successfully."})"));
  const std::string lower = util::to_lower(email);
  auto signed_in = bridge.value("login", login_args(lower, "secret1"));
  ASSERT_EQ(signed_in["success"], true) << signed_in.dump();
  const std::string uid = signed_in["uid"];
  EXPECT_EQ(raw_fields(uid), registration_record(lower));
  // Registration wrote the record, not this sign-in: the page knows it made the account.
  EXPECT_EQ(signed_in["created_record"], false);
  EXPECT_EQ(signed_in["needs_username"], true);
  EXPECT_EQ(signed_in["settings"]["profile_icon_id"], 0);
  EXPECT_EQ(signed_in["settings"]["sound_enabled"], true);

  auto again = bridge.value(
      "create_user", {{"email", lower}, {"password", "another1"}, {"idToken", ""}, {"uid", ""}});
  EXPECT_EQ(again["success"], false);
  EXPECT_EQ(again["message"], "USER_FOUND");
}

TEST(IdentityCommands, CreateUserChecksBeforeAnyRequest) {
  // No identity service at all: a check that passed would end in a network error.
  CloudConfig nowhere = emulator_cloud();
  // A check that rejects its input answers with its own message; input that passes goes on to a
  // refused connection and answers with a network error. The two outcomes tell which checks let
  // the input through.
  nowhere.identity.identity_base_url = "http://127.0.0.1:1";
  AccountBridge bridge(nowhere);
  struct Case {
    std::string email, password, message;
  };
  // The first three rows stop at the address, the next two at the password length, and the last
  // two pass both. 12345 is one byte short of the minimum of 6.
  const Case cases[] = {
      {"no-at-sign.example.com", "secret1", "Invalid email address."},
      {"   ", "secret1", "Invalid email address."},
      {"", "secret1", "Invalid email address."},
      {"a@example.com", "12345", "Password must be at least 6 characters."},
      // Counted in bytes: two two-byte letters are 4, three are 6.
      {"a@example.com", "\xC3\xA9\xC3\xA9", "Password must be at least 6 characters."},
      {"a@example.com", "\xC3\xA9\xC3\xA9\xC3\xA9", "Network error: "},
      // Not trimmed: six characters with the blanks.
      {"a@example.com", "  ab  ", "Network error: "},
  };
  for (const auto& c : cases) {
    auto result =
        bridge.value("create_user",
                     {{"email", c.email}, {"password", c.password}, {"idToken", ""}, {"uid", ""}});
    EXPECT_EQ(result["success"], false) << c.email << " / " << c.password;
    const std::string message = result["message"];
    // rfind with position 0 is a prefix test. It is needed because the text after "Network error:
    // " depends on the failure.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_EQ(message.find(c.password), std::string::npos) << "the password is never echoed";
  }
}

TEST(IdentityCommands, SignInErrorCodesFromTheEmulator) {
  AccountBridge bridge;
  auto account = testing::sign_up("codes");
  struct Case {
    // Which mode the identity emulator is switched to before the sign-in.
    bool privacy;
    std::string email, password, message;
  };
  const Case cases[] = {
      // With e-mail privacy on, both mistakes are INVALID_LOGIN_CREDENTIALS.
      {true, account.email, "wrong password", "Invalid email or password."},
      {true, testing::unique_email("nobody"), "whatever1", "Invalid email or password."},
      // Off: EMAIL_NOT_FOUND is a known code, INVALID_PASSWORD is not among them.
      {false, testing::unique_email("nobody"), "whatever1", "Invalid email or password."},
      {false, account.email, "wrong password", "Login failed."},
      {false, "not an address", "whatever1", "Invalid email or password."},
  };
  for (const auto& c : cases) {
    // Set for every row, because the mode stays in the emulator from one row to the next.
    testing::set_email_privacy(c.privacy);
    auto result = bridge.value("login", login_args(c.email, c.password));
    expect_empty_failure(result, c.message, false);
  }
  // The mode outlives this test, so it is left off for the ones that follow.
  testing::set_email_privacy(false);
}

TEST(IdentityCommands, ADisabledAccountIsBannedWithoutReadingItsRecord) {
  auto account = testing::sign_up("disabled");
  // Disables the account at the identity service only; no user record is written, so nothing in
  // the document store says it is banned.
  testing::identity_admin_call("accounts:update",
                               {{"localId", account.uid}, {"disableUser", true}});
  // No document store: a read of the record would turn into the unreadable-record failure.
  CloudConfig no_store = emulator_cloud();
  no_store.docstore.base_url = "http://127.0.0.1:1";
  AccountBridge bridge(no_store);
  // The flag is true with the store out of reach, so it comes from the identity service's answer
  // alone.
  expect_empty_failure(bridge.value("login", login_args(account.email, account.password)),
                       "This account has been banned.", true);
}

TEST(IdentityCommands, BannedRecordsAndUsernamesDecideTheResult) {
  AccountBridge bridge;
  struct Case {
    Json fields;
    bool success;
    // message is what login answers, token_message what login_with_token answers for the same
    // record.
    std::string message, token_message;
    bool needs_username;
  };
  // A username of blanks only counts as missing, while " Bo " counts as present. The banned row
  // has a username, yet the expected result leaves it empty like the other fields.
  const Case cases[] = {
      {{{"is_banned", bool_value(true)}, {"username", text_value("Bad")}},
       false,
       "This account has been banned.",
       "Account banned.",
       false},
      {{{"username", text_value("   ")}},
       true,
       "Login successful.",
       "Auto-login successful.",
       true},
      {{{"username", text_value(" Bo ")}},
       true,
       "Login successful.",
       "Auto-login successful.",
       false},
  };
  for (const auto& c : cases) {
    // A new account per row keeps one row's record from affecting the next.
    auto account = testing::sign_up("record");
    Json fields = c.fields;
    // With the address filled in, the sign-in has no empty email to complete, so the record stays
    // as the row describes it.
    fields["email"] = text_value(account.email);
    ASSERT_TRUE(testing::owner_write(document_path("users", account.uid), fields));
    auto result = bridge.value("login", login_args(account.email, account.password));
    auto by_token = bridge.value("login_with_token", {{"idToken", account.id_token},
                                                      {"refreshToken", account.refresh_token}});
    if (!c.success) {
      // The account itself is not disabled and the password is right; the is_banned field in the
      // record is enough to withhold tokens and uid on both ways in.
      expect_empty_failure(result, c.message, true);
      expect_empty_failure(by_token, c.token_message, true);
      continue;
    }
    EXPECT_EQ(result["message"], c.message);
    EXPECT_EQ(result["needs_username"], c.needs_username) << fields.dump();
    EXPECT_EQ(by_token["success"], true);
    EXPECT_EQ(by_token["message"], c.token_message);
    EXPECT_EQ(by_token["needs_username"], c.needs_username);
    // Signing in by token hands back the tokens it was given and does not issue new ones.
    EXPECT_EQ(by_token["id_token"], account.id_token);
    EXPECT_EQ(by_token["refresh_token"], account.refresh_token);
    EXPECT_EQ(by_token["uid"], account.uid);
    // Compared with the other result and not with a literal: both ways in must treat the blanks
    // around Bo alike.
    EXPECT_EQ(by_token["username"], result["username"]);
  }
}

TEST(IdentityCommands, SignInFillsAnEmptyEmailAndKeepsTheRest) {
  AccountBridge bridge;
  auto account = testing::sign_up("patch");
  // Only email is empty. The other values are there to be lost if the sign-in wrote the whole
  // document instead of updating one field.
  const Json fields = {{"email", text_value("")},
                       {"username", text_value("Kai")},
                       {"theme", text_value("ocean")},
                       {"profile_icon_id", u32_value(7)}};
  ASSERT_TRUE(testing::owner_write(document_path("users", account.uid), fields));
  ASSERT_EQ(bridge.value("login", login_args(account.email, account.password))["success"], true);
  // The expected record is the seeded one with email changed, so the comparison fails on a field
  // that is dropped, altered or added.
  Json expected = fields;
  expected["email"] = text_value(account.email);
  EXPECT_EQ(raw_fields(account.uid), expected);
}

TEST(IdentityCommands, TokenSignInWithoutARecordWritesNothing) {
  AccountBridge bridge;
  auto account = testing::sign_up("token-new");
  auto result =
      bridge.value("login_with_token", {{"idToken", account.id_token}, {"refreshToken", "r"}});
  EXPECT_EQ(keys_of(result), kLoginResultKeys);
  EXPECT_EQ(result["success"], true);
  EXPECT_EQ(result["refresh_token"], "r");
  EXPECT_EQ(result["needs_username"], true);
  EXPECT_EQ(result["settings"], settings_json(default_user_settings()));
  EXPECT_TRUE(raw_fields(account.uid).is_null()) << "no record is created here";
  EXPECT_EQ(result["created_record"], false);

  expect_empty_failure(
      bridge.value("login_with_token", {{"idToken", "not-a-token"}, {"refreshToken", "r"}}),
      "Auto-login failed.", false);
}

TEST(IdentityCommands, RefreshGivesWorkingTokensAndARejectedTokenSignsOut) {
  AccountBridge bridge;
  auto account = testing::sign_up("refresh");
  auto refreshed = bridge.value("refresh_token", {{"refreshToken", account.refresh_token}});
  // This command has its own, shorter answer, not the login result's keys.
  EXPECT_EQ(keys_of(refreshed),
            (std::vector<std::string>{"success", "id_token", "refresh_token", "message"}));
  EXPECT_EQ(refreshed["success"], true);
  EXPECT_EQ(refreshed["message"], "Token refreshed.");
  // Using the new tokens to sign in proves that they work, and the uid shows that they belong to
  // the same account.
  auto by_token = bridge.value("login_with_token", {{"idToken", refreshed["id_token"]},
                                                    {"refreshToken", refreshed["refresh_token"]}});
  EXPECT_EQ(by_token["uid"], account.uid);

  // An empty token gets the same answer as a malformed one, with both token fields emptied.
  for (const char* rejected : {"garbage", ""}) {
    auto expired = bridge.value("refresh_token", {{"refreshToken", rejected}});
    EXPECT_EQ(expired, ordered_json::parse(R"({"success": false, "id_token": "",
        "refresh_token": "", "message": "Session expired. Please log in again."})"))
        << rejected;
  }
}

TEST(IdentityCommands, AccountEmail) {
  AccountBridge bridge;
  auto account = testing::sign_up("email");
  // The answer is a bare JSON string, not an object with a success field.
  EXPECT_EQ(bridge.value("get_account_email", {{"idToken", account.id_token}}), account.email);
  // A rejected token gives an empty string, so the caller sees no error message.
  EXPECT_EQ(bridge.value("get_account_email", {{"idToken", "nonsense"}}), "");
}

// A stand-in identity service for answers the emulator never gives, and a stand-in document
// store that fails reads: the sign-in must then refuse rather than guess.
class StandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    identity_.server().Post(".*", [this](const httplib::Request&, httplib::Response& res) {
      // The status stays 400 even when a test puts tokens in identity_body_. Sign-ins with such a
      // body are still expected to go on, so the body decides and not the status.
      res.status = 400;
      res.set_content(identity_body_, "application/json");
    });
    identity_.start();
    store_.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++store_reads_;
      // Only reads take the status and body a test has set; writes are answered with an empty
      // object and counted.
      res.status = store_status_;
      res.set_content(store_body_, "application/json");
    });
    store_.server().Patch(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++store_writes_;
      res.set_content("{}", "application/json");
    });
    store_.start();
  }

  CloudConfig cloud() const {
    CloudConfig c = emulator_cloud();
    c.identity.identity_base_url = "http://127.0.0.1:" + std::to_string(identity_.port());
    c.identity.token_base_url = c.identity.identity_base_url;
    c.docstore.base_url = "http://127.0.0.1:" + std::to_string(store_.port());
    return c;
  }

  // Read by the handler when a request arrives, so a test must set it before the command that
  // should see it.
  std::string identity_body_;
  std::atomic<int> store_status_{200};
  std::string store_body_ = "{}";
  // Changed on the servers' threads and read by the test, hence atomic.
  std::atomic<int> store_reads_{0}, store_writes_{0};
  // Declared last, so the servers are destroyed before the strings and counters their handlers
  // use.
  testing::LoopbackServer identity_, store_;
};

TEST_F(StandIns, ErrorCodesMatchWholeStringsOnly) {
  struct Case {
    std::string body, message;
    bool banned;
  };
  // Builds the error shape of the identity service, for example {"error": {"code": 400, "message":
  // "USER_DISABLED"}}.
  auto error = [](const std::string& code) {
    return Json{{"error", {{"code", 400}, {"message", code}}}}.dump();
  };
  // The same code appears bare and with text after it, and once in lower case. Only the exact form
  // gets its own message; the others fall back to "Login failed.", and USER_DISABLED with a suffix
  // does not set the ban flag.
  const Case cases[] = {
      {error("TOO_MANY_ATTEMPTS_TRY_LATER"), "Too many attempts. Try again later.", false},
      {error("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily "
             "disabled"),
       "Login failed.", false},
      {error("USER_DISABLED"), "This account has been banned.", true},
      {error("USER_DISABLED : extra"), "Login failed.", false},
      {error("INVALID_EMAIL"), "Invalid email or password.", false},
      {error("invalid_email"), "Login failed.", false},
      {"<html>gateway</html>", "Invalid response", false},
  };
  for (const auto& c : cases) {
    identity_body_ = c.body;
    AccountBridge bridge(cloud());
    auto result = bridge.value("login", login_args("a@example.com", "secret1"));
    expect_empty_failure(result, c.message, c.banned);
  }
  // None of the rows signs in, so no record may have been created along the way.
  EXPECT_EQ(store_writes_, 0);
}

TEST_F(StandIns, AnUnreadableRecordStopsTheSignInAndIsNeverOverwritten) {
  // A complete answer with tokens takes the sign-in past the identity step, so what follows
  // depends on the store alone.
  identity_body_ = R"({"idToken": "ID", "refreshToken": "RT", "localId": "u1"})";
  struct Case {
    int status;
    std::string body;
  };
  // Creating a record after one of these answers could overwrite a player's existing data. The
  // last row has a good status but a body that cannot be read, which must count as a failure as
  // well.
  const Case cases[] = {{403, "{}"}, {500, "oops"}, {503, "{}"}, {200, "not json"}};
  for (const auto& c : cases) {
    store_status_ = c.status;
    store_body_ = c.body;
    AccountBridge bridge(cloud());
    expect_empty_failure(bridge.value("login", login_args("a@example.com", "secret1")),
                         "Could not load your account data. Please try again.", false);
  }
  CloudConfig unreachable = cloud();
  unreachable.docstore.base_url = "http://127.0.0.1:1";
  expect_empty_failure(
      AccountBridge(unreachable).value("login", login_args("a@example.com", "secret1")),
      "Could not load your account data. Please try again.", false);
  EXPECT_EQ(store_writes_, 0);
  // Four rows with one read each: a failed read is not tried again.
  EXPECT_EQ(store_reads_, 4);

  // Only a real "does not exist" creates the record.
  store_status_ = 404;
  AccountBridge bridge(cloud());
  EXPECT_EQ(bridge.value("login", login_args("a@example.com", "secret1"))["success"], true);
  // The counter was 0 until now, so the new record takes exactly one write.
  EXPECT_EQ(store_writes_, 1);
}

TEST_F(StandIns, TransportFailuresNameTheErrorButNoSecret) {
  CloudConfig nowhere = cloud();
  nowhere.identity.identity_base_url = "http://127.0.0.1:1";
  nowhere.identity.token_base_url = "http://127.0.0.1:1";
  AccountBridge bridge(nowhere);
  const std::string password = "hunter2-secret";
  const std::string refresh = "RT-secret-value";
  // Three commands that carry a secret in their request, each ending in a transport failure.
  const ordered_json results[] = {
      bridge.value("login", login_args("a@example.com", password)),
      bridge.value("refresh_token", {{"refreshToken", refresh}}),
      bridge.value(
          "create_user",
          {{"email", "a@example.com"}, {"password", password}, {"idToken", ""}, {"uid", ""}}),
  };
  for (const auto& result : results) {
    EXPECT_EQ(result["success"], false);
    const std::string message = result["message"];
    EXPECT_EQ(message.rfind("Network error: ", 0), 0u) << message;
    // Something must follow the prefix, so the player is told which error occurred.
    EXPECT_GT(message.size(), std::string("Network error: ").size());
    // Both secrets are searched for in every message, whichever command produced it.
    EXPECT_EQ(message.find(password), std::string::npos);
    EXPECT_EQ(message.find(refresh), std::string::npos);
  }
}

}  // namespace
}  // namespace brisvane::account
