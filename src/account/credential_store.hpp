#pragma once

// The operating system's credential store, for the two secrets the page keeps between runs: the
// password remembered by "Remember me" and the refresh token of the signed-in session. Linux uses
// the Secret Service (libsecret); a Windows build puts Credential Manager behind this header.
// Where no store runs, every call fails with a message and nothing is written anywhere else.

#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace brisvane::account {

enum class SecretName { password, refresh_token };

// "password" or "refresh_token"; anything else is absent.
inline std::optional<SecretName> parse_secret_name(std::string_view name) {
  if (name == "password") return SecretName::password;
  if (name == "refresh_token") return SecretName::refresh_token;
  return std::nullopt;
}

// The stored value, "" when none is stored. The error never holds a secret.
util::Result<std::string, std::string> load_secret(SecretName name);

// Stores `value`, or removes the secret when `value` is empty.
util::Result<bool, std::string> store_secret(SecretName name, std::string_view value);

}  // namespace brisvane::account
