// The Google sign-in's answer says whether it wrote the account's first record, against the
// emulators and the companion service stand-in: the page keeps a guest's settings only then.
#include <gtest/gtest.h>

#include "account/account_bridge.hpp"
#include "account/browser_sign_in.hpp"
#include "account/companion_peer.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"

namespace brisvane::account {
namespace {

constexpr std::string_view kRedirect = "http://127.0.0.1:1/oauth/callback";

util::OrderedJson google_sign_in(const std::string& email) {
  return complete_google_sign_in(testing::companion_cloud(), "google.com",
                                 testing::google_code(email, kRedirect), kRedirect);
}

TEST(GoogleFirstSignIn, OnlyTheSignInThatWritesTheRecordSaysSo) {
  const std::string email = testing::unique_email("google-first");
  auto first = google_sign_in(email);
  ASSERT_EQ(first["success"], true) << first;
  EXPECT_EQ(first["created_record"], true);
  const std::string uid = first["uid"];
  auto stored = testing::owner_read(document_path("users", uid));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.value()["fields"], browser_sign_in_record(email));

  // The record now holds what the page saved: the next sign-in reads it and creates nothing.
  ASSERT_TRUE(
      testing::owner_write(document_path("users", uid), {{"email", text_value(email)},
                                                         {"username", text_value("Rook")},
                                                         {"auto_lock_delay", u32_value(7)}}));
  auto again = google_sign_in(email);
  ASSERT_EQ(again["success"], true) << again;
  EXPECT_EQ(again["created_record"], false);
  EXPECT_EQ(again["settings"]["auto_lock_delay"], 7);
}

}  // namespace
}  // namespace brisvane::account
