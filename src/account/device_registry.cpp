/*
 * Keeps one document per machine under "devices", working through a DocumentStore that each call
 * opens afresh. Registration reads the record first, and how that read ended decides between a
 * masked update and a full write. The ban check reads the same document and turns its typed fields
 * into a two-key answer. Nothing is remembered between calls, and a store that cannot be opened
 * ends a call early.
 */
#include "account/device_registry.hpp"

#include <chrono>

#include "account/device_identity.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"

namespace brisvane::account {

std::string unix_seconds_text() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // The count is signed, so a clock set before 1970 gives a negative number; the clamp keeps the
  // text free of a minus sign.
  return std::to_string(seconds < 0 ? 0 : seconds);
}

std::string device_name() {
  if (auto name = process_env("COMPUTERNAME")) return *name;
  if (auto name = process_env("HOSTNAME")) return *name;
  return "Unknown PC";
}

bool register_device(const DocstoreConfig& config, const DeviceRegistration& registration) {
  auto store = DocumentStore::open(config, registration.id_token);
  if (!store) return false;
  const std::string path = document_path("devices", registration.device_id);
  auto existing = store.value().read(path, KeyQuery::api_key);
  // Only a real 404 may create the record; an answer that is neither a record nor a 404 (a
  // refusal, an outage) must not lead to writing over a record that may hold a ban.
  const bool missing = !existing && existing.error().kind == ReadFailureKind::not_found;
  if (!existing && !missing) return false;

  std::string username;
  std::string email;
  // The user record only supplies the two display fields. When it cannot be read, registration
  // still goes on with both as empty text.
  if (auto user = store.value().read(document_path("users", registration.uid))) {
    const auto record = decode_user_record(user.value());
    username = record.username;
    email = record.email;
  }
  // Taken once, so that last_seen and created are equal in a new record.
  const std::string now = unix_seconds_text();
  util::Json fields = {
      {"last_seen", text_value(now)},
      {"username", text_value(username)},
      {"email", text_value(email)},
      {"uid", text_value(registration.uid)},
      {"app_version", text_value(registration.app_version)},
      {"device_name", text_value(device_name())},
      {"legacy_device_id", text_value(legacy_device_id())},
      {"fingerprint_version", text_value("2")},
  };
  // The mask repeats the keys of `fields`, and the two must change together: a key missing from
  // the mask is not written to an existing record, and a masked name missing from `fields` is
  // removed from it. The ban fields, admin_label and created stay out of both, so they keep their
  // values.
  if (!missing) {
    return store.value().update(path,
                                {"last_seen", "username", "email", "uid", "app_version",
                                 "device_name", "legacy_device_id", "fingerprint_version"},
                                fields);
  }
  // Reached only after a 404. These starting values go out with a full write, which would reset a
  // ban if it ran on an existing record.
  fields["banned"] = bool_value(false);
  fields["reason"] = text_value("");
  fields["admin_label"] = text_value("");
  fields["created"] = text_value(now);
  return store.value().write(path, fields);
}

util::OrderedJson check_device_ban(const DocstoreConfig& config, std::string_view device_id,
                                   std::string_view id_token) {
  util::OrderedJson answer = {{"banned", false}, {"message", ""}};
  auto store = DocumentStore::open(config, std::string(id_token));
  if (!store) return answer;
  auto record = store.value().read(document_path("devices", device_id), KeyQuery::api_key);
  if (!record) return answer;
  const util::Json* found = util::field(record.value(), "fields");
  // Static, so the reference below has a living object to bind to. A document without fields then
  // reads as not banned.
  static const util::Json kNoFields = util::Json::object();
  const util::Json& fields = found != nullptr ? *found : kNoFields;
  if (!read_bool_field(fields, "banned", false)) return answer;
  const std::string reason = read_text_field(fields, "reason");
  answer["banned"] = true;
  answer["message"] = reason.empty() ? std::string("Your device has been banned from Brisvane.")
                                     : "Your device has been banned: " + reason;
  return answer;
}

bool update_device_user(const DocstoreConfig& config, std::string_view device_id,
                        std::string_view id_token, std::string_view username) {
  auto store = DocumentStore::open(config, std::string(id_token));
  if (!store) return false;
  // Nothing is read first: the two-name mask alone keeps the rest of the record, its ban included,
  // out of this write.
  return store.value().update(
      document_path("devices", device_id), {"username", "last_seen"},
      {{"username", text_value(username)}, {"last_seen", text_value(unix_seconds_text())}});
}

}  // namespace brisvane::account
