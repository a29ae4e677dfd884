// The credential store on Windows: generic credentials of the current user in Credential
// Manager, one per secret, kept by Windows under the user's own protection.

// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <wincred.h>
// clang-format on

#include "account/credential_store.hpp"
#include "platform/windows_text.hpp"

namespace brisvane::account {

namespace {

const wchar_t* target(SecretName name) {
  return name == SecretName::password ? L"com.brisvane.app/password"
                                      : L"com.brisvane.app/refresh_token";
}

const wchar_t* comment(SecretName name) {
  return name == SecretName::password ? L"Brisvane remembered password"
                                      : L"Brisvane session refresh token";
}

// The system's text names the failure, never the value.
std::string unavailable(DWORD error) {
  return "The system credential store is not available: " + platform::win::error_text(error) + ".";
}

}  // namespace

util::Result<std::string, std::string> load_secret(SecretName name) {
  using Out = util::Result<std::string, std::string>;
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(target(name), CRED_TYPE_GENERIC, 0, &credential)) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return std::string();
    return Out::failure(unavailable(error));
  }
  std::string value(reinterpret_cast<const char*>(credential->CredentialBlob),
                    credential->CredentialBlobSize);
  SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  CredFree(credential);
  return value;
}

util::Result<bool, std::string> store_secret(SecretName name, std::string_view value) {
  using Out = util::Result<bool, std::string>;
  if (value.empty()) {
    if (!CredDeleteW(target(name), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND) {
      return Out::failure(unavailable(GetLastError()));
    }
    return true;
  }
  if (value.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
    return Out::failure("The secret is too long for the system credential store.");
  }
  std::string blob(value);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = const_cast<wchar_t*>(target(name));
  credential.Comment = const_cast<wchar_t*>(comment(name));
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
  // Kept on this machine only, not carried to others with a roaming profile.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.UserName = const_cast<wchar_t*>(L"Brisvane");
  const BOOL written = CredWriteW(&credential, 0);
  const DWORD error = GetLastError();
  SecureZeroMemory(blob.data(), blob.size());
  if (!written) return Out::failure(unavailable(error));
  return true;
}

}  // namespace brisvane::account
