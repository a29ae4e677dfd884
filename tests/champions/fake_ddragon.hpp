#pragma once

// A Data Dragon stand-in on loopback: answers every icon request with PNG bytes derived from the
// requested address, fails or answers with an HTML page (status 200) the targets it is told to,
// can add a delay per answer, can go away, and records each request target and the client port
// it came from (one port per connection).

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
      bool page = false;
      {
        std::lock_guard lock(mutex_);
        targets_.push_back(request.target);
        ports_.insert(request.remote_port);
        fail = failing_.count(request.target) > 0;
        page = paged_.count(request.target) > 0;
        if (targets_.size() == last_kept_alive_) reply.set_header("Connection", "close");
      }
      changed_.notify_all();
      if (fail) {
        reply.status = 404;
        reply.set_content("<Error>NoSuchKey</Error>", "application/xml");
      } else if (page) {
        // What a captive portal or a misconfigured mirror answers: a page, with status 200.
        reply.set_content("<!DOCTYPE html><html><body>Sign in to the network</body></html>",
                          "text/html");
      } else {
        reply.set_content(icon_bytes(request.target), "image/png");
      }
    });
    server_.start();
  }

  // The bytes served for `target`, so a test can check that a file holds its own icon: the
  // start of a 120 x 120 PNG (signature and header chunk), then the target.
  static std::string icon_bytes(const std::string& target) {
    static const std::string start(
        "\x89PNG\r\n\x1a\n"
        "\0\0\0\x0dIHDR"
        "\0\0\0\x78\0\0\0\x78\x08\x06\0\0\0"
        "\0\0\0\0",
        33);
    return start + target;
  }

  std::string base_url() const { return server_.base_url(); }

  void fail(const std::string& target) {
    std::lock_guard lock(mutex_);
    failing_.insert(target);
  }
  // Answers `target` with an HTML page and status 200.
  void answer_with_page(const std::string& target) {
    std::lock_guard lock(mutex_);
    paged_.insert(target);
  }
  void heal() {
    std::lock_guard lock(mutex_);
    failing_.clear();
    paged_.clear();
  }
  // The answer to request number `count` (counted from 1) closes its connection, so that
  // go_away() afterwards need not wait for an idle kept-alive connection to time out.
  void close_connection_at(std::size_t count) {
    std::lock_guard lock(mutex_);
    last_kept_alive_ = count;
  }
  // Closes the port and every connection: from now on the host cannot be reached.
  void go_away() { server_.stop(); }
  int port() const { return server_.port(); }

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
  std::set<std::string> paged_;
  std::size_t last_kept_alive_ = 0;
  brisvane::testing::LoopbackServer server_;  // last: stopped before the members it uses go
};

}  // namespace brisvane::champions::testing
