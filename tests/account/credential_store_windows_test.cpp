#include <gtest/gtest.h>

#include "account/credential_store.hpp"

namespace brisvane::account {
namespace {

TEST(CredentialManager, SecretsRoundTripApartAndClear) {
  ASSERT_TRUE(store_secret(SecretName::password, "pa55 wörd \xF0\x9F\x94\x91").ok());
  ASSERT_TRUE(store_secret(SecretName::refresh_token, "AMf-token").ok());
  EXPECT_EQ(load_secret(SecretName::password).value(), "pa55 wörd \xF0\x9F\x94\x91");
  EXPECT_EQ(load_secret(SecretName::refresh_token).value(), "AMf-token");

  ASSERT_TRUE(store_secret(SecretName::password, "second").ok());
  EXPECT_EQ(load_secret(SecretName::password).value(), "second");

  ASSERT_TRUE(store_secret(SecretName::password, "").ok());
  EXPECT_EQ(load_secret(SecretName::password).value(), "");
  EXPECT_EQ(load_secret(SecretName::refresh_token).value(), "AMf-token");
  // Clearing what is not there is no failure.
  EXPECT_TRUE(store_secret(SecretName::password, "").ok());
  ASSERT_TRUE(store_secret(SecretName::refresh_token, "").ok());
  EXPECT_EQ(load_secret(SecretName::refresh_token).value(), "");
}

}  // namespace
}  // namespace brisvane::account
