#include "net/pinned_root_windows.hpp"

#include <winhttp.h>

#include <algorithm>
#include <array>
#include <optional>

namespace brisvane::net {

namespace {

// Decodes the PEM certificate (the first one in the text).
PCCERT_CONTEXT parse_pem(const std::string& pem) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                            nullptr, &size, nullptr, nullptr)) {
    return nullptr;
  }
  std::string der(size, '\0');
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                            reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr)) {
    return nullptr;
  }
  return CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                      reinterpret_cast<const BYTE*>(der.data()), size);
}

// The address bytes of an IPv4 literal such as "127.0.0.1"; absent for a name.
std::optional<std::array<BYTE, 4>> ipv4_literal(const std::wstring& host) {
  std::array<BYTE, 4> bytes{};
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= host.size() || host[at] != L'.') return std::nullopt;
      ++at;
    }
    int value = 0;
    std::size_t digits = 0;
    while (at < host.size() && host[at] >= L'0' && host[at] <= L'9' && digits < 3) {
      value = value * 10 + (host[at] - L'0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    bytes[static_cast<std::size_t>(part)] = static_cast<BYTE>(value);
  }
  if (at != host.size()) return std::nullopt;
  return bytes;
}

// Whether the certificate's subjectAltName lists exactly this IP address. The system's policy
// check does not read IP entries everywhere (Wine does not), so an address is matched here.
bool names_ip_address(PCCERT_CONTEXT cert, const std::array<BYTE, 4>& address) {
  const CERT_EXTENSION* extension = CertFindExtension(
      szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
  if (extension == nullptr) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                           extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                           &size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
            entry.IPAddress.cbData == address.size() &&
            std::equal(address.begin(), address.end(), entry.IPAddress.pbData);
  }
  LocalFree(names);
  return found;
}

}  // namespace

bool is_ipv4_literal(const std::wstring& host) {
  return ipv4_literal(host).has_value();
}

PinnedRoot::~PinnedRoot() {
  if (root_ != nullptr) CertFreeCertificateContext(root_);
  if (store_ != nullptr) CertCloseStore(store_, 0);
}

bool PinnedRoot::load(const std::string& pem) {
  root_ = parse_pem(pem);
  if (root_ == nullptr) return false;
  store_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
  return store_ != nullptr &&
         CertAddCertificateContextToStore(store_, root_, CERT_STORE_ADD_ALWAYS, nullptr);
}

bool PinnedRoot::vouches_for(PCCERT_CONTEXT leaf, const std::wstring& host) const {
  if (!loaded() || leaf == nullptr) return false;
  // The server's own certificates and the root, as the only extra certificates the engine sees.
  HCERTSTORE extra =
      CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
  if (extra == nullptr) return false;
  CertAddStoreToCollection(extra, store_, 0, 0);
  if (leaf->hCertStore != nullptr) CertAddStoreToCollection(extra, leaf->hCertStore, 0, 0);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const BOOL built = CertGetCertificateChain(nullptr, leaf, nullptr, extra, &para,
                                             CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, &chain);
  CertCloseStore(extra, 0);
  if (!built) return false;
  bool ok = false;
  if (chain->cChain == 1 && chain->rgpChain[0]->cElement > 0) {
    const auto* simple = chain->rgpChain[0];
    const auto* top = simple->rgpElement[simple->cElement - 1];
    // The chain must end at exactly our root, byte for byte.
    const bool ends_at_root =
        top->pCertContext->cbCertEncoded == root_->cbCertEncoded &&
        std::equal(root_->pbCertEncoded, root_->pbCertEncoded + root_->cbCertEncoded,
                   top->pCertContext->pbCertEncoded);
    // Our root is unknown to the system; every other fault (expiry, a bad signature, a
    // certificate that may not sign others) still counts. Revocation is not checked for a
    // private root.
    const DWORD allowed = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                          CERT_TRUST_IS_OFFLINE_REVOCATION;
    const bool sound = (chain->TrustStatus.dwErrorStatus & ~allowed) == 0;
    // A name is checked by the policy; an address against the certificate's IP entries.
    const auto address = ipv4_literal(host);
    const bool name_ok = !address || names_ip_address(leaf, *address);
    HTTPSPolicyCallbackData https{};
    https.cbStruct = sizeof https;
    https.dwAuthType = AUTHTYPE_SERVER;
    https.pwszServerName = const_cast<wchar_t*>(host.c_str());
    if (address) https.fdwChecks = SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
    policy.pvExtraPolicyPara = &https;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    ok = ends_at_root && sound && name_ok &&
         CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
         status.dwError == 0;
  }
  CertFreeCertificateChain(chain);
  return ok;
}

}  // namespace brisvane::net
