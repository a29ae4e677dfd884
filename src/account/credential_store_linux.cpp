/*
 * Keeps each secret as one libsecret item, found again by the schema and its `name` attribute.
 * Loading, storing and removing all build that key from schema() and attribute(), so changing
 * either would leave items stored earlier out of reach. The calls are synchronous and can block
 * while the service responds.
 */
#include <libsecret/secret.h>

#include "account/credential_store.hpp"

namespace brisvane::account {
namespace {

// One schema for the program's secrets; the `name` attribute tells them apart.
const SecretSchema* schema() {
  // Static, because callers receive its address; the entry with a null name ends the attribute
  // list.
  static const SecretSchema kSchema = {
      "com.brisvane.app.Secret",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &kSchema;
}

const char* attribute(SecretName name) {
  return name == SecretName::password ? "password" : "refresh_token";
}

// Text for people browsing the keyring; lookups do not use it.
const char* label(SecretName name) {
  return name == SecretName::password ? "Brisvane remembered password"
                                      : "Brisvane session refresh token";
}

// GLib's text names the service or the bus, never the value.
std::string unavailable(GError* error) {
  // Takes ownership of `error` and frees it. Null is accepted because a store can report false
  // without setting an error.
  std::string message = "The system credential store is not available";
  if (error != nullptr) {
    message += std::string(": ") + error->message;
    g_error_free(error);
  }
  return message + ".";
}

}  // namespace

util::Result<std::string, std::string> load_secret(SecretName name) {
  using Out = util::Result<std::string, std::string>;
  GError* error = nullptr;
  gchar* value =
      secret_password_lookup_sync(schema(), nullptr, &error, "name", attribute(name), nullptr);
  // Checked before the value, since a null value alone means only that nothing is stored.
  if (error != nullptr) return Out::failure(unavailable(error));
  if (value == nullptr) return std::string();
  std::string out(value);
  // libsecret's own free function clears the memory before releasing it.
  secret_password_free(value);
  return out;
}

util::Result<bool, std::string> store_secret(SecretName name, std::string_view value) {
  using Out = util::Result<bool, std::string>;
  GError* error = nullptr;
  if (value.empty()) {
    // The returned flag is ignored because it is also false when nothing matched; removing an
    // absent secret succeeds.
    secret_password_clear_sync(schema(), nullptr, &error, "name", attribute(name), nullptr);
    if (error != nullptr) return Out::failure(unavailable(error));
    return true;
  }
  const std::string text(value);
  // An item with the same attributes is replaced, so storing twice leaves one.
  const gboolean stored =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label(name), text.c_str(),
                                 nullptr, &error, "name", attribute(name), nullptr);
  if (error != nullptr || !stored) return Out::failure(unavailable(error));
  return true;
}

}  // namespace brisvane::account
