#pragma once

// The running emulators of the fixture (tools/cloud-emulators), and what tests do to them that
// the program never does: create accounts directly, read and write documents past the access
// rules ("Bearer owner" is the document store emulator's administrator), switch the identity
// emulator's e-mail privacy and disable accounts.

#include <string>
#include <string_view>

#include "account/document_store.hpp"
#include "util/json_read.hpp"

namespace brisvane::testing {

struct EmulatorPeer {
  std::string identity_base_url;
  std::string token_base_url;
  std::string web_api_key;
  std::string docstore_base_url;
  std::string project_id;

  // Read from $BRISVANE_CLOUD_EMULATORS/settings.json; the test fails at once without it.
  static const EmulatorPeer& get();

  account::DocstoreConfig docstore() const { return {docstore_base_url, project_id, web_api_key}; }
};

struct TestAccount {
  std::string email;
  std::string password;
  std::string uid;
  std::string id_token;
  std::string refresh_token;
};

// An address no other test of this run uses.
std::string unique_email(std::string_view prefix);

// signUp straight at the identity emulator. Throws when it fails.
TestAccount sign_up(std::string_view email_prefix);

// The identity emulator confirms the account's address, and the account signs in again: the new
// ID token says the address is confirmed (an older token keeps saying it is not).
TestAccount confirm_email(const TestAccount& account);

// A first Google sign-in (signInWithIdp with a Google ID token the emulator takes unsigned, its
// address marked confirmed by Google). Throws when it fails.
TestAccount sign_in_with_google(std::string_view email);

// One request to the identity emulator's REST method (`accounts:update`, ...) with the
// administrator's bearer token; the answer's JSON (null when not JSON).
util::Json identity_admin_call(std::string_view method, const util::Json& body);

// On: wrong e-mails and passwords both give INVALID_LOGIN_CREDENTIALS; off: EMAIL_NOT_FOUND and
// INVALID_PASSWORD.
void set_email_privacy(bool improved);

// Document access past the rules.
account::DocumentRead owner_read(std::string_view path);
bool owner_write(std::string_view path, const util::Json& fields);

}  // namespace brisvane::testing
