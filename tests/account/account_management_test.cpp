// Username, password, reset e-mail and e-mail verification through the bridge, against the
// identity and document store emulators and the companion service stand-in.
#include "account/account_management.hpp"

#include <gtest/gtest.h>

#include "account/account_bridge.hpp"
#include "account/companion_peer.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"

namespace brisvane::account {
namespace {

using nlohmann::ordered_json;
using testing::AccountBridge;
using testing::companion_cloud;
using util::Json;

// The expected answer of most commands here. ordered_json keeps its members as a sequence, so
// comparing two of them also compares member order, with success ahead of message.
ordered_json result(bool success, const std::string& message) {
  return {{"success", success}, {"message", message}};
}

// Reads the stored record as the owner, past the program under test, and afresh on each call, so a
// check sees what the last command really saved. A failed read gives a null Json instead of ending
// the test.
Json fields_of(const std::string& uid) {
  auto read = testing::owner_read(document_path("users", uid));
  return read ? read.value()["fields"] : Json();
}

// A signed-up account with the registration record, as create_user leaves it.
testing::TestAccount registered(const std::string& prefix) {
  // EXPECT is used for the write below because the fatal ASSERT macros need a function that
  // returns void.
  auto account = testing::sign_up(prefix);
  EXPECT_TRUE(testing::owner_write(document_path("users", account.uid),
                                   registration_record(account.email)));
  return account;
}

// The count is of pieces, not bytes: seven times the two-byte "é" makes 14 bytes.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Runs the cases in turn on one account, so an accepted name replaces the one accepted before it.
// Refused names are checked by their message.
TEST(AccountManagement, UsernameRulesInOrderAndTheSavedName) {
  AccountBridge bridge(companion_cloud());
  auto account = registered("name");
  const std::string kShort = "Username must be at least 3 characters.";
  const std::string kLong = "Username must be 20 characters or less.";
  const std::string kChars = "Username can only contain letters, numbers, and underscores.";
  struct Case {
    std::string username;
    std::string message;  // empty: accepted
  };
  // The limits count UTF-8 bytes: eleven "é" are 22 bytes and too long, while two CJK letters are
  // 6 bytes and long enough. Blank input gets the empty message rather than the short one, so that
  // rule comes first. The name is not trimmed before the character rule, which is why " abc" is
  // refused although "abc" is accepted.
  const Case cases[] = {
      {"", "Username cannot be empty."},
      {"  \t", "Username cannot be empty."},
      {"ab", kShort},
      {"abc", ""},
      {repeat("a", 20), ""},
      {repeat("a", 21), kLong},
      {repeat("\xC3\xA9", 7), ""},       // seven two-byte letters: 14 bytes
      {repeat("\xC3\xA9", 11), kLong},   // 22 bytes
      {"\xE5\xBC\xA0\xE4\xB8\x89", ""},  // two CJK letters, 6 bytes
      {" abc", kChars},
      {"ab c", kChars},
      {"a-b-c", kChars},
      {"a_b_c", ""},
      {"Rook42", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.username);
    auto answer = bridge.value(
        "set_username",
        {{"uid", account.uid}, {"idToken", account.id_token}, {"username", c.username}});
    if (c.message.empty()) {
      EXPECT_EQ(answer, result(true, "Username set!"));
      // The stored name is compared with the exact input, so a change of case or spacing on the
      // way to the store would show here.
      EXPECT_EQ(read_text_field(fields_of(account.uid), "username"), c.username);
    } else {
      EXPECT_EQ(answer, result(false, c.message));
    }
  }
  // The rest of the record is left as it was.
  EXPECT_EQ(read_text_field(fields_of(account.uid), "email"), account.email);
  // The call passes true and expects false, so the result cannot simply be that argument handed
  // back.
  EXPECT_FALSE(read_bool_field(fields_of(account.uid), "email_verified", true));
}

// The uid names one player and the token belongs to another. The answer is the general save
// failure, and the read afterwards shows that the owner's name is still empty.
TEST(AccountManagement, UsernameOfAnotherPlayerIsRefused) {
  AccountBridge bridge(companion_cloud());
  auto owner = registered("owner");
  auto other = registered("other");
  EXPECT_EQ(bridge.value("set_username",
                         {{"uid", owner.uid}, {"idToken", other.id_token}, {"username", "Thief"}}),
            result(false, "Failed to save username."));
  EXPECT_EQ(read_text_field(fields_of(owner.uid), "username"), "");
}

// Two refusals come first, one for a password of five characters where six are needed and one for
// a bad token. They must leave the account's token usable, since the successful change is made
// with the same one.
TEST(AccountManagement, PasswordChangeSignsInWithTheNewPasswordOnly) {
  AccountBridge bridge(companion_cloud());
  auto account = registered("password");
  EXPECT_EQ(
      bridge.value("change_password", {{"idToken", account.id_token}, {"newPassword", "12345"}}),
      result(false, "Password must be at least 6 characters."));
  EXPECT_EQ(bridge.value("change_password",
                         {{"idToken", "not-a-token"}, {"newPassword", "new secret 2"}}),
            result(false, "Failed to update password."));
  EXPECT_EQ(bridge.value("change_password",
                         {{"idToken", account.id_token}, {"newPassword", "new secret 2"}}),
            result(true, "Password updated."));
  EXPECT_EQ(
      bridge.value("login", {{"email", account.email}, {"password", "new secret 2"}})["success"],
      true);
  // Without this second login the test would also pass if the old password went on working beside
  // the new one.
  EXPECT_EQ(
      bridge.value("login", {{"email", account.email}, {"password", account.password}})["success"],
      false);
}

TEST(AccountManagement, PasswordResetMessages) {
  AccountBridge bridge(companion_cloud());
  // Set before the cases run, since the last of them needs an answer that tells an unknown address
  // from a known one.
  testing::set_email_privacy(false);
  auto account = testing::sign_up("reset");
  // A blank address and one without "@" get the same prompt. The real address has spaces around it
  // and still succeeds, so padding must be dropped before the request.
  const std::pair<std::string, ordered_json> cases[] = {
      {"   ", result(false, "Enter the email for your account.")},
      {"player.example.com", result(false, "Enter the email for your account.")},
      {"  " + account.email + " ", result(true, "Password reset email sent. Check your inbox.")},
      {testing::unique_email("nobody"),
       result(false, "No Brisvane account was found for that email.")},
  };
  for (const auto& [email, expected] : cases) {
    SCOPED_TRACE(email);
    EXPECT_EQ(bridge.value("send_password_reset", {{"email", email}}), expected);
  }

  // A copy of the configuration in which just the identity address changes, to a local port where
  // no service is expected, so the request fails at the connection.
  CloudConfig nowhere = companion_cloud();
  nowhere.identity.identity_base_url = "http://127.0.0.1:1";
  auto offline = AccountBridge(nowhere).value("send_password_reset", {{"email", account.email}});
  EXPECT_EQ(offline["success"], false);
  // Only the start of the message is compared, because the text after the prefix describes the
  // particular network failure and can differ between systems.
  EXPECT_EQ(offline["message"].get<std::string>().rfind("Network error: ", 0), 0u) << offline;
}

// The code must match exactly: lower case, or a detail after the name as in "INVALID_EMAIL : bad",
// falls through to the general message, as does an empty code.
TEST(AccountManagement, PasswordResetFailureTable) {
  // The emulator gives only EMAIL_NOT_FOUND; the hosted service's other reasons are mapped alike.
  const std::pair<std::string, std::string> cases[] = {
      {"EMAIL_NOT_FOUND", "No Brisvane account was found for that email."},
      {"TOO_MANY_ATTEMPTS_TRY_LATER", "Too many reset attempts. Try again later."},
      {"INVALID_EMAIL", "Enter a valid email address."},
      {"invalid_email", "Could not send a password reset email."},
      {"INVALID_EMAIL : bad", "Could not send a password reset email."},
      {"", "Could not send a password reset email."},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_EQ(password_reset_failure_message(code), message) << code;
  }
}

// Walks one account through successive states of its record. Doubt counts as no: a missing record,
// a missing field and an unreadable record all answer false, and true needs a stored
// email_verified of false on a record that is not an operator's.
TEST(AccountManagement, NeedsEmailVerificationOnlyForAnUnverifiedRecord) {
  AccountBridge bridge(companion_cloud());
  auto account = testing::sign_up("needs");
  const auto path = document_path("users", account.uid);
  // Asks again with the same uid and token, so a changed answer can come only from the record
  // written in between.
  auto needs = [&] {
    return bridge.value("needs_email_verification",
                        {{"uid", account.uid}, {"idToken", account.id_token}});
  };
  EXPECT_EQ(needs(), false) << "no record";
  ASSERT_TRUE(testing::owner_write(path, new_player_record(account.email)));
  EXPECT_EQ(needs(), false) << "a first sign-in's record has no email_verified";
  ASSERT_TRUE(testing::owner_write(path, registration_record(account.email)));
  EXPECT_EQ(needs(), true);
  EXPECT_EQ(
      bridge.value("needs_email_verification", {{"uid", account.uid}, {"idToken", "not-a-token"}}),
      false)
      << "an unreadable record";
  // This record differs from the one that just answered true by is_admin alone, so that field must
  // be what turns the answer to false.
  Json operator_record = registration_record(account.email);
  operator_record["is_admin"] = bool_value(true);
  ASSERT_TRUE(testing::owner_write(path, operator_record));
  EXPECT_EQ(needs(), false) << "operators are never asked";
}

// Follows the whole exchange in order: confirming before a code exists, requesting one, a wrong
// code, the right code, and the right code once more.
TEST(AccountManagement, VerificationWithAWrongThenTheRightCode) {
  AccountBridge bridge(companion_cloud());
  auto account = registered("verify");
  auto confirm = [&](const std::string& code) {
    return bridge.value("confirm_email_verification",
                        {{"idToken", account.id_token}, {"code", code}});
  };
  EXPECT_EQ(confirm("123456")["success"], false) << "no code requested yet";

  auto requested = bridge.value("request_email_verification", {{"idToken", account.id_token}});
  EXPECT_EQ(requested["success"], true) << requested;
  EXPECT_EQ(requested["email"], account.email);
  // The code is taken from the mail meant for this address, so the test also shows that a message
  // was produced for it. The length is asserted because the remaining steps make no sense without
  // a code.
  const std::string code = testing::mailed_code(account.email);
  ASSERT_EQ(code.size(), 6u);

  // The wrong code has to differ from the mailed one: it is "000000" unless that is the real code,
  // in which case "000001" is used.
  const std::string wrong = code == "000000" ? "000001" : "000000";
  auto refused = confirm(wrong);
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(refused["verified"], false);
  // Read from the store after the refusal, to show that a wrong code leaves the record unverified
  // and not just the answer negative.
  EXPECT_FALSE(read_bool_field(fields_of(account.uid), "email_verified", true));

  auto accepted = confirm(code);
  EXPECT_EQ(accepted["success"], true) << accepted;
  EXPECT_EQ(accepted["verified"], true);
  // Here false is passed and true expected, the reverse of the check above, so the stored value
  // has to decide.
  EXPECT_TRUE(read_bool_field(fields_of(account.uid), "email_verified", false));
  EXPECT_EQ(bridge.value("needs_email_verification",
                         {{"uid", account.uid}, {"idToken", account.id_token}}),
            false);
  EXPECT_EQ(confirm(code)["success"], false) << "a code is good once";
}

TEST(AccountManagement, AnExpiredCodeIsRefused) {
  AccountBridge bridge(companion_cloud());
  auto account = registered("expiry");
  bridge.value("request_email_verification", {{"idToken", account.id_token}});
  const std::string code = testing::mailed_code(account.email);
  // The order matters: the code is requested, fetched, expired and then confirmed. It is the code
  // just mailed, so expiry is what separates this refusal from the accepted code in the test
  // above.
  testing::companion_test_call(net::Method::post, "/test/expire-codes", Json::object());
  auto answer =
      bridge.value("confirm_email_verification", {{"idToken", account.id_token}, {"code", code}});
  EXPECT_EQ(answer["success"], false);
  EXPECT_FALSE(read_bool_field(fields_of(account.uid), "email_verified", true));
}

// Both verification commands must give the same answer for the same kind of failure. A failing
// JSON answer keeps the service's own message, an HTML one is replaced by a message with its
// status, and a service that cannot be reached gets a third text.
TEST(AccountManagement, FailingServiceAnswersAndNoService) {
  auto account = registered("failing");
  const Json args = {{"idToken", account.id_token}};
  struct Case {
    std::string mode;
    ordered_json expected;
  };
  const Case cases[] = {
      // A JSON body is passed through whatever the status.
      {"json500", result(false, "The companion service failed (stand-in).")},
      {"html502", result(false, "Verification server returned HTTP 502.")},
  };
  AccountBridge bridge(companion_cloud());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    testing::set_companion_mode(c.mode);
    EXPECT_EQ(bridge.value("request_email_verification", args), c.expected);
    EXPECT_EQ(bridge.value("confirm_email_verification",
                           {{"idToken", account.id_token}, {"code", "123456"}}),
              c.expected);
  }
  testing::set_companion_mode("normal");

