#include "champions/art_download.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "champions/png_image.hpp"
#include "net/http_client.hpp"
#include "util/json_read.hpp"

namespace brisvane::champions {

namespace {

std::atomic<std::uint64_t> temporary_counter{0};

// Writes the bytes beside the target and renames them into place, so a reader (the page, another
// task) sees either no file or the whole image, never a half-written one.
bool write_whole(const std::filesystem::path& file, const std::string& bytes) {
  auto temporary = file;
  temporary += ".";
  temporary += std::to_string(getpid());
  temporary += "-";
  temporary += std::to_string(++temporary_counter);
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

void emit_update(util::EventSink& sink, const std::string& version, const util::Json& images) {
  util::OrderedJson payload;
  payload["version"] = version;
  payload["images"] = images;
  sink.emit(kArtCacheUpdatedEvent, payload);
}

void download(std::stop_token stop, const ArtDownloadOptions& options, util::EventSink& sink,
              const std::string& version, const std::filesystem::path& folder,
              const std::vector<ChampionArt>& missing) {
  net::ClientOptions client_options;
  client_options.trust = net::Trust::system_store;
  client_options.total_timeout = options.request_timeout;
  client_options.connect_timeout =
      std::min(client_options.connect_timeout, options.request_timeout);
  // One client for the whole task: every icon travels over the same kept-alive connection.
  auto client = net::HttpClient::create(client_options);
  if (!client) return;

  util::Json downloaded = util::Json::object();
  int unreachable_in_a_row = 0;
  for (const ChampionArt& entry : missing) {
    if (stop.stop_requested()) return;
    const auto file = icon_file(folder, entry.key);
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
      // Another task put it there; it travels with the next event.
      downloaded[entry.name] = path_text(file);
      continue;
    }
    const auto response = client->get(icon_url(options.ddragon_base_url, version, entry.key));
    // A skipped icon is fetched again by the next request for the cache, which finds it missing.
    if (!response.ok()) {
      if (response.error().kind != net::TransportErrorKind::connect) {
        unreachable_in_a_row = 0;
        continue;
      }
      // Offline, every icon would wait out the connect limit in turn; once the host has been
      // out of reach this often in a row, the rest wait for the next call instead.
      if (++unreachable_in_a_row == kUnreachableAfter) break;
      continue;
    }
    unreachable_in_a_row = 0;
    if (response.value().status < 200 || response.value().status > 299) continue;
    // A cached file counts for ever, so only a real image may become one.
    if (!is_png_image(response.value().body)) continue;
    if (!write_whole(file, response.value().body)) continue;
    downloaded[entry.name] = path_text(file);
    if (downloaded.size() % kImagesPerEvent == 0) emit_update(sink, version, downloaded);
  }
  if (!downloaded.empty()) emit_update(sink, version, downloaded);
}

}  // namespace

struct ArtDownloads::Task {
  std::atomic<bool> done{false};
  std::jthread thread;
};

ArtDownloads::ArtDownloads(ArtDownloadOptions options, util::EventSink& sink)
    : options_(std::move(options)), sink_(sink) {}

ArtDownloads::~ArtDownloads() {
  std::vector<std::unique_ptr<Task>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task->thread.request_stop();
  // Destroying the tasks joins them; a running request ends within its time limit.
}

void ArtDownloads::start(std::string version, std::filesystem::path folder,
                         std::vector<ChampionArt> missing) {
  auto task = std::make_unique<Task>();
  Task* raw = task.get();
  std::lock_guard lock(mutex_);
  // Finished tasks are dropped here, so a long session keeps no pile of ended threads.
  std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->done.load(); });
  raw->thread = std::jthread([this, raw, version = std::move(version), folder = std::move(folder),
                              missing = std::move(missing)](std::stop_token stop) {
    // A thread entry must not let an exception out (that ends the process); the next call
    // for this version tries the missing icons again.
    try {
      download(stop, options_, sink_, version, folder, missing);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "brisvane: champion icon download stopped: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "brisvane: champion icon download stopped\n");
    }
    raw->done.store(true);
  });
  tasks_.push_back(std::move(task));
}

void ArtDownloads::wait() {
  // Tasks never take the lock, so joining under it cannot deadlock; it keeps start() from
  // dropping a task while it is being joined.
  std::lock_guard lock(mutex_);
  for (auto& task : tasks_) {
    if (task->thread.joinable()) task->thread.join();
  }
  tasks_.clear();
}

}  // namespace brisvane::champions
