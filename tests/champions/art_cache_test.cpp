// The champion icon cache against a loopback Data Dragon.

#include "champions/art_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "champions/png_image.hpp"
#include "connect_counter.hpp"
#include "fake_ddragon.hpp"
#include "recording_sink.hpp"

namespace brisvane::champions {
namespace {

namespace fs = std::filesystem;
using testing::FakeDataDragon;
using testing::RecordingSink;
using util::Json;
using DataDir = util::Result<fs::path, std::string>;

// Binary mode keeps the bytes exact for comparison with what was served. A file that cannot be
// opened reads as empty text.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Name and key differ, as in "Champion 3" and "Key3", so a test notices when one is used for the
// other: the images map is keyed by name, the file and address by key.
std::vector<ChampionArt> numbered_champions(int count) {
  std::vector<ChampionArt> champions;
  for (int i = 0; i < count; ++i) {
    champions.push_back({"Champion " + std::to_string(i), "Key" + std::to_string(i)});
  }
  return champions;
}

class ArtCache : public ::testing::Test {
 protected:
  ArtCache() {
    std::random_device random;
    // A random folder name keeps tests that run at the same time out of each other's cache.
    data_dir_ = fs::temp_directory_path() /
                ("brisvane-art-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(data_dir_);
  }
  ~ArtCache() override {
    // The downloads must end before the folder is removed, or a running task could still write
    // into it. The error code overload keeps a failed removal from throwing out of the destructor.
    downloads_.reset();
    std::error_code ignored;
    fs::remove_all(data_dir_, ignored);
  }

  util::Result<Json, std::string> prepare(const std::string& version,
                                          const std::vector<ChampionArt>& champions) {
    return prepare_champion_art_cache(version, champions, DataDir(data_dir_), *downloads_);
  }
  fs::path folder(const std::string& version) const {
    return champion_cache_folder(data_dir_, version);
  }
  // Every event, after the downloads started so far have ended.
  std::vector<testing::Event> finished_events() {
    downloads_->wait();
    return sink_.events();
  }

  // With Ahri, `name` and Zed to prepare and `name`'s icon not given as an icon: the first call
  // caches the other two and skips `name`; once the stand-in answers properly, the next call
  // fetches `name` alone.
  void expect_skipped_then_fetched(const std::string& name) {
    // The bad icon sits in the middle, so Zed arriving shows that the task went on after the
    // failure.
    const std::vector<ChampionArt> champions{{"Ahri", "Ahri"}, {name, name}, {"Zed", "Zed"}};
    ASSERT_TRUE(prepare("15.1.1", champions).ok());
    auto events = finished_events();
    // Two icons do not fill a batch, so the single event is the one sent at the end of the task.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload.at("images"),
              (Json{{"Ahri", (folder("15.1.1") / "Ahri.png").string()},
                    {"Zed", (folder("15.1.1") / "Zed.png").string()}}));
    EXPECT_FALSE(fs::exists(folder("15.1.1") / (name + ".png")));

    ddragon_.heal();
    // Forgets the requests of the first call, so callers can check afterwards that only the
    // skipped icon was asked for again.
    ddragon_.clear();
    const auto again = prepare("15.1.1", champions);
    ASSERT_TRUE(again.ok());
    // Ahri and Zed are answered at once from the folder; the third path can only come later, in an
    // event.
    EXPECT_EQ(again.value().size(), 2u);
    events = finished_events();
    // The sink keeps events across calls, so the new one is at index 1. It lists just the icon
    // this task fetched, not the two already answered.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].payload.at("images"),
              (Json{{name, (folder("15.1.1") / (name + ".png")).string()}}));
  }

