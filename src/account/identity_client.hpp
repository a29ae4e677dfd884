#pragma once

// The identity service's e-mail and password flows, each one command: sign-in, sign-in again with
// stored tokens, session refresh, account creation and the e-mail behind a token. Every call
// builds its own HTTP client and keeps nothing: the page holds the tokens.
//
// Passwords, ID tokens and refresh tokens go only into request bodies and the results meant for
// the page; no message built here ever quotes one.

#include <optional>
#include <string>
#include <string_view>

#include "account/document_store.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::account {

struct IdentityConfig {
  std::string identity_base_url;  // + /v1/accounts:<method>
  std::string token_base_url;     // + /v1/token
  std::string web_api_key;
};

struct CloudConfig {
  IdentityConfig identity;
  DocstoreConfig docstore;
  // The maker's companion service (e-mail verification, the Google code exchange).
  std::string companion_base_url;
};

// Why a call to the identity service gave no JSON answer.
struct IdentityFailure {
  bool transport = false;   // no answer; else the answer was not JSON
  std::string description;  // the transport error's text
};

using IdentityAnswer = util::Result<util::Json, IdentityFailure>;

// POST base + /v1/accounts:<method>?key=..., read as JSON whatever the status: failures come as
// {"error": {"message": CODE}}.
IdentityAnswer call_accounts_method(const IdentityConfig& config, std::string_view method,
                                    const util::Json& body);

// The account's user ID behind an ID token (`lookup`); absent on any failure.
std::optional<std::string> lookup_uid(const IdentityConfig& config, std::string_view id_token);

// LoginResult: success, is_admin, is_banned, needs_username, message, id_token, refresh_token,
// uid, username, settings, created_record (true when the account had no record and this sign-in
// wrote its first one; `login_with_token` never writes one).
util::OrderedJson login(const CloudConfig& config, std::string_view email,
                        std::string_view password);
util::OrderedJson login_with_token(const CloudConfig& config, std::string_view id_token,
                                   std::string_view refresh_token);

// success, id_token, refresh_token, message.
util::OrderedJson refresh_session(const IdentityConfig& config, std::string_view refresh_token);

// A command result (success, message); "USER_FOUND" as the message marks an existing account.
util::OrderedJson create_user(const CloudConfig& config, std::string_view email,
                              std::string_view password);

// The account's e-mail address, or "" on any failure.
std::string get_account_email(const IdentityConfig& config, std::string_view id_token);

}  // namespace brisvane::account
