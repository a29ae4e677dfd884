/*
 * Computes two fixed-width hashes of byte strings and writes them as hexadecimal text. The work is
 * done with shifts and unsigned arithmetic, so neither the machine's byte order nor the signedness
 * of char affects a result. Changing a constant, a rotation or the order of steps would change the
 * IDs derived from these hashes.
 */
#include "account/device_hashes.hpp"

#include <bit>

namespace brisvane::account {
namespace {

// GCC and Clang provide 128-bit integers on 64-bit targets; the hash needs exactly that width.
__extension__ typedef unsigned __int128 u128;

// Widened before the shift, because shifting a 64-bit value by 64 is undefined.
constexpr u128 make_u128(std::uint64_t high, std::uint64_t low) {
  return (static_cast<u128>(high) << 64) | low;
}

constexpr u128 kFnvOffsetBasis = make_u128(0x6c62272e07bb0142ULL, 0x62b821756295c58dULL);
constexpr u128 kFnvPrime = make_u128(0x0000000001000000ULL, 0x000000000000013bULL);

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  // The word enters v3 before the round and v0 after it; both halves are needed to match SipHash.
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Reads `n` bytes, lowest first: 01 02 gives 0x0201, and no bytes give 0. `n` must not exceed 8,
// or the shift would reach the width of the type.
std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return value;
}

}  // namespace

Hash128 fnv1a_128(std::string_view bytes) {
  u128 hash = kFnvOffsetBasis;
  for (const char c : bytes) {
    // Without the cast, a byte from 0x80 up could sign-extend and flip the upper bits of the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;  // unsigned arithmetic wraps: modulo 2^128
  }
  return {static_cast<std::uint64_t>(hash >> 64), static_cast<std::uint64_t>(hash)};
}

std::uint64_t siphash_1_3(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Bytes covered by whole words: for 20 bytes this is 16, leaving 4 for the last word.
  const std::size_t full = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) s.compress(load_le(data + i, 8));
  // At most 7 bytes remain, so the top byte is free for the length modulo 256. With 20 bytes it
  // holds 0x14; an input that fills its words exactly still gets this extra word.
  const std::uint64_t last =
      load_le(data + full, bytes.size() - full) | (static_cast<std::uint64_t>(bytes.size()) << 56);
  s.compress(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::string to_hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the right, so 0x2f becomes fourteen zeros followed by "2f".
  for (int i = 15; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xf];
    value >>= 4;
  }
  return out;
}

std::string to_hex(const Hash128& hash) {
  return to_hex(hash.high) + to_hex(hash.low);
}

}  // namespace brisvane::account
