#pragma once

// The two hashes behind device IDs. Neither is a secret-keeping hash: they only keep the machine's
// properties from being readable in the ID, and must give the same value on every machine and in
// every build, which is why they are written out here rather than taken from a library whose
// choice of function may change.

#include <cstdint>
#include <string>
#include <string_view>

namespace brisvane::account {

struct Hash128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const Hash128&) const = default;
};

// 128-bit FNV-1a with the published offset basis and prime.
Hash128 fnv1a_128(std::string_view bytes);

// SipHash-1-3 (one compression round, three finalisation rounds) with the two 64-bit keys.
std::uint64_t siphash_1_3(std::string_view bytes, std::uint64_t k0, std::uint64_t k1);

// Lower-case hexadecimal with leading zeros: 32 digits, and 16 digits.
std::string to_hex(const Hash128& hash);
std::string to_hex(std::uint64_t value);

}  // namespace brisvane::account
