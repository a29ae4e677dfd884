#include "shell/hosts/art_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/temp_dir.hpp"

namespace brisvane::shell {
namespace {

namespace fs = std::filesystem;

// <temp>/data is the program's data folder; <temp>/outside is everything else on the disk.
class ArtFiles : public ::testing::Test {
 protected:
  ArtFiles() {
    fs::create_directories(cache_ / "16111");
    fs::create_directories(outside_);
    std::ofstream(cache_ / "16111" / "Ahri.png", std::ios::binary) << "ahri-bytes";
    std::ofstream(outside_ / "secret.txt", std::ios::binary) << "secret";
    std::ofstream(outside_ / "Evil.png", std::ios::binary) << "evil";
    fs::create_symlink(outside_ / "secret.txt", cache_ / "16111" / "Leak.png");
    fs::create_symlink(cache_ / "16111" / "Ahri.png", cache_ / "16111" / "Alias.png");
    fs::create_directory_symlink(outside_, cache_ / "escape");
    fs::create_directories(data_ / "champion-cache-evil");
    std::ofstream(data_ / "champion-cache-evil" / "Ahri.png") << "sibling";
  }

  testing::TempDir temp_;
  fs::path data_ = temp_.path() / "data";
  fs::path cache_ = data_ / "champion-cache";
  fs::path outside_ = temp_.path() / "outside";
};

TEST_F(ArtFiles, OnlyRegularFilesInsideTheCacheAreRead) {
  struct Case {
    const char* what;
    std::string path;
    const char* bytes;  // nullptr: refused
  };
  const Case cases[] = {
      {"a cached icon", (cache_ / "16111" / "Ahri.png").string(), "ahri-bytes"},
      {"a link inside pointing inside", (cache_ / "16111" / "Alias.png").string(), "ahri-bytes"},
      {"dots that stay inside", (cache_ / "16111" / ".." / "16111" / "." / "Ahri.png").string(),
       "ahri-bytes"},
      {"a relative path", "champion-cache/16111/Ahri.png", nullptr},
      {"dots that climb out",
       (cache_ / "16111" / ".." / ".." / ".." / "outside" / "Evil.png").string(), nullptr},
      {"a link pointing out of the cache", (cache_ / "16111" / "Leak.png").string(), nullptr},
      {"a folder link pointing out", (cache_ / "escape" / "Evil.png").string(), nullptr},
      {"a folder", (cache_ / "16111").string(), nullptr},
      {"the cache itself", (cache_).string(), nullptr},
      {"a missing file", (cache_ / "16111" / "Missing.png").string(), nullptr},
      {"a sibling sharing the prefix", (data_ / "champion-cache-evil" / "Ahri.png").string(),
       nullptr},
      {"a file outside", (outside_ / "secret.txt").string(), nullptr},
      {"empty", "", nullptr},
      {"a NUL cutting the name short",
       (cache_ / "16111" / "Ahri.png").string() + std::string(1, '\0') + ".txt", nullptr},
  };
  // A relative path must not be read against the working folder, even where it would resolve.
  const auto previous = fs::current_path();
  fs::current_path(data_);
  for (const auto& c : cases) {
    const auto file = read_art_file(data_, c.path);
    if (c.bytes == nullptr) {
      EXPECT_FALSE(file.has_value()) << c.what;
      continue;
    }
    EXPECT_TRUE(file.has_value()) << c.what;
    if (!file) continue;
    EXPECT_EQ(file->bytes, c.bytes) << c.what;
    EXPECT_EQ(file->content_type, "image/png") << c.what;
  }
  fs::current_path(previous);
}

TEST_F(ArtFiles, AnEmptyIconIsStillAFile) {
  std::ofstream(cache_ / "16111" / "Empty.png");
  const auto file = read_art_file(data_, (cache_ / "16111" / "Empty.png").string());
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->bytes, "");
}

TEST(ArtContentType, ComesFromTheExtensionInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/Ahri.png", "image/png"},
      {"/a/Ahri.PNG", "image/png"},
      {"/a/splash.jpg", "image/jpeg"},
      {"/a/splash.JPEG", "image/jpeg"},
      {"/a/icon.webp", "image/webp"},
      {"/a/icon.gif", "image/gif"},
      {"/a/page.html", "application/octet-stream"},
      {"/a/noextension", "application/octet-stream"},
      {"/a/Ahri.png.part", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(art_content_type(path), type) << path;
}

}  // namespace
}  // namespace brisvane::shell
