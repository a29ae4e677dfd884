#include "account/user_record.hpp"

#include <limits>
#include <vector>

#include "account/typed_values.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

using util::Json;

// The settings fields in the order they are written, saved and masked.
const std::vector<std::string> kSettingsMask = {
    "game_mode_idx", "pick_champ",           "pick_backup", "ban_champ",       "ban_backup",
    "auto_accept",   "accept_mode",          "play_again",  "profile_icon_id", "auto_lock_delay",
    "sound_enabled", "contribute_analytics", "theme",       "profiles_json"};

// The reset leaves the player's look and profiles alone. `profiles` is an older program's field,
// masked without a value so that the reset removes it.
const std::vector<std::string> kResetMask = {
    "game_mode_idx", "pick_champ",  "pick_backup", "ban_champ",       "ban_backup",
    "auto_accept",   "accept_mode", "play_again",  "auto_lock_delay", "profiles"};

// Gives a value for each of the 14 names in kSettingsMask. The two lists have to match, because a
// masked name without a value is removed from the record.
Json settings_fields(const UserSettings& s) {
  return {{"game_mode_idx", u32_value(s.game_mode_idx)},
          {"pick_champ", text_value(s.pick_champ)},
          {"pick_backup", text_value(s.pick_backup)},
          {"ban_champ", text_value(s.ban_champ)},
          {"ban_backup", text_value(s.ban_backup)},
          {"auto_accept", bool_value(s.auto_accept)},
          {"accept_mode", text_value(s.accept_mode)},
          {"play_again", bool_value(s.play_again)},
          {"profile_icon_id", u32_value(s.profile_icon_id)},
          {"auto_lock_delay", u32_value(s.auto_lock_delay)},
          {"sound_enabled", bool_value(s.sound_enabled)},
          {"contribute_analytics", bool_value(s.contribute_analytics)},
          {"theme", text_value(s.theme)},
          {"profiles_json", text_value(s.profiles_json)}};
}

// The fields every creation record shares: identity, flags and the automation settings.
Json base_record(std::string_view email) {
  // The empty username makes decode_user_record report needs_username for a fresh record. The
  // settings that are left out here are filled in by the decoder's fallbacks when the record is
  // read.
  return {{"email", text_value(email)},           {"username", text_value("")},
          {"is_admin", bool_value(false)},        {"is_banned", bool_value(false)},
          {"game_mode_idx", u32_value(0)},        {"pick_champ", text_value("")},
          {"pick_backup", text_value("")},        {"ban_champ", text_value("")},
          {"ban_backup", text_value("")},         {"auto_accept", bool_value(false)},
          {"accept_mode", text_value("instant")}, {"play_again", bool_value(false)}};
}

// Repeats the defaults of UserSettings for these five members, so a default changed there has to
// be changed here too. Writing the icon matters most: without the field the record would decode to
// icon 0, not 29.
void add_look(Json& record) {
  record["profile_icon_id"] = u32_value(29);
  record["auto_lock_delay"] = u32_value(0);
  record["sound_enabled"] = bool_value(true);
  record["contribute_analytics"] = bool_value(true);
  record["theme"] = text_value("dark-gold");
}

// The text reader takes no fallback, so an empty text stands for a missing one: a theme stored as
// "" also reads as "dark-gold".
std::string or_default(std::string text, const char* fallback) {
  return text.empty() ? fallback : text;
}

// Reading the page's settings object: each reader fails with the key's expectation.
class SettingsReader {
 public:
  // Keeps a reference, so the JSON value has to outlive the reader.
  explicit SettingsReader(const Json& value) : value_(value) {}

