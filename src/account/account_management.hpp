#pragma once

// What a signed-in player changes about the account: the username, the password, a reset e-mail,
// and the proof of the e-mail address through a six-digit code that the companion service sends
// and checks. Every command answers with a result object; none fails across the bridge.

#include <optional>
#include <string_view>

#include "account/companion_service.hpp"
#include "account/identity_client.hpp"
#include "util/json_read.hpp"

namespace brisvane::account {

// The first username rule the text breaks, or none. Lengths are UTF-8 bytes of the text as
// received, before trimming.
std::optional<std::string_view> username_problem(std::string_view username);

// The message for the identity service's reason a reset e-mail was not sent (exact codes only).
std::string_view password_reset_failure_message(std::string_view code);

// Command results ({success, message}).
util::OrderedJson set_username(const CloudConfig& config, std::string_view uid,
                               std::string_view id_token, std::string_view username);
util::OrderedJson change_password(const IdentityConfig& config, std::string_view id_token,
                                  std::string_view new_password);
util::OrderedJson send_password_reset(const IdentityConfig& config, std::string_view email);

// False whenever it cannot tell, so a failed read never locks a player out.
bool needs_email_verification(const CloudConfig& config, std::string_view uid,
                              std::string_view id_token);

// The companion service's JSON answer unchanged, whatever its status, or a command result saying
// why there was none.
util::OrderedJson verification_request(std::string_view companion_base_url,
                                       const CompanionCall& call);

}  // namespace brisvane::account
