/*
 * Builds EC P-256 keys and X.509 certificates in memory with OpenSSL and hands them back as PEM
 * text. Both public functions end in the same leaf-signing step; one first creates a self-signed
 * CA, the other parses a CA it is given and checks that its key matches. Each certificate gets its
 * key, names and extensions before it is signed, because the signature covers them all. OpenSSL
 * objects sit in owning pointers, so an exception from a failed step still frees them.
 */
#include "testcert/test_cert.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace brisvane::testcert {
namespace {

// Two 365-day years, 63,072,000 seconds, which fits even where long has 32 bits.
constexpr long kValiditySeconds = 2L * 365 * 24 * 60 * 60;

struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;
using BioPtr = std::unique_ptr<BIO, Free>;
using BignumPtr = std::unique_ptr<BIGNUM, Free>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("testcert: ") + what);
}

KeyPtr new_key() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation failed");
  return key;
}

// The value uses OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. Issuer and subject go into the context because "hash" is computed from the subject's
// public key and "keyid:always" is copied from the issuer. A self-signed certificate is passed as
// both.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  const int added = X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so this one is freed on success and failure alike, before the
  // check can throw.
  X509_EXTENSION_free(ext);
  check(added == 1, "adding extension");
}

// A certificate with a random serial (so that two leaves of one CA never share one), valid from
// now for two years, not yet signed.
CertPtr new_cert(EVP_PKEY* subject_key, const char* common_name) {
  CertPtr cert(X509_new());
  check(cert != nullptr, "X509_new");
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  check(X509_set_version(cert.get(), 2) == 1, "version");

  BignumPtr serial(BN_new());
  check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
  // Writes into the serial the certificate already owns, so the returned pointer must not be
  // freed.
  check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr, "serial");

  // Starting a minute in the past lets a peer whose clock runs slightly behind accept the
  // certificate at once.
  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60) != nullptr, "notBefore");
  check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) != nullptr, "notAfter");
  check(X509_set_pubkey(cert.get(), subject_key) == 1, "pubkey");

  // This name belongs to the certificate: entries are added in place and it is not freed here.
  X509_NAME* name = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Brisvane test"), -1, -1,
                                   0) == 1,
        "subject");
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                                   0) == 1,
        "subject");
  return cert;
}

// With no cipher given, the private key is written unencrypted.
std::string key_pem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "key PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data pointer refers to the BIO's own buffer, which has no terminating zero, so the text is
  // copied by size while the BIO is alive.
  return std::string(data, static_cast<std::size_t>(size));
}

std::string cert_pem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "certificate PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// Returns null when the text does not parse and leaves OpenSSL's error entries for the caller to
// clear.
CertPtr read_cert(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  return CertPtr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

KeyPtr read_key(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

// Signs a new 127.0.0.1 leaf with the CA and returns (certificate PEM, key PEM).
std::pair<std::string, std::string> sign_leaf(X509* ca_cert, EVP_PKEY* ca_key) {
  KeyPtr leaf_key = new_key();
  CertPtr leaf = new_cert(leaf_key.get(), "127.0.0.1");
  check(X509_set_issuer_name(leaf.get(), X509_get_subject_name(ca_cert)) == 1, "issuer");
  add_extension(leaf.get(), ca_cert, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(leaf.get(), ca_cert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
  add_extension(leaf.get(), ca_cert, NID_ext_key_usage, "serverAuth");
  add_extension(leaf.get(), ca_cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  add_extension(leaf.get(), ca_cert, NID_subject_key_identifier, "hash");
  // Needs a subject key identifier on the CA; without one "always" turns the omission into an
  // error and this throws.
  add_extension(leaf.get(), ca_cert, NID_authority_key_identifier, "keyid:always");
  // X509_sign returns the signature's length, hence the test for a positive value.
  check(X509_sign(leaf.get(), ca_key, EVP_sha256()) > 0, "leaf signature");
  return {cert_pem(leaf.get()), key_pem(leaf_key.get())};
}

}  // namespace

CertBundle mint_loopback_certs() {
  KeyPtr ca_key = new_key();
  CertPtr ca = new_cert(ca_key.get(), "Brisvane loopback test CA");
  check(X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) == 1, "issuer");
  // A path length of 0 lets this CA sign leaves but no further CAs.
  add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "CA signature");

  auto [leaf_cert, leaf_key] = sign_leaf(ca.get(), ca_key.get());
  return CertBundle{cert_pem(ca.get()), key_pem(ca_key.get()), std::move(leaf_cert),
                    std::move(leaf_key)};
}

std::optional<CertBundle> mint_leaf_for(const std::string& ca_cert_pem,
                                        const std::string& ca_key_pem) {
  CertPtr ca = read_cert(ca_cert_pem);
  KeyPtr ca_key = read_key(ca_key_pem);
  // The null tests come first so that the key comparison gets two parsed objects.
  if (!ca || !ca_key || X509_check_private_key(ca.get(), ca_key.get()) != 1) {
    // Leave no stale entries on OpenSSL's per-thread error queue for the caller's next TLS call.
    ERR_clear_error();
    return std::nullopt;
  }
  auto [leaf_cert, leaf_key] = sign_leaf(ca.get(), ca_key.get());
  return CertBundle{ca_cert_pem, ca_key_pem, std::move(leaf_cert), std::move(leaf_key)};
}

}  // namespace brisvane::testcert
