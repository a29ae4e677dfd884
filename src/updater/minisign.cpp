#include "updater/minisign.hpp"

#include <sodium/core.h>
#include <sodium/crypto_generichash_blake2b.h>
#include <sodium/crypto_sign_ed25519.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "util/base64.hpp"

namespace brisvane::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The trailing space belongs to the prefix: parse_signature cuts off exactly this many characters,
// and what remains goes byte for byte into the second signature check.
constexpr std::string_view kTrusted = "trusted comment: ";

// The file's lines without their line ends ("\n" or "\r\n"); a last line without an end counts.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\r\n\r\nb" gives "a", ""
  // and "b"; an empty text gives no lines at all.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(bytes[i]);
}

// libsodium picks its fastest implementations once; the checks are the same either way.
bool crypto_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// One Ed25519 check of `signature` over `message`.
bool ed25519_verifies(const PublicKey& key, const std::array<std::uint8_t, 64>& signature,
                      const unsigned char* message, std::size_t length) {
  return crypto_sign_ed25519_verify_detached(signature.data(), message, length, key.key.data()) ==
         0;
}

using Bytes = util::Result<std::vector<unsigned char>, std::string>;

// What the signature covers: the whole file, or its BLAKE2b-512 digest, read in blocks.
Bytes signed_message(const std::filesystem::path& file, bool prehashed) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Bytes::failure("cannot read " + file.string());
  std::vector<unsigned char> message;
  crypto_generichash_blake2b_state state;
  if (prehashed && crypto_generichash_blake2b_init(&state, nullptr, 0,
                                                   crypto_generichash_blake2b_BYTES_MAX) != 0) {
    return Bytes::failure("hashing failed");
  }
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    if (prehashed) {
      crypto_generichash_blake2b_update(&state,
                                        reinterpret_cast<const unsigned char*>(block.data()), got);
    } else {
      message.insert(message.end(), block.begin(), block.begin() + static_cast<long>(got));
    }
  }
  if (in.bad()) return Bytes::failure("cannot read " + file.string());
  if (prehashed) {
    message.resize(crypto_generichash_blake2b_BYTES_MAX);
    if (crypto_generichash_blake2b_final(&state, message.data(), message.size()) != 0) {
      return Bytes::failure("hashing failed");
    }
  }
  return message;
}

}  // namespace

util::Result<PublicKey, std::string> parse_public_key(std::string_view setting) {
  using Failure = util::Result<PublicKey, std::string>;
  // Owns the text in both cases; the lines taken below are views into it.
  std::string file_text;
  // The prefix holds a space and a colon, which Base64 does not use, so an encoded key cannot be
  // mistaken for a key file's text.
  if (setting.find(kUntrusted) != std::string_view::npos) {
    file_text = std::string(setting);
  } else {
    // Surrounding white space is common when the value is pasted into a settings file.
    while (!setting.empty() && std::isspace(static_cast<unsigned char>(setting.front()))) {
      setting.remove_prefix(1);
    }
    while (!setting.empty() && std::isspace(static_cast<unsigned char>(setting.back()))) {
      setting.remove_suffix(1);
    }
    auto decoded = util::base64_decode(setting);
    if (!decoded) return Failure::failure("the updater public key is not Base64");
    file_text = std::move(*decoded);
  }
  const auto lines = lines_of(file_text);
  // One line end after the key line is fine, but a further blank line makes three lines and is
  // refused.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return Failure::failure("the updater public key is not a two-line minisign key file");
  }
  const auto key_line = util::base64_decode(lines[1]);
  // 2 bytes of tag, 8 of key id and 32 of key make 42; the fixed offsets below rely on this.
  if (!key_line || key_line->size() != 42) {
    return Failure::failure("the updater public key's key line is not 42 bytes of Base64");
  }
  if (key_line->substr(0, 2) != "Ed") {
    return Failure::failure("the updater public key is not an Ed25519 key");
  }
  PublicKey key;
  copy_into(key.key_id, std::string_view(*key_line).substr(2, 8));
  copy_into(key.key, std::string_view(*key_line).substr(10, 32));
  return key;
}

util::Result<Signature, std::string> parse_signature(std::string_view text) {
  using Failure = util::Result<Signature, std::string>;
  auto lines = lines_of(text);
  // minisign ends the file with a line end; tolerate trailing blank lines from hand copies.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return Failure::failure("the signature is not a minisign signature file");
  }
  const auto signature_line = util::base64_decode(lines[1]);
  // 2 bytes of tag, 8 of key id and 64 of signature make 74, which the copies below rely on.
  if (!signature_line || signature_line->size() != 74) {
    return Failure::failure("the signature line is not 74 bytes of Base64");
  }
  const auto tag = signature_line->substr(0, 2);
  if (tag != "Ed" && tag != "ED") return Failure::failure("the signature is not Ed25519");
  const auto global = util::base64_decode(lines[3]);
  if (!global || global->size() != 64) {
    return Failure::failure("the trusted comment's signature is not 64 bytes of Base64");
  }
  Signature signature;
  signature.prehashed = tag == "ED";
  copy_into(signature.key_id, std::string_view(*signature_line).substr(2, 8));
  copy_into(signature.signature, std::string_view(*signature_line).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(signature.global_signature, *global);
  return signature;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  std::string text;
  // Walks from the last byte to the first, so the id 34 12 followed by six zero bytes becomes
  // "0000000000001234" and, once stripped, "1234".
  for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", *byte);
    text += hex;
  }
  // minisign prints the id as a plain hexadecimal number, without leading zeros; the same text
  // lets a user match it against the key file's comment.
  const auto first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : text.substr(first);
}

util::Result<Verified, std::string> verify_file(const std::filesystem::path& file,
                                                const Signature& signature, const PublicKey& key) {
  using Failure = util::Result<Verified, std::string>;
  if (signature.key_id != key.key_id) {
    return Failure::failure("the package is signed by another key (" +
                            key_id_text(signature.key_id) + ", expected " +
                            key_id_text(key.key_id) + ")");
  }
  if (!crypto_ready()) return Failure::failure("the signature check could not start");
  const auto message = signed_message(file, signature.prehashed);
  if (!message) return Failure::failure(message.error());
  if (!ed25519_verifies(key, signature.signature, message.value().data(), message.value().size())) {
    return Failure::failure("the package's signature does not match its contents");
  }
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verifies(key, signature.global_signature, global.data(), global.size())) {
    return Failure::failure("the signature's trusted comment has been altered");
  }
  return Verified{};
}

}  // namespace brisvane::updater
