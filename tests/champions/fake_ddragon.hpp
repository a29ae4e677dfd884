#pragma once

// A Data Dragon stand-in on loopback: answers every icon request with bytes derived from the
// requested address, fails the keys it is told to, can add a delay per answer, and records each
// request target and the client port it came from (one port per connection).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/loopback_server.hpp"

namespace brisvane::champions::testing {

class FakeDataDragon {
 public:
  explicit FakeDataDragon(std::chrono::milliseconds delay = std::chrono::milliseconds(0))
      : delay_(delay) {
    server_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& reply) {
      if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
      bool fail = false;
      {
        std::lock_guard lock(mutex_);
        targets_.push_back(request.target);
        ports_.insert(request.remote_port);
        fail = failing_.count(request.target) > 0;
      }
      changed_.notify_all();
      if (fail) {
        reply.status = 404;
        reply.set_content("<Error>NoSuchKey</Error>", "application/xml");
      } else {
        reply.set_content(icon_bytes(request.target), "image/png");
      }
    });
    server_.start();
  }

  // The bytes served for `target`, so a test can check that a file holds its own icon.
  static std::string icon_bytes(const std::string& target) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + target;
  }

  std::string base_url() const { return server_.base_url(); }

  void fail(const std::string& target) {
    std::lock_guard lock(mutex_);
    failing_.insert(target);
  }
  void heal() {
    std::lock_guard lock(mutex_);
    failing_.clear();
  }

  std::vector<std::string> targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  std::size_t connections() const {
    std::lock_guard lock(mutex_);
    return ports_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    targets_.clear();
    ports_.clear();
  }
  // False when fewer than `count` requests arrived within `timeout`.
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return targets_.size() >= count; });
  }

 private:
  std::chrono::milliseconds delay_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> targets_;
  std::set<int> ports_;
  std::set<std::string> failing_;
  brisvane::testing::LoopbackServer server_;  // last: stopped before the members it uses go
};

}  // namespace brisvane::champions::testing
