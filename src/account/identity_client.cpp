#include "account/identity_client.hpp"

#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "net/http_client.hpp"
#include "util/percent_encoding.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

using util::Json;
using util::OrderedJson;

constexpr std::string_view kBanned = "This account has been banned.";
// The record may exist and hold the player's real settings: signing in with defaults would let
// the page's next cloud save write over them, so the sign-in stops here instead.
constexpr std::string_view kRecordUnreadable =
    "Could not load your account data. Please try again.";

// Failures come in two forms that failure_message relies on: the flag set, with a description,
// when no client or no answer was had; the flag clear, with no text, when the body was not JSON.
IdentityAnswer post_json(const std::string& url, const Json& body) {
  auto client = net::HttpClient::create({});
  if (!client) return IdentityAnswer::failure({true, "could not create an HTTP client"});
  auto outcome = client->send_json(net::Method::post, url, body.dump());
  if (!outcome) return IdentityAnswer::failure({true, outcome.error().description});
  auto parsed = util::parse_json(outcome.value().body);
  if (!parsed) return IdentityAnswer::failure({false, {}});
  return std::move(*parsed);
}

// Brings its own "?", so it must directly follow the URL's path.
std::string key_query(const IdentityConfig& config) {
  return "?key=" + util::percent_encode_segment(config.web_api_key);
}

std::string failure_message(const IdentityFailure& failure) {
  return failure.transport ? "Network error: " + failure.description : "Invalid response";
}

std::optional<std::string> error_code(const Json& answer) {
  // The empty Json stands in for a missing "error", so the search for "message" simply finds
  // nothing. For {"error": {"message": "EMAIL_EXISTS"}} the result is "EMAIL_EXISTS".
  return util::text_field(util::field(answer, "error") ? *util::field(answer, "error") : Json(),
                          "message");
}

std::string text_or_empty(const Json& answer, std::string_view key) {
  return util::text_field(answer, key).value_or("");
}

std::string login_error_message(const std::string& code) {
  // INVALID_PASSWORD (what the service says without its e-mail privacy setting) is not among
  // these on purpose: the page shows "Login failed." for it.
  if (code == "INVALID_EMAIL" || code == "EMAIL_NOT_FOUND" || code == "INVALID_LOGIN_CREDENTIALS") {
    return "Invalid email or password.";
  }
  if (code == "USER_DISABLED") return std::string(kBanned);
  if (code == "TOO_MANY_ATTEMPTS_TRY_LATER") return "Too many attempts. Try again later.";
  return "Login failed.";
}

std::string sign_up_error_message(const std::string& code) {
  // Codes are compared as whole strings, and this one includes the service's explanation. Any
  // other wording falls through to the general message at the end.
  if (code == "WEAK_PASSWORD : Password should be at least 6 characters") {
    return "Password must be at least 6 characters.";
  }
  if (code == "INVALID_EMAIL") return "Invalid email address.";
  if (code == "EMAIL_EXISTS") return "USER_FOUND";
  return "Account creation failed.";
}

// The player with no record yet: what a brand-new account starts with.
UserRecord no_record() {
  return UserRecord{};
}

}  // namespace

IdentityAnswer call_accounts_method(const IdentityConfig& config, std::string_view method,
                                    const Json& body) {
  // The method name follows a colon, not a slash: "lookup" gives /v1/accounts:lookup?key=...
  return post_json(
      config.identity_base_url + "/v1/accounts:" + std::string(method) + key_query(config), body);
}

std::optional<std::string> lookup_uid(const IdentityConfig& config, std::string_view id_token) {
  auto answer = call_accounts_method(config, "lookup", {{"idToken", id_token}});
  if (!answer) return std::nullopt;
  const Json* users = util::field(answer.value(), "users");
  if (users == nullptr || !users->is_array() || users->empty()) return std::nullopt;
  auto uid = util::text_field((*users)[0], "localId");
  // An empty ID counts as a failure because callers build a document path from it, and "users/"
  // would name no user's record.
  if (!uid || uid->empty()) return std::nullopt;
  return uid;
}

