/*
 * Table-driven checks of the functions that turn champion names, versions and paths into file
 * names, icon addresses and cache decisions. Sanitising, addresses and slash conversion are tested
 * on text alone. The cache check needs a real folder tree with a symbolic link, built under the
 * temporary directory and removed at the end.
 */
#include "champions/art_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "util/percent_encoding.hpp"

namespace brisvane::champions {
namespace {

namespace fs = std::filesystem;

TEST(Sanitise, KeepsOnlyPortableNameCharacters) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Dropped characters leave no gap: "16.11.1" becomes "16111", and both UTF-8 bytes of the Ñ go.
  // When nothing is left, as with "../..", the fallback "champion" keeps the name from being
  // empty.
  const Case cases[] = {
      {"16.11.1", "16111"},     {"Kai'Sa", "KaiSa"},  {"Nunu & Willump", "NunuWillump"},
      {"Fizz-2_b", "Fizz-2_b"}, {"'. &", "champion"}, {"", "champion"},
      {"../..", "champion"},    {"a/b\\c:d", "abcd"}, {"Ñunu", "unu"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitise_file_name(c.text), c.expected) << c.text;
}

TEST(IconUrl, EncodesVersionAndKeyAsSingleSegments) {
  struct Case {
    const char* base;
    const char* version;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"https://ddragon.example", "16.11.1", "MonkeyKing",
       "https://ddragon.example/cdn/16.11.1/img/champion/MonkeyKing.png"},
      {"https://ddragon.example/", "16.11.1", "Kai'Sa",
       "https://ddragon.example/cdn/16.11.1/img/champion/Kai%27Sa.png"},
      {"http://127.0.0.1:1", "..", "x/../../api?a=b#c",
       "http://127.0.0.1:1/cdn/%2E%2E/img/champion/x%2F..%2F..%2Fapi%3Fa%3Db%23c.png"},
      {"http://127.0.0.1:1", "1 2", "Ñ%~",
       "http://127.0.0.1:1/cdn/1%202/img/champion/%C3%91%25~.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(icon_url(c.base, c.version, c.key), c.expected) << c.key;
  }
  EXPECT_EQ(util::percent_encode_segment("."), "%2E");
  EXPECT_EQ(util::percent_encode_segment("a.b-c_d~"), "a.b-c_d~");
  // The explicit length is needed because the text starts with a NUL, where the plain const char*
  // constructor would stop and give an empty string.
  EXPECT_EQ(util::percent_encode_segment(std::string("\0\n", 2)), "%00%0A");
}

TEST(CacheScope, AcceptsOnlyPathsInsideTheCacheFolder) {
  std::random_device random;
  const fs::path data = fs::temp_directory_path() / ("brisvane-scope-" + std::to_string(random()));
  const fs::path cache = data / "champion-cache" / "16111";
  fs::create_directories(cache);
  // This sibling's name starts with "champion-cache" too, so a plain text prefix comparison would
  // accept x.png in it.
  fs::create_directories(data / "champion-cache-other");
  std::ofstream(cache / "Ahri.png") << "png";
  std::ofstream(data / "secret.txt") << "secret";
  // The link's own path lies in the cache but its target does not, so the check has to resolve
  // links to refuse it.
  fs::create_symlink(data / "secret.txt", cache / "link.png");

  struct Case {
    fs::path path;
    bool inside;
  };
  const Case cases[] = {
      {cache / "Ahri.png", true},
      {cache / "Missing.png", true},
      {cache / ".." / "16111" / "Ahri.png", true},
      {data / "champion-cache", false},
      {data / "champion-cache" / ".", false},
      {cache / ".." / ".." / "secret.txt", false},
      {data / "champion-cache-other" / "x.png", false},
      {cache / "link.png", false},
      {"relative/champion-cache/16111/Ahri.png", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_inside_champion_cache(data, c.path), c.inside) << c.path;
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
}

TEST(PathText, UsesForwardSlashes) {
  EXPECT_EQ(path_text(fs::path("C:\\Users\\p\\champion-cache\\16111\\Ahri.png")),
            "C:/Users/p/champion-cache/16111/Ahri.png");
}

}  // namespace
}  // namespace brisvane::champions
