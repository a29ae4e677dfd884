#pragma once

// Operator actions first confirm who is calling: the account behind the ID token must have a
// user record with is_admin true. The document store's rules enforce the same on every write;
// checking first gives a clear message and touches no document for anyone else.

#include <string_view>

#include "account/identity_client.hpp"

namespace brisvane::account {

inline constexpr std::string_view kNotOperator = "Administrator access required.";

bool is_operator(const CloudConfig& config, std::string_view id_token);

}  // namespace brisvane::account
