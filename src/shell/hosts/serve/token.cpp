#include "shell/hosts/serve/token.hpp"

#include "util/paths.hpp"

#ifdef _WIN32
// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <fstream>
#else
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>

namespace brisvane::shell {
namespace {

constexpr std::size_t kMinimumHexDigits = 32;
// A token file holds one line; anything far longer is not one.
constexpr std::size_t kMaxFileBytes = 4096;

using Given = util::Result<std::optional<std::string>, std::string>;

Given checked(std::string token, const std::string& source) {
  if (token.size() < kMinimumHexDigits ||
      token.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return Given::failure(source + ": the serve token must be at least 32 hex digits (128 bits)");
  }
  return std::optional<std::string>(std::move(token));
}

#ifdef _WIN32
// A file in the user's profile is the user's own under the folder's inherited permissions; the
// file must be a regular file of token size.
Given from_file(const std::filesystem::path& path) {
  const std::string source = "--token-file " + util::path_to_utf8(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return Given::failure(source + ": " + (error ? error.message() : "not a regular file"));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Given::failure(source + ": the file could not be opened");
  std::string text(kMaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) return Given::failure(source + ": too long for a token");
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.pop_back();
  return checked(std::move(text), source);
}
#else
Given from_file(const std::filesystem::path& path) {
  const std::string source = "--token-file " + util::path_to_utf8(path);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Given::failure(source + ": " + std::strerror(errno));
  // Checked on the open file, so the file read is the file checked.
  struct stat info {};
  std::string text;
  std::string problem;
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    problem = "readable by other users (chmod 600 it)";
  } else if (info.st_uid != geteuid()) {
    problem = "owned by another user";
  } else {
    std::array<char, kMaxFileBytes + 1> buffer{};
    ssize_t got = 0;
    while (text.size() <= kMaxFileBytes && (got = read(fd, buffer.data(), buffer.size())) != 0) {
      if (got < 0) {
        if (errno == EINTR) continue;
        problem = std::strerror(errno);
        break;
      }
      text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (problem.empty() && text.size() > kMaxFileBytes) problem = "too long for a token";
  }
  close(fd);
  if (!problem.empty()) return Given::failure(source + ": " + problem);
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.pop_back();
  return checked(std::move(text), source);
}
#endif

}  // namespace

std::optional<std::string> random_token() {
  std::array<unsigned char, 16> bytes{};
#ifdef _WIN32
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return std::nullopt;
  }
#else
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
#endif
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0x0f];
  }
  return token;
}

bool tokens_equal(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
#ifdef _WIN32
  // Every byte is compared, so the time taken tells nothing about where they differ.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference = difference | static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
#else
  return CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
#endif
}

util::Result<std::optional<std::string>, std::string> given_token(const GivenToken& given) {
  if (given.option) return checked(*given.option, "--token");
  if (given.file) return from_file(*given.file);
  if (given.env != nullptr && *given.env != '\0') return checked(given.env, "BRISVANE_SERVE_TOKEN");
  return std::optional<std::string>();
}

}  // namespace brisvane::shell
