#pragma once

// The user record users/<uid>: the player's cloud-kept settings (UserSettings), the flags read at
// sign-in, the three records that create it, and the two commands that write settings.

#include <cstdint>
#include <string>
#include <string_view>

#include "account/document_store.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::account {

struct UserSettings {
  std::uint32_t game_mode_idx = 0;
  std::string pick_champ;
  std::string pick_backup;
  std::string ban_champ;
  std::string ban_backup;
  bool auto_accept = false;
  std::string accept_mode = "instant";
  bool play_again = false;
  std::uint32_t profile_icon_id = 29;
  std::uint32_t auto_lock_delay = 0;
  bool sound_enabled = true;
  bool contribute_analytics = true;
  std::string theme = "dark-gold";
  std::string profiles_json;
};

// The settings of a player with no record at all (a default-constructed UserSettings).
UserSettings default_user_settings();

// The 14 members in their fixed order, as the page receives them.
util::OrderedJson settings_json(const UserSettings& settings);

// The settings the page sends: all 14 keys with their types (integers as JSON numbers within
// 0..4294967295); extra keys are ignored. The error names the first key that does not fit.
util::Result<UserSettings, std::string> parse_settings_argument(const util::Json& value);

struct UserRecord {
  std::string email;
  std::string username;
  bool is_admin = false;
  bool is_banned = false;
  bool needs_username = true;  // the username is empty after trimming white space
  UserSettings settings;
};

// From a read document (its `fields`); a field the record lacks takes the lacking-field default,
// which differs from the no-record default for profile_icon_id (0, not 29).
UserRecord decode_user_record(const util::Json& document);

// The tokens a sign-in ends with.
struct SignInTokens {
  std::string id_token;
  std::string refresh_token;
  std::string uid;
};

// Where a signed-in account's record came from: read as it was, or written by this very sign-in
// because the account had none. A record written now holds no choice of the player's yet, so the
// page keeps what the player set up as a guest and saves it there.
enum class RecordSource { read, created };

// The answer of a sign-in, with its eleven keys in their fixed order: a failure gives only the
// message and whether the account is banned; a success gives the tokens, the record and
// `created_record`.
util::OrderedJson sign_in_failure(std::string_view message, bool is_banned = false);
util::OrderedJson sign_in_success(std::string_view message, const SignInTokens& tokens,
                                  const UserRecord& record, RecordSource source);

// The `fields` of the three whole-document writes that create a record.
util::Json new_player_record(std::string_view email);       // first sign-in without a record
util::Json registration_record(std::string_view email);     // account creation
util::Json browser_sign_in_record(std::string_view email);  // first browser sign-in

// The command results of save_settings and reset_user_settings ({success, message}).
util::OrderedJson save_settings(DocumentStore& store, std::string_view uid,
                                const UserSettings& settings);
util::OrderedJson reset_user_settings(DocumentStore& store, std::string_view uid);

// A command result: `success` and `message` first, in that order.
util::OrderedJson command_result(bool success, std::string_view message);

}  // namespace brisvane::account
