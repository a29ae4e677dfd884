#pragma once

// Ed25519 signatures in minisign's file formats, checked with libsodium on every system.
//
// A public key file is two lines: "untrusted comment: ..." and the Base64 of the 2-byte
// algorithm tag "Ed", the 8-byte key id and the 32-byte public key. A signature file is four
// lines: an untrusted comment, the Base64 of the tag ("Ed" signs the file itself, "ED" signs its
// BLAKE2b-512 digest), the key id and the 64-byte signature; then "trusted comment: ..." and the
// Base64 of a second signature, over the first signature followed by the trusted comment, so the
// comment cannot be changed either.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace brisvane::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // tag "ED": the signature covers the BLAKE2b-512 digest
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

struct Verified {};

// The key as the updater_public_key setting gives it: the Base64 of the whole key file, or the
// key file's own text.
util::Result<PublicKey, std::string> parse_public_key(std::string_view setting);

// A signature file's text.
util::Result<Signature, std::string> parse_signature(std::string_view text);

// The key id as minisign prints it: upper-case hexadecimal, last byte first, no leading zeros.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

// Whether `signature` by `key` covers the file at `file` and its trusted comment. Fails with why
// not: another key, a signature that does not match, or a file that cannot be read.
util::Result<Verified, std::string> verify_file(const std::filesystem::path& file,
                                                const Signature& signature, const PublicKey& key);

}  // namespace brisvane::updater
