#pragma once

// Throwaway certificates for loopback TLS: a self-signed CA and a leaf for 127.0.0.1 signed by it.
// Used by tests (TLS servers on 127.0.0.1) and by the client simulator, which keeps its CA on disk
// so that a restarted simulator is still trusted by whoever pinned the first CA.

#include <optional>
#include <string>

namespace brisvane::testcert {

// PEM texts. The CA key is kept so that further leaves can be signed by the same CA later.
struct CertBundle {
  std::string ca_cert_pem;
  std::string ca_key_pem;
  std::string leaf_cert_pem;
  std::string leaf_key_pem;
};

// A fresh CA (EC P-256, self-signed, basicConstraints CA:TRUE) and a leaf signed by it for
// subjectAltName IP:127.0.0.1 and DNS:localhost, both valid for two years from now. Throws
// std::runtime_error only if OpenSSL itself fails (out of memory); the inputs are all fixed.
CertBundle mint_loopback_certs();

// A new loopback leaf signed by an existing CA (given as PEM certificate and PEM private key).
// The returned bundle carries the given CA texts unchanged. Absent when the CA texts do not parse
// or the key does not belong to the certificate.
std::optional<CertBundle> mint_leaf_for(const std::string& ca_cert_pem,
                                        const std::string& ca_key_pem);

}  // namespace brisvane::testcert
