#pragma once

// The Riot API key, kept by an operator in the document config/riot_key and read afresh by every
// command that talks to Riot. The key is a secret: it goes into the X-Riot-Token header and
// nowhere else, never into a message or a log line.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "account/document_store.hpp"
#include "util/json_read.hpp"

namespace brisvane::riot {

inline constexpr std::string_view kRiotKeyPath = "config/riot_key";

// The stored key, or absent after any failure (transport, status, body, missing or non-text
// field); an empty text is a key.
std::optional<std::string> load_riot_key(const account::DocstoreConfig& docstore,
                                         const std::string& id_token);

// The document's `fields`: the key as given and `updated` as whole seconds since 1970 (empty
// before 1970).
util::Json riot_key_fields(std::string_view key, std::chrono::system_clock::time_point now);

// The command result of save_riot_key ({success, message}).
util::OrderedJson save_riot_key(const account::DocstoreConfig& docstore,
                                const std::string& id_token, std::string_view key);

}  // namespace brisvane::riot
