#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include <string>

#include "updater/minisign_tool.hpp"
#include "util/base64.hpp"

namespace brisvane::updater {
namespace {

using testing::MinisignTool;

using Minisign = testing::SigningKeysTest;

TEST_F(Minisign, KeyReadsTheSameFromItsBase64AndFromTheKeyFile) {
  const auto from_setting = parse_public_key(tool_->public_key_setting("release"));
  const auto from_file = parse_public_key(tool_->public_key_file("release"));
  ASSERT_TRUE(from_setting) << from_setting.error();
  ASSERT_TRUE(from_file) << from_file.error();
  EXPECT_EQ(from_setting.value().key, from_file.value().key);
  // The key file's comment names the id minisign prints.
  EXPECT_NE(tool_->public_key_file("release").find(key_id_text(from_file.value().key_id)),
            std::string::npos);
  // The setting is the whole key file in base64. Its length varies with the key: minisign prints
  // the id in the comment without leading zeros.
  EXPECT_EQ(util::base64_decode(tool_->public_key_setting("release")),
            tool_->public_key_file("release"));
}

TEST(MinisignKeyId, PrintedAsMinisignPrintsItWithoutLeadingZeros) {
  using Id = std::array<std::uint8_t, 8>;
  // The id is held lowest byte first and printed from the last byte back. Zeros vanish only at the
  // front: 05 prints as 5 while the inner 08 and 0B keep theirs, and an id of all zeros still
  // prints one digit.
  const std::pair<Id, const char*> cases[] = {
      {{0x81, 0x0B, 0x42, 0x9A, 0x08, 0x49, 0x4D, 0x35}, "354D49089A420B81"},
      {{0x81, 0x0B, 0x42, 0x9A, 0x08, 0x49, 0x4D, 0x05}, "54D49089A420B81"},
      {{0x81, 0x0B, 0x42, 0x9A, 0x08, 0x49, 0x00, 0x00}, "49089A420B81"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(key_id_text(id), text);
}

TEST_F(Minisign, MalformedKeysAndSignaturesAreRefused) {
  const std::string key_line = "RWSBC0KaCElNOTYfzbnjksMZIkAQNznDA7rOrcDEP9saFpJe8wwUKWJW";
  // The entry headed by a bare "comment" has a key line of the full 56 characters, so it is the
  // missing "untrusted" prefix that must refuse it. The last one encodes 2 + 40 = 42 bytes, the
  // right length, so a length check alone would let it pass.
  const std::string keys[] = {
      "",
      "not base64 !",
      util::base64_encode("untrusted comment: one line only"),
      util::base64_encode("comment\n" + key_line + "\n"),
      util::base64_encode("untrusted comment: short\nRWSBC0KaCElN\n"),
      // A signature line's tag where a key's belongs.
      util::base64_encode("untrusted comment: x\n" +
                          util::base64_encode("XX" + std::string(40, 'k')) + "\n"),
  };
  for (const auto& key : keys) EXPECT_FALSE(parse_public_key(key)) << key;

  const auto good = tool_->sign("release", "package");
  const std::string signatures[] = {
      "",
      good.substr(0, good.find("trusted comment")),
      "untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n",
  };
  for (const auto& signature : signatures) EXPECT_FALSE(parse_signature(signature)) << signature;
  EXPECT_TRUE(parse_signature(good));
}

TEST_F(Minisign, OnlyTheSigningKeyAndTheSignedBytesVerify) {
  const auto key = parse_public_key(tool_->public_key_setting("release")).value();
  // The literal is split after \x7f because a hex escape swallows every hex digit that follows,
  // and the E of ELF is one.
  const std::string package =
      "\x7f"
      "ELF package bytes\n" +
      std::string(200'000, 'p');
  const auto file = std::filesystem::temp_directory_path() / "brisvane-minisign-test-package";
  testing::write_all(file, package);

  struct Case {
    const char* what;
    std::string signature;
    bool verifies;
  };
  auto altered_comment = tool_->sign("release", package);
  // The leading newline keeps the search off the "untrusted comment" line, and 18 is the length of
  // the searched text, so just the 7 letters of sign()'s default comment change. The package bytes
  // still match; the signature over the trusted comment does not.
  altered_comment.replace(altered_comment.find("\ntrusted comment: ") + 18, 7, "RELEASE");
  const Case cases[] = {
      {"prehashed by the key", tool_->sign("release", package), true},
      {"legacy by the key", tool_->sign("release", package, MinisignTool::Mode::legacy), true},
      {"other bytes", tool_->sign("release", package + "!"), false},
      {"other bytes, legacy", tool_->sign("release", package + "!", MinisignTool::Mode::legacy),
       false},
      {"another key", tool_->sign("stranger", package), false},
      {"altered trusted comment", altered_comment, false},
  };
  for (const auto& c : cases) {
    const auto signature = parse_signature(c.signature);
    // Parsing must succeed even in the cases that fail later, so that the refusal is verify_file's
    // own.
    ASSERT_TRUE(signature) << c.what << ": " << signature.error();
    const auto verified = verify_file(file, signature.value(), key);
    EXPECT_EQ(verified.ok(), c.verifies) << c.what << (verified ? "" : ": " + verified.error());
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace brisvane::updater
