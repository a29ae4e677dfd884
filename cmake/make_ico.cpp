// Build-time tool: packs PNG images into one Windows icon file (PNG entries, Windows Vista and
// later), for the program's icon resource.
//   make_ico <output.ico> <size>:<file.png>...
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_ico OUT.ico SIZE:FILE.png...\n";
    return 2;
  }
  struct Image {
    unsigned size;
    std::string bytes;
  };
  std::vector<Image> images;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto colon = arg.find(':');
    std::ifstream in(arg.substr(colon + 1), std::ios::binary);
    if (colon == std::string::npos || !in) {
      std::cerr << "make_ico: cannot read " << arg << "\n";
      return 1;
    }
    images.push_back({static_cast<unsigned>(std::stoul(arg.substr(0, colon))),
                      std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::string out;
  auto u16 = [&](unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u16(0);
  u16(1);  // an icon
  u16(static_cast<unsigned>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& image : images) {
    const unsigned side = image.size >= 256 ? 0 : image.size;  // 0 stands for 256
    out += static_cast<char>(side);
    out += static_cast<char>(side);
    out += '\0';  // no palette
    out += '\0';
    u16(1);   // colour planes
    u16(32);  // bits per pixel
    u32(static_cast<std::uint32_t>(image.bytes.size()));
    u32(offset);
    offset += static_cast<std::uint32_t>(image.bytes.size());
  }
  for (const auto& image : images) out += image.bytes;
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  return file ? 0 : 1;
}
