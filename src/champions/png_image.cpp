#include "champions/png_image.hpp"

#include <cstdint>

namespace brisvane::champions {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
// The first chunk: its length, its type and the first two fields of its data.
constexpr std::string_view kHeaderChunk("\0\0\0\x0dIHDR", 8);
constexpr std::size_t kUpToHeight = 8 + 8 + 4 + 4;

std::uint32_t big_endian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (const char c : bytes.substr(0, 4)) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

}  // namespace

bool is_png_image(std::string_view bytes) {
  if (bytes.size() < kUpToHeight) return false;
  if (bytes.substr(0, 8) != kSignature || bytes.substr(8, 8) != kHeaderChunk) return false;
  return big_endian(bytes.substr(16, 4)) != 0 && big_endian(bytes.substr(20, 4)) != 0;
}

}  // namespace brisvane::champions
