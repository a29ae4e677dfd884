/*
 * Copies unreserved bytes and writes the others as a percent sign and two uppercase hex digits, in
 * one pass over the text.
 */
#include "util/percent_encoding.hpp"

namespace brisvane::util {

std::string percent_encode_segment(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // Dots stay literal in mixed text such as "a.b", while ".." comes out as "%2E%2E".
  const bool only_dots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                            byte == '~' || (byte == '.' && !only_dots);
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace brisvane::util