  fs::path data_dir_;
  FakeDataDragon ddragon_;
  RecordingSink sink_;
  std::unique_ptr<ArtDownloads> downloads_ =
      std::make_unique<ArtDownloads>(ArtDownloadOptions{ddragon_.base_url()}, sink_);
};

TEST_F(ArtCache, AllFilesPresentAnswersEveryPathAndDownloadsNothing) {
  // File names keep only part of the key: "Kai'Sa" becomes KaiSa.png, and "'. &", of which nothing
  // remains, falls back to champion.png. The version loses its dots in the same way, so 16.11.1
  // uses the folder 16111.
  const std::vector<ChampionArt> champions{
      {"Ahri", "Ahri"}, {"Kai'Sa", "Kai'Sa"}, {"Symbols", "'. &"}, {"Empty file", "Empty"}};
  const fs::path dir = data_dir_ / "champion-cache" / "16111";
  fs::create_directories(dir);
  for (const char* file : {"Ahri.png", "KaiSa.png", "champion.png"}) {
    // The content is not a PNG image. A file that is already there counts by its presence; the
    // image check applies to downloads.
    std::ofstream(dir / file) << "png";
  }
  std::ofstream(dir / "Empty.png").close();  // empty, still counts

  const auto answer = prepare("16.11.1", champions);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), (Json{{"Ahri", (dir / "Ahri.png").string()},
                                  {"Kai'Sa", (dir / "KaiSa.png").string()},
                                  {"Symbols", (dir / "champion.png").string()},
                                  {"Empty file", (dir / "Empty.png").string()}}));
  EXPECT_TRUE(finished_events().empty());
  EXPECT_TRUE(ddragon_.targets().empty());
}

TEST_F(ArtCache, FortyMissingIconsArriveInBatchesOverOneConnection) {
  const auto champions = numbered_champions(40);
  const auto first = prepare("16.11.1", champions);
  ASSERT_TRUE(first.ok()) << first.error();
  // The call does not wait for downloads: with nothing cached it answers an empty object, and the
  // paths follow in events.
  EXPECT_EQ(first.value(), Json::object());

  const auto events = finished_events();
  ASSERT_EQ(events.size(), 3u);
  // Each event repeats all icons fetched so far. Forty icons in batches of 18 give 18, then 36,
  // then a final event with the remaining 4 added, making 40.
  const std::size_t sizes[] = {18, 36, 40};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].name, "champion-art-cache-updated");
    EXPECT_EQ(events[i].payload.at("version"), "16.11.1");
    EXPECT_EQ(events[i].payload.at("images").size(), sizes[i]);
  }
  const Json& images = events.back().payload.at("images");
  for (int i = 0; i < 40; ++i) {
    const std::string key = "Key" + std::to_string(i);
    const fs::path file = folder("16.11.1") / (key + ".png");
    EXPECT_EQ(images.at("Champion " + std::to_string(i)), file.string());
    EXPECT_EQ(read_file(file),
              FakeDataDragon::icon_bytes("/cdn/16.11.1/img/champion/" + key + ".png"));
  }
  EXPECT_EQ(ddragon_.targets().size(), 40u);
  // All forty requests share one connection; connecting anew for each icon would give 40 here.
  EXPECT_EQ(ddragon_.connections(), 1u);
  // No temporary file is left beside the icons.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder("16.11.1")), fs::directory_iterator()), 40);

  // Now everything is cached: all answered, nothing fetched.
  ddragon_.clear();
  const auto second = prepare("16.11.1", champions);
  ASSERT_TRUE(second.ok());
  // The cached answer has the same shape as an event's images, so the page can treat both alike.
  EXPECT_EQ(second.value(), images);
  EXPECT_EQ(finished_events().size(), 3u);
  EXPECT_TRUE(ddragon_.targets().empty());
}

TEST_F(ArtCache, AFailedIconIsSkippedAndFetchedByTheNextCall) {
  // This path keeps failing until the helper calls `heal()`.
  ddragon_.fail("/cdn/15.1.1/img/champion/Broken.png");
  // A fatal failure inside the helper only returns from the helper, so the wrapper is needed to
  // end this test too.
  ASSERT_NO_FATAL_FAILURE(expect_skipped_then_fetched("Broken"));
  EXPECT_EQ(ddragon_.targets(), std::vector<std::string>{"/cdn/15.1.1/img/champion/Broken.png"});
}