OrderedJson login(const CloudConfig& config, std::string_view email, std::string_view password) {
  auto answer =
      call_accounts_method(config.identity, "signInWithPassword",
                           {{"email", email}, {"password", password}, {"returnSecureToken", true}});
  if (!answer) return sign_in_failure(failure_message(answer.error()));
  if (auto code = error_code(answer.value())) {
    // A disabled account is banned; its record is not read.
    return sign_in_failure(login_error_message(*code), *code == "USER_DISABLED");
  }
  const SignInTokens tokens{text_or_empty(answer.value(), "idToken"),
                            text_or_empty(answer.value(), "refreshToken"),
                            text_or_empty(answer.value(), "localId")};

  auto store = DocumentStore::open(config.docstore, tokens.id_token);
  if (!store) return sign_in_failure(kRecordUnreadable);
  const auto path = document_path("users", tokens.uid);
  UserRecord record;
  RecordSource source = RecordSource::read;
  auto read = store.value().read(path);
  if (read) {
    record = decode_user_record(read.value());
    if (record.email.empty()) {
      // Outcome ignored: the next sign-in tries again.
      store.value().update(path, {"email"}, {{"email", text_value(email)}});
    }
  } else if (read.error().kind == ReadFailureKind::not_found) {
    // Outcome ignored: a failed write is retried by the next sign-in, which finds no record.
    store.value().write(path, new_player_record(email));
    record = no_record();
    source = RecordSource::created;
  } else {
    return sign_in_failure(kRecordUnreadable);
  }
  if (record.is_banned) return sign_in_failure(kBanned, true);
  return sign_in_success("Login successful.", tokens, record, source);
}

OrderedJson login_with_token(const CloudConfig& config, std::string_view id_token,
                             std::string_view refresh_token) {
  auto uid = lookup_uid(config.identity, id_token);
  if (!uid) return sign_in_failure("Auto-login failed.");
  const SignInTokens tokens{std::string(id_token), std::string(refresh_token), *uid};
  UserRecord record = no_record();
  if (auto store = DocumentStore::open(config.docstore, std::string(id_token))) {
    auto read = store.value().read(document_path("users", *uid));
    if (read) record = decode_user_record(read.value());
  }
  if (record.is_banned) return sign_in_failure("Account banned.", true);
  // Nothing is written here, so the record, or the defaults without one, stands as read.
  return sign_in_success("Auto-login successful.", tokens, record, RecordSource::read);
}

OrderedJson refresh_session(const IdentityConfig& config, std::string_view refresh_token) {
  // Every way out goes through this helper, so each result has the same four keys in the same
  // order, with empty tokens on failure.
  auto result = [](bool success, std::string id_token, std::string refresh,
                   std::string_view message) {
    OrderedJson out;
    out["success"] = success;
    out["id_token"] = std::move(id_token);
    out["refresh_token"] = std::move(refresh);
    out["message"] = message;
    return out;
  };
  auto answer = post_json(config.token_base_url + "/v1/token" + key_query(config),
                          {{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}});
  if (!answer) return result(false, "", "", failure_message(answer.error()));
  const Json* error = util::field(answer.value(), "error");
  // A rejected refresh token ends the session; the page signs out rather than retrying.
  if (error != nullptr && error->is_object()) {
    return result(false, "", "", "Session expired. Please log in again.");
  }
  // This endpoint spells its fields id_token and refresh_token, unlike the idToken and
  // refreshToken of the accounts methods.
  return result(true, text_or_empty(answer.value(), "id_token"),
                text_or_empty(answer.value(), "refresh_token"), "Token refreshed.");
}

OrderedJson create_user(const CloudConfig& config, std::string_view email,
                        std::string_view password) {
  const std::string address = util::to_lower(util::trim(email));
  if (address.empty() || address.find('@') == std::string::npos) {
    return command_result(false, "Invalid email address.");
  }
  // Counts bytes, not letters, and answers without a request. The service's own refusal of a weak
  // password leads to the same text.
  if (password.size() < 6) return command_result(false, "Password must be at least 6 characters.");
  auto answer = call_accounts_method(
      config.identity, "signUp",
      {{"email", address}, {"password", password}, {"returnSecureToken", true}});
  if (!answer) return command_result(false, failure_message(answer.error()));
  if (auto code = error_code(answer.value())) {
    return command_result(false, sign_up_error_message(*code));
  }
  const std::string uid = text_or_empty(answer.value(), "localId");
  // The new account's own token: the caller's arguments belong to whoever is signed in now.
  if (auto store = DocumentStore::open(config.docstore, text_or_empty(answer.value(), "idToken"))) {
    // Outcome ignored: the first sign-in creates the record if this write did not.
    store.value().write(document_path("users", uid), registration_record(address));
  }
  // Success means that the identity service made the account, whether or not the record was
  // written. Reporting a failed write as an error would invite a second try, which would end in
  // EMAIL_EXISTS.
  return command_result(true, "Account created successfully.");
}

// An empty result covers both a failed lookup and an account that has no e-mail address.
std::string get_account_email(const IdentityConfig& config, std::string_view id_token) {
  auto answer = call_accounts_method(config, "lookup", {{"idToken", id_token}});
  if (!answer) return "";
  const Json* users = util::field(answer.value(), "users");
  if (users == nullptr || !users->is_array() || users->empty()) return "";
  return text_or_empty((*users)[0], "email");
}

}  // namespace brisvane::account