  bool text(const char* key, std::string& out) {
    const Json* v = util::field(value_, key);
    // The type is checked before get, which does not accept a value of another type. Nothing is
    // converted, so a number is refused where a text is expected, and `out` keeps its old value.
    if (v == nullptr || !v->is_string()) return fail(key, "a string");
    out = v->get<std::string>();
    return true;
  }
  bool boolean(const char* key, bool& out) {
    const Json* v = util::field(value_, key);
    if (v == nullptr || !v->is_boolean()) return fail(key, "a boolean");
    out = v->get<bool>();
    return true;
  }
  bool u32(const char* key, std::uint32_t& out) {
    auto n = util::read_int(util::field(value_, key));
    // The range is checked before the cast, which would otherwise wrap: -1 would become 4294967295
    // instead of an error.
    if (!n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max()) {
      return fail(key, "an integer from 0 to 4294967295");
    }
    out = static_cast<std::uint32_t>(*n);
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  // Returns false in every case, so a reader can record the error and end the caller's chain in
  // one statement.
  bool fail(const char* key, const char* expected) {
    // The key is looked up again to tell a missing one from one of the wrong kind. A numeric theme
    // gives "settings key `theme`: expected a string".
    error_ = util::field(value_, key) == nullptr
                 ? "missing settings key `" + std::string(key) + "`"
                 : "settings key `" + std::string(key) + "`: expected " + expected;
    return false;
  }
  const Json& value_;
  // Stays empty until a reader fails; a further failure would overwrite it, so the caller stops at
  // the first.
  std::string error_;
};

}  // namespace

// The empty braces take the member initialisers of UserSettings, which makes them the one source
// of these defaults.
UserSettings default_user_settings() {
  return {};
}

util::OrderedJson settings_json(const UserSettings& s) {
  // The order of the assignments is the order of the keys in the output. Integers stay JSON
  // numbers here, unlike in the stored form, where they are text.
  util::OrderedJson out;
  out["game_mode_idx"] = s.game_mode_idx;
  out["pick_champ"] = s.pick_champ;
  out["pick_backup"] = s.pick_backup;
  out["ban_champ"] = s.ban_champ;
  out["ban_backup"] = s.ban_backup;
  out["auto_accept"] = s.auto_accept;
  out["accept_mode"] = s.accept_mode;
  out["play_again"] = s.play_again;
  out["profile_icon_id"] = s.profile_icon_id;
  out["auto_lock_delay"] = s.auto_lock_delay;
  out["sound_enabled"] = s.sound_enabled;
  out["contribute_analytics"] = s.contribute_analytics;
  out["theme"] = s.theme;
  out["profiles_json"] = s.profiles_json;
  return out;
}

namespace {

util::OrderedJson sign_in_result(bool success, bool is_admin, bool is_banned, bool needs_username,
                                 std::string_view message, const SignInTokens& tokens,
                                 std::string_view username, const UserSettings* settings,
                                 bool created_record) {
  util::OrderedJson out;
  out["success"] = success;
  out["is_admin"] = is_admin;
  out["is_banned"] = is_banned;
  out["needs_username"] = needs_username;
  out["message"] = message;
  out["id_token"] = tokens.id_token;
  out["refresh_token"] = tokens.refresh_token;
  out["uid"] = tokens.uid;
  out["username"] = username;
  out["settings"] = settings != nullptr ? settings_json(*settings) : util::OrderedJson(nullptr);
  out["created_record"] = created_record;
  return out;
}

}  // namespace

util::OrderedJson sign_in_failure(std::string_view message, bool is_banned) {
  return sign_in_result(false, false, is_banned, false, message, {}, "", nullptr, false);
}

util::OrderedJson sign_in_success(std::string_view message, const SignInTokens& tokens,
                                  const UserRecord& record, RecordSource source) {
  return sign_in_result(true, record.is_admin, false, record.needs_username, message, tokens,
                        record.username, &record.settings, source == RecordSource::created);
}

util::Result<UserSettings, std::string> parse_settings_argument(const Json& value) {
  using Out = util::Result<UserSettings, std::string>;
  if (!value.is_object()) return Out::failure("settings: expected an object");
  UserSettings s;
  SettingsReader r(value);
  // The && chain stops at the first reader that fails, so the error follows this order: with
  // pick_champ and theme both missing, it names pick_champ. The half-filled struct is then
  // dropped.
  const bool ok = r.u32("game_mode_idx", s.game_mode_idx) && r.text("pick_champ", s.pick_champ) &&
                  r.text("pick_backup", s.pick_backup) && r.text("ban_champ", s.ban_champ) &&
                  r.text("ban_backup", s.ban_backup) && r.boolean("auto_accept", s.auto_accept) &&
                  r.text("accept_mode", s.accept_mode) && r.boolean("play_again", s.play_again) &&
                  r.u32("profile_icon_id", s.profile_icon_id) &&
                  r.u32("auto_lock_delay", s.auto_lock_delay) &&
                  r.boolean("sound_enabled", s.sound_enabled) &&
                  r.boolean("contribute_analytics", s.contribute_analytics) &&
                  r.text("theme", s.theme) && r.text("profiles_json", s.profiles_json);
  if (!ok) return Out::failure(r.error());
  return s;
}

