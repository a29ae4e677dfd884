/*
 * Validates what a player wants to change on the account, sends it to the service that holds it
 * and folds failures into command results. The username and the verification flag sit in the
 * player's document under `users`, reached through a DocumentStore opened with the player's own
 * token. Passwords and reset e-mails go to the identity service, verification requests to the
 * companion service. Username, password and e-mail get a local check before a request goes out,
 * and no state is kept here between calls.
 */
#include "account/account_management.hpp"

#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "util/percent_encoding.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace brisvane::account {
namespace {

using util::Json;
using util::OrderedJson;

// Walks the text by code point rather than by byte, with next_code_point moving `at` forward, so a
// multi-byte letter is judged whole. Empty text passes; username_problem has refused it before it
// gets here.
bool only_letters_digits_underscores(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // An invalid sequence is no letter.
    const auto c = util::next_code_point(text, at);
    if (!c) return false;
    if (*c != U'_' && !util::is_letter_or_digit(*c)) return false;
  }
  return true;
}

OrderedJson verification_failure(const std::string& message) {
  return command_result(false, message);
}

}  // namespace

// The returned views point at string literals, so they outlive `code`.
std::string_view password_reset_failure_message(std::string_view code) {
  if (code == "EMAIL_NOT_FOUND") return "No Brisvane account was found for that email.";
  if (code == "TOO_MANY_ATTEMPTS_TRY_LATER") return "Too many reset attempts. Try again later.";
  if (code == "INVALID_EMAIL") return "Enter a valid email address.";
  return "Could not send a password reset email.";
}

// The first rule broken decides the message, so the order shows: three spaces are reported as
// empty, although their size of 3 would pass both length checks.
std::optional<std::string_view> username_problem(std::string_view username) {
  if (util::trim(username).empty()) return "Username cannot be empty.";
  if (username.size() <= 2) return "Username must be at least 3 characters.";
  if (username.size() >= 21) return "Username must be 20 characters or less.";
  // The text is tested untrimmed, so " abc" is refused here for its space.
  if (!only_letters_digits_underscores(username)) {
    return "Username can only contain letters, numbers, and underscores.";
  }
  return std::nullopt;
}

OrderedJson set_username(const CloudConfig& config, std::string_view uid, std::string_view id_token,
                         std::string_view username) {
  // A broken rule answers before a store is opened, so it costs no request.
  if (auto problem = username_problem(username)) return command_result(false, *problem);
  auto store = DocumentStore::open(config.docstore, std::string(id_token));
  // `store` is tested first because value() needs an opened store. No store and a failed update
  // end in the same message below.
  if (store && store.value().update(document_path("users", uid), {"username"},
                                    {{"username", text_value(util::trim(username))}})) {
    return command_result(true, "Username set!");
  }
  return command_result(false, "Failed to save username.");
}

OrderedJson change_password(const IdentityConfig& config, std::string_view id_token,
                            std::string_view new_password) {
  // Counted in bytes: five are refused without a request, six go on to the service, which can
  // still refuse them.
  if (new_password.size() < 6)
    return command_result(false, "Password must be at least 6 characters.");
  auto client = net::HttpClient::create({});
  if (client) {
    const Json body = {
        {"idToken", id_token}, {"password", new_password}, {"returnSecureToken", true}};
    auto outcome = client->send_json(net::Method::post,
                                     config.identity_base_url + "/v1/accounts:update?key=" +
                                         util::percent_encode_segment(config.web_api_key),
                                     body.dump());
    // The answer's new tokens are not passed on: the page keeps the ones it has.
    if (outcome && outcome.value().status >= 200 && outcome.value().status < 300) {
      return command_result(true, "Password updated.");
    }
  }
  return command_result(false, "Failed to update password.");
}

OrderedJson send_password_reset(const IdentityConfig& config, std::string_view email) {
  const std::string address = util::trim(email);
  // A rough test that "a@" passes; the service's INVALID_EMAIL answer covers finer faults in the
  // address.
  if (address.empty() || address.find('@') == std::string::npos) {
    return command_result(false, "Enter the email for your account.");
  }
  auto answer = call_accounts_method(config, "sendOobCode",
                                     {{"requestType", "PASSWORD_RESET"}, {"email", address}});
  if (!answer) {
    return command_result(false, answer.error().transport
                                     ? "Network error: " + answer.error().description
                                     : std::string("Invalid response"));
  }
  // A refusal can arrive as a readable answer with an `error` member, so it is looked for even
  // though the call itself gave a value.
  const Json* error = util::field(answer.value(), "error");
  if (error != nullptr) {
    if (auto code = util::text_field(*error, "message")) {
      return command_result(false, password_reset_failure_message(*code));
    }
  }
  return command_result(true, "Password reset email sent. Check your inbox.");
}

// Reads the player's record and goes through the exemptions in turn, each early return meaning
// that the player is not asked. For a player who is no admin, a stored `email_verified` of false
// gives true and a stored true gives false.
bool needs_email_verification(const CloudConfig& config, std::string_view uid,
                              std::string_view id_token) {
  auto store = DocumentStore::open(config.docstore, std::string(id_token));
  if (!store) return false;
  auto read = store.value().read(document_path("users", uid));
  if (!read) return false;
  const Json* fields = util::field(read.value(), "fields");
  if (fields == nullptr) return false;
  if (read_bool_field(*fields, "is_admin", false)) return false;
  // Records made by a first e-mail sign-in carry no such field: those players are not asked.
  if (util::field(*fields, "email_verified") == nullptr) return false;
  return !read_bool_field(*fields, "email_verified", false);
}

// Wakes the service, then sends the real request through a client that has the call's own
// timeouts. If that client cannot be created, not even the wake-up goes out.
OrderedJson verification_request(std::string_view companion_base_url, const CompanionCall& call) {
  net::ClientOptions options;
  options.connect_timeout = call.connect_timeout;
  options.total_timeout = call.total_timeout;
  auto client = net::HttpClient::create(options);
  if (!client) {
    return verification_failure(
        "Could not create verification connection: could not create an HTTP client");
  }
  // A sleeping service wakes on the first request; what it answers does not matter.
  send_companion_call(companion_base_url, wake_up_call());

  net::Request request{call.method, std::string(companion_base_url) + call.path, call.headers,
                       std::nullopt};
  if (call.body) {
    request.body = call.body->dump();
    request.headers.push_back({"Content-Type", "application/json"});
  }
  auto outcome = client->send(request);
  if (!outcome) {
    switch (outcome.error().kind) {
      case net::TransportErrorKind::timeout:
        return verification_failure("Verification request timed out. Please try again.");
      case net::TransportErrorKind::connect:
        return verification_failure(
            "Could not connect to the verification server. Check your internet and try again.");
      case net::TransportErrorKind::other:
        return verification_failure("Verification request failed: " + outcome.error().description);
    }
  }
  // Read again keeping the service's own member order, once the shared reader (with its nesting
  // limit) has found it sound: the page gets the answer as it was sent.
  const std::string& body = outcome.value().body;
  // The status is not consulted when the body is JSON, so a 400 with {"success":false} reaches the
  // page as it is. A 502 with an HTML body becomes "Verification server returned HTTP 502."
  if (util::parse_json(body)) return OrderedJson::parse(body, nullptr, false);
  return verification_failure("Verification server returned HTTP " +
                              std::to_string(outcome.value().status) + ".");
}

}  // namespace brisvane::account