  // Only the companion address is changed; the token in args comes from the normal sign-up and
  // stays valid for this call.
  CloudConfig nowhere = companion_cloud();
  nowhere.companion_base_url = "http://127.0.0.1:1";
  EXPECT_EQ(AccountBridge(nowhere).value("request_email_verification", args),
            result(false,
                   "Could not connect to the verification server. Check your internet and try "
                   "again."));
}

TEST(AccountManagement, ASlowServiceTimesOut) {
  auto account = registered("slow");
  // The same call with a short limit of its own, so the test need not wait a minute.
  CompanionCall call = request_verification_code_call(account.id_token);
  // The limit of 200 ms runs out well before the 600 ms delay set below, which leaves room for a
  // slow machine on both sides.
  call.total_timeout = std::chrono::milliseconds(200);
  testing::companion_test_call(net::Method::post, "/test/mode",
                               {{"mode", "slow"}, {"delayMs", 600}});
  // verification_request is called directly, not through the bridge, because the shortened limit
  // sits on the CompanionCall itself.
  auto answer = verification_request(testing::companion_base_url(), call);
  // Restored before the check, so a wrong answer cannot leave the service slow for later tests.
  testing::set_companion_mode("normal");
  EXPECT_EQ(answer, result(false, "Verification request timed out. Please try again."));
}

// Sends three events: one with a good token, one with neither uid nor token, and one that claims a
// uid with a bad token. The first two are kept and the third is refused.
TEST(CompanionStandIn, SmartBanEventsAreStoredWithTheirSender) {
  auto account = registered("smartban");
  const Json payload = {{"champion", "Yasuo"}, {"queueId", 420}};
  auto sent =
      send_companion_call(testing::companion_base_url(),
                          smart_ban_event_call(account.uid, account.uid + "-1", "ban_suggested",
                                               true, payload, account.id_token));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent.value().status, 200);
  auto anonymous = send_companion_call(
      testing::companion_base_url(),
      smart_ban_event_call("", account.uid + "-2", "ban_suggested", false, payload, ""));
  ASSERT_TRUE(anonymous);
  auto forged =
      send_companion_call(testing::companion_base_url(),
                          smart_ban_event_call(account.uid, account.uid + "-3", "ban_suggested",
                                               true, payload, "not-a-token"));
  // The result is true once an answer has arrived, whatever its status, so this holds even though
  // the status checked next is 401.
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged.value().status, 401);

  auto listed = testing::companion_test_call(net::Method::get, "/test/smart-bans");
  // The service lists events from other tests too. Their ids are built from this account's fresh
  // uid, so the prefix picks out the ones sent here.
  std::vector<Json> ours;
  for (const auto& event : listed["events"]) {
    const std::string id = event.value("anonymousId", "");
    if (id.rfind(account.uid + "-", 0) == 0) ours.push_back(event);
  }
  // Two of three: the event with the bad token must not be stored at all. The size is asserted
  // because the checks below index into the list.
  ASSERT_EQ(ours.size(), 2u) << listed;
  EXPECT_EQ(ours[0]["verifiedUid"], account.uid);
  // An event sent without a token is stored with a null sender rather than with a guessed one.
  EXPECT_EQ(ours[1]["verifiedUid"], nullptr);
  EXPECT_EQ(ours[1]["analyticsEnabled"], false);
  EXPECT_EQ(ours[1]["payload"], payload);
}

}  // namespace
}  // namespace brisvane::account
