#pragma once

// Reads one serve-mode event stream (GET /bridge/events) on its own thread and keeps each
// `data:` line, with bounded waits. The reader hangs up at the next chunk after it is destroyed,
// so a server with a short heartbeat lets it go quickly.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace brisvane::shell::testing {

// Collects the `data:` lines of one event stream until told to stop.
class EventStreamReader {
 public:
  EventStreamReader(int port, std::string token) {
    reading_ = std::async(std::launch::async, [this, port, token] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(std::chrono::seconds(20));
      client.Get("/bridge/events?token=" + token, [this](const char* data, size_t length) {
        std::lock_guard lock(mutex_);
        buffer_.append(data, length);
        if (buffer_.find(": connected\n\n") != std::string::npos) connected_ = true;
        for (auto end = buffer_.find("\n\n"); end != std::string::npos;
             end = buffer_.find("\n\n")) {
          const auto block = buffer_.substr(0, end);
          buffer_.erase(0, end + 2);
          if (block.starts_with("data: ")) events_.push_back(block.substr(6));
        }
        changed_.notify_all();
        return !stop_;
      });
      std::lock_guard lock(mutex_);
      ended_ = true;
      changed_.notify_all();
    });
  }
  ~EventStreamReader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
  }

  bool wait_connected() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return connected_ || ended_;
    }) && connected_;
  }
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20),
                      [&] { return events_.size() >= count || ended_; });
    return events_;
  }
  // Like wait_for, the number of events only.
  std::size_t wait_count(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20),
                      [&] { return events_.size() >= count || ended_; });
    return events_.size();
  }
  // Waits for the stream to end, as the server closes it.
  bool wait_ended() {
    return reading_.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string buffer_;
  std::vector<std::string> events_;
  bool connected_ = false;
  bool ended_ = false;
  bool stop_ = false;
  std::future<void> reading_;
};

}  // namespace brisvane::shell::testing