TEST_F(ArtCache, VersionAndKeyCannotChangeTheAddressOrTheFolder) {
  // The address percent-encodes the raw text, so each slash becomes %2F and the version and key
  // stay single path segments. The folder and file names drop such characters instead: "../16.1 /"
  // gives 161 and "../../x?y=1#z" gives xy1z.
  const std::vector<ChampionArt> champions{{"Odd", "../../x?y=1#z"}};
  ASSERT_TRUE(prepare("../16.1 /", champions).ok());
  const auto events = finished_events();
  ASSERT_EQ(
      ddragon_.targets(),
      std::vector<std::string>{"/cdn/..%2F16.1%20%2F/img/champion/..%2F..%2Fx%3Fy%3D1%23z.png"});
  ASSERT_EQ(events.size(), 1u);
  // The event carries the version as the caller passed it, not the shortened folder name, so it
  // can be matched with the request.
  EXPECT_EQ(events[0].payload.at("version"), "../16.1 /");
  EXPECT_EQ(events[0].payload.at("images").at("Odd"),
            (data_dir_ / "champion-cache" / "161" / "xy1z.png").string());
}

TEST_F(ArtCache, FolderProblemsAreTheOnlyFailures) {
  // The data folder arrives as a result that may hold an error; the cache passes that text on
  // behind its own prefix.
  const auto no_dir = prepare_champion_art_cache("16.11.1", numbered_champions(1),
                                                 DataDir::failure("HOME is not set"), *downloads_);
  ASSERT_FALSE(no_dir.ok());
  EXPECT_EQ(no_dir.error(), "Could not find app data folder: HOME is not set");

  // A file where the cache folder should be.
  std::ofstream(data_dir_ / "champion-cache") << "not a folder";
  // A folder cannot be created below a regular file, so this fails before a download starts.
  const auto blocked = prepare("16.11.1", numbered_champions(1));
  ASSERT_FALSE(blocked.ok());
  // `rfind` with position 0 tests for a prefix. The rest of the message comes from the system and
  // may differ between platforms.
  EXPECT_EQ(blocked.error().rfind("Could not create champion cache folder: ", 0), 0u)
      << blocked.error();
  EXPECT_TRUE(finished_events().empty());
}

TEST_F(ArtCache, AnUnreachableDataDragonIsTriedOnThreeIconsAndLeavesNoFilesAndNoEvents) {
  struct Case {
    const char* name;
    int port;
  };
  // A refused port answers at once; a host that drops attempts makes each wait out the limit.
  brisvane::testing::DroppingListener dropping;
  const Case cases[] = {
      {"refused", brisvane::testing::closed_loopback_port()},
      {"dropped", dropping.port()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate downloader with a 300 ms limit keeps the dropped case short. It reports to the
    // shared sink, which must stay empty through both cases.
    ArtDownloads offline(ArtDownloadOptions{"http://127.0.0.1:" + std::to_string(c.port),
                                            std::chrono::milliseconds(300)},
                         sink_);
    // Set before the call, since the task may connect as soon as it is started.
    testing::count_connects_to(c.port);
    const auto answer =
        prepare_champion_art_cache("16.11.1", numbered_champions(40), DataDir(data_dir_), offline);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), Json::object());
    offline.wait();
    // After three icons without a connection the task gives up, so the other 37 do not each wait
    // out the limit.
    EXPECT_EQ(testing::connects_counted(), 3u);
    EXPECT_TRUE(sink_.events().empty());
    // The folder itself is created before the downloads and stays, but holds no partial files.
    EXPECT_TRUE(fs::is_empty(folder("16.11.1")));

    // The next call tries again.
    ASSERT_TRUE(
        prepare_champion_art_cache("16.11.1", numbered_champions(40), DataDir(data_dir_), offline)
            .ok());
    offline.wait();
    // The count runs on from the first call: 3 + 3. Giving up ends one task only and does not
    // block later calls.
    EXPECT_EQ(testing::connects_counted(), 6u);
  }
}

