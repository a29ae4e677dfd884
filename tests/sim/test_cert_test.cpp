/*
 * Tests minted loopback certificates with OpenSSL's own chain check rather than by comparing
 * fields. Each test mints one or two bundles, and verify then trusts a single CA and judges a leaf
 * against it. A new leaf made for an existing CA has to pass with that CA, while a leaf from a
 * separate mint has to fail.
 */
#include "testcert/test_cert.hpp"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace brisvane::testcert {
namespace {

// Returns an empty pointer when the text holds no readable certificate. The BIO reads the string
// in place, so the string must outlive the call.
std::unique_ptr<X509, decltype(&X509_free)> parse(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), -1), BIO_free);
  return {PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free};
}

// Verifies `leaf_pem` against `ca_pem` as the only anchor, for host 127.0.0.1, the way a TLS
// client pinning the CA would.
int verify(const std::string& ca_pem, const std::string& leaf_pem) {
  auto ca = parse(ca_pem);
  auto leaf = parse(leaf_pem);
  // -1 marks an unreadable text, apart from X509_V_OK, which is 0.
  if (!ca || !leaf) return -1;
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  X509_STORE_add_cert(store.get(), ca.get());
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                      X509_STORE_CTX_free);
  // No intermediates are passed, so the leaf must be signed by the CA directly.
  X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), nullptr);
  X509_VERIFY_PARAM_set1_ip_asc(X509_STORE_CTX_get0_param(ctx.get()), "127.0.0.1");
  X509_VERIFY_PARAM_set_purpose(X509_STORE_CTX_get0_param(ctx.get()), X509_PURPOSE_SSL_SERVER);
  if (X509_verify_cert(ctx.get()) == 1) return X509_V_OK;
  return X509_STORE_CTX_get_error(ctx.get());
}

TEST(TestCert, LeafChainsToItsCaForLoopbackAddress) {
  const CertBundle b = mint_loopback_certs();
  EXPECT_EQ(verify(b.ca_cert_pem, b.leaf_cert_pem), X509_V_OK);
  auto leaf = parse(b.leaf_cert_pem);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(X509_check_host(leaf.get(), "localhost", 0, 0, nullptr), 1);
  // This part of the PEM header is shared by the general and the algorithm-specific key formats.
  EXPECT_NE(b.leaf_key_pem.find("PRIVATE KEY"), std::string::npos);
  EXPECT_NE(b.ca_key_pem.find("PRIVATE KEY"), std::string::npos);
}

TEST(TestCert, EachMintIsAFreshCaNotTrustedByAnother) {
  const CertBundle a = mint_loopback_certs();
  const CertBundle b = mint_loopback_certs();
  EXPECT_NE(a.ca_cert_pem, b.ca_cert_pem);
  EXPECT_NE(verify(a.ca_cert_pem, b.leaf_cert_pem), X509_V_OK);
}

TEST(TestCert, LeafForExistingCaIsTrustedByThatCa) {
  const CertBundle first = mint_loopback_certs();
  const auto second = mint_leaf_for(first.ca_cert_pem, first.ca_key_pem);
  ASSERT_TRUE(second.has_value());
  // The CA has to come back unchanged, or clients that pinned it would lose their trust anchor.
  EXPECT_EQ(second->ca_cert_pem, first.ca_cert_pem);
  EXPECT_NE(second->leaf_cert_pem, first.leaf_cert_pem);
  EXPECT_EQ(verify(first.ca_cert_pem, second->leaf_cert_pem), X509_V_OK);
}

TEST(TestCert, LeafForRefusesUnusableCaTexts) {
  const CertBundle a = mint_loopback_certs();
  const CertBundle b = mint_loopback_certs();
  struct Case {
    const char* what;
    std::string cert, key;
  } cases[] = {
      {"key of another CA", a.ca_cert_pem, b.ca_key_pem},
      {"not PEM", "garbage", a.ca_key_pem},
      {"empty key", a.ca_cert_pem, ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(mint_leaf_for(c.cert, c.key).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace brisvane::testcert
