// Where the page's downloads land: only its own blob: addresses, only inside the folder, and
// never over a file already there.

#include "shell/hosts/gtk/page_download.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace brisvane::shell::desktop {
namespace {

TEST(PageDownload, OnlyThePagesOwnBlobsAreDownloads) {
  const std::pair<const char*, bool> cases[] = {
      {"blob:brisvane://app/5f0c9a2e-1d7b-4c1e-9a51-2d3c4b5a6f70", true},
      {"blob:https://example.invalid/5f0c9a2e", false},
      {"blob:null/5f0c9a2e", false},
      {"brisvane://app/index.html", false},
      {"https://example.invalid/log.txt", false},
      {"", false},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(is_page_blob(uri), expected) << uri;
}

TEST(PageDownload, TheNameStaysInsideTheFolderAndNothingIsOverwritten) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("brisvane-download-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);

  const std::pair<const char*, const char*> names[] = {
      {"brisvane-debug-1700000000000.txt", "brisvane-debug-1700000000000.txt"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b\\c.txt", "c.txt"},
      {"line\nbreak.txt", "line_break.txt"},
      {"..", "download"},
      {"", "download"},
  };
  for (const auto& [suggested, expected] : names) {
    EXPECT_EQ(download_destination(folder, suggested), folder / expected) << suggested;
  }

  std::ofstream(folder / "log.txt") << "earlier";
  std::ofstream(folder / "log (1).txt") << "earlier";
  EXPECT_EQ(download_destination(folder, "log.txt"), folder / "log (2).txt");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brisvane::shell::desktop