TEST_F(ArtCache, AHostThatGoesAwayEndsTheTaskWithTheIconsItGot) {
  ddragon_.close_connection_at(kImagesPerEvent);
  bool gone = false;
  sink_.on_event([&](const testing::Event&) {
    // The final event runs this handler again. Without the flag the host would be taken down and
    // the counting started a second time.
    if (gone) return;
    // Right after the first batch: the icons after it find nothing listening.
    gone = true;
    ddragon_.go_away();
    testing::count_connects_to(ddragon_.port());
  });
  ASSERT_TRUE(prepare("16.11.1", numbered_champions(40)).ok());
  const auto events = finished_events();
  EXPECT_EQ(ddragon_.targets().size(), kImagesPerEvent);
  // With batches of 18, the first 18 icons are served and three more are tried in vain, which
  // leaves 19 of the 40 never attempted.
  EXPECT_EQ(testing::connects_counted(), 3u);
  // The batch, then the final event with the same icons.
  ASSERT_EQ(events.size(), 2u);
  // The last event is sent even though nothing was added since the batch, so a listener still gets
  // one at the end of the task.
  EXPECT_EQ(events[0].payload, events[1].payload);
  EXPECT_EQ(events[1].payload.at("images").size(), kImagesPerEvent);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder("16.11.1")), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(kImagesPerEvent));
}

TEST_F(ArtCache, OnlyPngImagesBecomeCachedFiles) {
  // The page does not count as the icon, so the next call asks for it again.
  ddragon_.answer_with_page("/cdn/15.1.1/img/champion/Portal.png");
  ASSERT_NO_FATAL_FAILURE(expect_skipped_then_fetched("Portal"));
  // The second call stored the real icon under the name that the page was refused.
  EXPECT_EQ(read_file(folder("15.1.1") / "Portal.png"),
            FakeDataDragon::icon_bytes("/cdn/15.1.1/img/champion/Portal.png"));
}

TEST(PngImage, TellsImagesFromOtherAnswers) {
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // The length is given because the text begins with zero bytes; without it the string would end
  // at once. These eight bytes are the first chunk's length, 13, and its type IHDR.
  const std::string header("\0\0\0\x0dIHDR", 8);
  // Width and height as four bytes each, highest first: 0x78 is 120.
  const std::string size_120("\0\0\0\x78\0\0\0\x78", 8);
  struct Case {
    const char* name;
    std::string bytes;
    bool image;
  };
  // The check needs 24 bytes: signature, chunk start and size, 8 each. The header alone therefore
  // passes with no pixel data behind it, while 22 bytes do not. A zero width or height is refused
  // even when the rest is right.
  const Case cases[] = {
      {"an icon", FakeDataDragon::icon_bytes("/x.png"), true},
      {"the header alone", signature + header + size_120, true},
      {"empty", "", false},
      {"an HTML page", "<!DOCTYPE html><html><body>Not found</body></html>", false},
      {"the signature alone", signature, false},
      {"cut inside the header", signature + header + size_120.substr(0, 6), false},
      {"a damaged signature", "\x89PNG\r\n\x1a\r" + header + size_120, false},
      {"another first chunk", signature + std::string("\0\0\0\x0dtEXt", 8) + size_120, false},
      {"a wrong header length", signature + std::string("\0\0\0\x0eIHDR", 8) + size_120, false},
      {"no width", signature + header + std::string("\0\0\0\0\0\0\0\x78", 8), false},
      {"no height", signature + header + std::string("\0\0\0\x78\0\0\0\0", 8), false},
      {"a JPEG", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + size_120 + size_120, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_png_image(c.bytes), c.image) << c.name;
}

TEST(ArtDownloadShutdown, StopsBetweenRequestsWhenItsOwnerGoes) {
  FakeDataDragon slow(std::chrono::milliseconds(50));
  RecordingSink sink;
  const fs::path dir =
      fs::temp_directory_path() / ("brisvane-art-stop-" + std::to_string(::getpid()));
  {
    ArtDownloads downloads(ArtDownloadOptions{slow.base_url()}, sink);
    ASSERT_TRUE(
        prepare_champion_art_cache("1.0", numbered_champions(40), DataDir(dir), downloads).ok());
    // Waits until a request has arrived, so the stop hits a running task and not one that has yet
    // to start.
    ASSERT_TRUE(slow.wait_for_requests(1));
  }
  // The owner's end stopped the task after the request in flight, long before all 40.
  EXPECT_LT(slow.targets().size(), 40u);
  // As in the fixture, a failed clean-up is ignored and does not fail the test.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace brisvane::champions
