// The updater's signature check in the Windows build (libsodium's files built with mingw), over
// signatures Debian's minisign made on the Linux side (BRISVANE_TEST_MINISIGN_DIR): the same
// answers as on Linux for both signature kinds and every refusal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "updater/minisign.hpp"
#include "windows/windows_env.hpp"

namespace brisvane::updater {
namespace {

using wintest::given;
using wintest::TempDir;

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(MinisignOnWindows, OnlyTheSigningKeyAndTheSignedBytesVerify) {
  const std::filesystem::path dir = platform::win::wide(given(L"BRISVANE_TEST_MINISIGN_DIR"));
  if (dir.empty()) GTEST_SKIP() << "run by run-under-wine.sh";
  const auto key = parse_public_key(read_all(dir / "release.pub"));
  ASSERT_TRUE(key) << key.error();
  const std::string package = read_all(dir / "package");
  ASSERT_GT(package.size(), 100'000u);
  const std::string prehashed = read_all(dir / "package.minisig");

  std::string altered_comment = prehashed;
  altered_comment.replace(altered_comment.find("\ntrusted comment: ") + 18, 1, "X");
  std::string tampered = package;
  tampered[tampered.size() / 2] ^= 0x01;

  TempDir folder;
  struct Case {
    const char* what;
    std::string bytes;
    std::string signature;
    const char* refusal;  // nullptr: verifies
  };
  const Case cases[] = {
      {"prehashed by the key", package, prehashed, nullptr},
      {"legacy by the key", package, read_all(dir / "package.legacy.minisig"), nullptr},
      {"tampered", tampered, prehashed, "does not match"},
      {"tampered, legacy", tampered, read_all(dir / "package.legacy.minisig"), "does not match"},
      {"truncated", package.substr(0, package.size() - 1), prehashed, "does not match"},
      {"another key", package, read_all(dir / "stranger.minisig"), "another key"},
      {"altered trusted comment", package, altered_comment, "trusted comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = folder.path() / "package";
    write_all(file, c.bytes);
    const auto signature = parse_signature(c.signature);
    ASSERT_TRUE(signature) << signature.error();
    const auto verified = verify_file(file, signature.value(), key.value());
    if (c.refusal == nullptr) {
      EXPECT_TRUE(verified) << verified.error();
    } else {
      ASSERT_FALSE(verified);
      EXPECT_NE(verified.error().find(c.refusal), std::string::npos) << verified.error();
    }
  }
}

}  // namespace
}  // namespace brisvane::updater
