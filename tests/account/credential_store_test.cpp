// The credential store commands through the bridge. The suite runs twice: inside a private
// Secret Service (with-keyring.sh), and with no session bus at all, where every call must fail
// and leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "account/account_bridge.hpp"

namespace brisvane::account {
namespace {

using testing::AccountBridge;

// Only the presence of the variable counts, so an empty value also means no store. Two tests skip
// on opposite results, so one run takes exactly one of them.
bool store_available() {
  return std::getenv("BRISVANE_NO_CREDENTIAL_STORE") == nullptr;
}

TEST(CredentialStore, SecretsRoundTripAndEmptyRemoves) {
  if (!store_available()) GTEST_SKIP() << "runs inside the private Secret Service";
  AccountBridge bridge(CloudConfig{});
  auto get = [&](const char* name) { return bridge.value("get_saved_secret", {{"name", name}}); };
  auto set = [&](const char* name, const std::string& value) {
    return bridge.value("set_saved_secret", {{"name", name}, {"value", value}});
  };
  // A name with nothing stored reads as empty text, not as an error. The store must hold neither
  // name on entry; the test itself leaves "second" under password.
  EXPECT_EQ(get("password"), "");
  EXPECT_EQ(get("refresh_token"), "");
  EXPECT_TRUE(set("password", "pässwörd 1").is_null());
  EXPECT_TRUE(set("refresh_token", "AMf-vB-token").is_null());
  EXPECT_EQ(get("password"), "pässwörd 1");
  EXPECT_EQ(get("refresh_token"), "AMf-vB-token");
  set("password", "second");
  EXPECT_EQ(get("password"), "second") << "a new value replaces the old one";
  EXPECT_EQ(get("refresh_token"), "AMf-vB-token") << "the names are separate";
  set("refresh_token", "");
  EXPECT_EQ(get("refresh_token"), "");
  EXPECT_EQ(get("password"), "second");
  set("refresh_token", "");  // removing what is not there is fine
  EXPECT_EQ(get("refresh_token"), "");
}

TEST(CredentialStore, UnknownNamesAreRejected) {
  AccountBridge bridge(CloudConfig{});
  // Names match by exact case. This test has no skip: the same name error is expected with or
  // without a store, so an unknown name must win over an unavailable store.
  for (const char* name : {"Password", "token", ""}) {
    auto get = bridge.answer("get_saved_secret", {{"name", name}});
    ASSERT_EQ(get["ok"], false) << get.dump();
    EXPECT_EQ(get["error"], std::string("Unknown secret name: ") + name);
    auto set = bridge.answer("set_saved_secret", {{"name", name}, {"value", "s3cret-value"}});
    ASSERT_EQ(set["ok"], false) << set.dump();
    // The value that came with the rejected name must not be echoed in the error text.
    EXPECT_EQ(set["error"].get<std::string>().find("s3cret-value"), std::string::npos);
  }
}

TEST(CredentialStore, WithoutAStoreEveryCallFailsAndNothingIsWritten) {
  if (store_available()) GTEST_SKIP() << "runs without a session bus";
  AccountBridge bridge(CloudConfig{});
  // The run must supply HOME as an existing empty folder, since the last check fails on whatever
  // entry it finds there.
  const std::filesystem::path home = std::getenv("HOME");
  const auto set = bridge.answer("set_saved_secret", {{"name", "password"}, {"value", "s3cret"}});
  const auto get = bridge.answer("get_saved_secret", {{"name", "password"}});
  const auto clear = bridge.answer("set_saved_secret", {{"name", "password"}, {"value", ""}});
  for (const auto& answer : {set, get, clear}) {
    ASSERT_EQ(answer["ok"], false) << answer.dump();
    const std::string error = answer["error"];
    // rfind with position 0 can match only at the start, so this is a prefix test and further
    // detail may follow.
    EXPECT_EQ(error.rfind("The system credential store is not available", 0), 0u) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "no fallback file";
}

}  // namespace
}  // namespace brisvane::account