UserRecord decode_user_record(const Json& document) {
  const Json* found = util::field(document, "fields");
  // The two branches differ in kind, so the result is a temporary, a copy of the fields or an
  // empty object, and binding it to the reference keeps it alive until the function returns. With
  // the empty object each field below gets its fallback.
  const Json& f = found != nullptr ? *found : Json::object();
  UserRecord r;
  r.email = read_text_field(f, "email");
  r.username = read_text_field(f, "username");
  r.is_admin = read_bool_field(f, "is_admin", false);
  r.is_banned = read_bool_field(f, "is_banned", false);
  // A username of spaces alone counts as none, though r.username keeps the text as stored.
  r.needs_username = util::trim(r.username).empty();
  UserSettings& s = r.settings;
  s.game_mode_idx = read_u32_field(f, "game_mode_idx");
  s.pick_champ = read_text_field(f, "pick_champ");
  s.pick_backup = read_text_field(f, "pick_backup");
  s.ban_champ = read_text_field(f, "ban_champ");
  s.ban_backup = read_text_field(f, "ban_backup");
  s.auto_accept = read_bool_field(f, "auto_accept", false);
  s.accept_mode = or_default(read_text_field(f, "accept_mode"), "instant");
  s.play_again = read_bool_field(f, "play_again", false);
  // A record without the field reads 0 here; only a missing record gets the default icon.
  s.profile_icon_id = read_u32_field(f, "profile_icon_id");
  s.auto_lock_delay = read_u32_field(f, "auto_lock_delay");
  // These two fall back to true, as in UserSettings, so a record made by registration_record,
  // which has neither field, reads as switched on.
  s.sound_enabled = read_bool_field(f, "sound_enabled", true);
  s.contribute_analytics = read_bool_field(f, "contribute_analytics", true);
  s.theme = or_default(read_text_field(f, "theme"), "dark-gold");
  s.profiles_json = read_text_field(f, "profiles_json");
  return r;
}

Json new_player_record(std::string_view email) {
  Json record = base_record(email);
  add_look(record);
  return record;
}

// Leaves out the fields of add_look, so until settings are saved such a record decodes to icon 0
// with the "dark-gold" theme.
Json registration_record(std::string_view email) {
  Json record = base_record(email);
  record["email_verified"] = bool_value(false);
  return record;
}

Json browser_sign_in_record(std::string_view email) {
  Json record = base_record(email);
  // email_verified is written at creation but is not among the fields decode_user_record reads.
  record["email_verified"] = bool_value(true);
  add_look(record);
  return record;
}

util::OrderedJson command_result(bool success, std::string_view message) {
  util::OrderedJson out;
  out["success"] = success;
  out["message"] = message;
  return out;
}

// Writes the whole set without merging: a member the caller left at its default replaces the
// stored value.
util::OrderedJson save_settings(DocumentStore& store, std::string_view uid,
                                const UserSettings& settings) {
  const bool saved =
      store.update(document_path("users", uid), kSettingsMask, settings_fields(settings));
  return saved ? command_result(true, "Settings saved.")
               : command_result(false, "Failed to save settings.");
}

util::OrderedJson reset_user_settings(DocumentStore& store, std::string_view uid) {
  // Starts from the defaults and drops what the reset must keep. Of the 14 fields 9 remain, which
  // are the names in kResetMask apart from `profiles`.
  UserSettings reset;
  Json fields = settings_fields(reset);
  // A new setting belongs either in this list or in kResetMask, so that the values sent and the
  // mask still agree.
  for (const char* kept :
       {"profile_icon_id", "sound_enabled", "contribute_analytics", "theme", "profiles_json"}) {
    fields.erase(kept);
  }
  const bool done = store.update(document_path("users", uid), kResetMask, fields);
  return done ? command_result(true, "Settings reset.")
              : command_result(false, "Failed to reset settings.");
}

}  // namespace brisvane::account
