#pragma once

// The background download of missing champion icons. One task per request for icons; each runs
// its requests one after another on a single connection, writes every file whole and only when
// it is a PNG image, gives up on the rest once Data Dragon cannot be reached, and reports with
// the event "champion-art-cache-updated" ({version, images}).

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "champions/art_paths.hpp"
#include "util/event_sink.hpp"

namespace brisvane::champions {

inline constexpr const char* kArtCacheUpdatedEvent = "champion-art-cache-updated";
// An event after every this many new images lets the page switch to local files early without
// an event per image.
inline constexpr std::size_t kImagesPerEvent = 18;
// Connect failures on this many icons in a row mark Data Dragon as unreachable for the task.
inline constexpr int kUnreachableAfter = 3;

struct ArtDownloadOptions {
  std::string ddragon_base_url;  // a setting
  std::chrono::milliseconds request_timeout{20'000};
};

// Owns the tasks. Tasks stop between requests when asked; the destructor asks and joins, so no
// task outlives its owner or the event sink.
class ArtDownloads {
 public:
  ArtDownloads(ArtDownloadOptions options, util::EventSink& sink);
  ~ArtDownloads();
  ArtDownloads(const ArtDownloads&) = delete;
  ArtDownloads& operator=(const ArtDownloads&) = delete;

  // Starts one task for `missing`, files going to `folder`.
  void start(std::string version, std::filesystem::path folder, std::vector<ChampionArt> missing);
  // Waits for every task started so far to end.
  void wait();

 private:
  struct Task;
  ArtDownloadOptions options_;
  util::EventSink& sink_;
  std::mutex mutex_;  // guards tasks_
  std::vector<std::unique_ptr<Task>> tasks_;
};

}  // namespace brisvane::champions
