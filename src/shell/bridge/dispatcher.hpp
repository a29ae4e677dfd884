#pragma once

// The command bridge: program commands (kind "command") and shell built-ins (kind "shell"), each
// from its own table, with argument checks, the answer envelope and rejections. Asynchronous
// entries run on bounded thread pools, one per lane the entry declares; nothing a handler does
// can end the process.

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <string_view>

#include "shell/bridge/bridge.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/bridge/event_hub.hpp"

namespace brisvane::shell {

// The rejection of a call that finds its lane full.
inline constexpr std::string_view kTooManyRequests = "Too many requests in progress.";

// Threads of a pool and how many calls it holds at most, running and waiting together.
struct LaneSize {
  std::size_t threads;
  std::size_t capacity;
};

struct DispatcherLanes {
  // The page polls five client reads every few seconds; each may wait 10 s on a stalled client.
  // Room for a few polls' worth, then a clear rejection instead of a queue without end.
  LaneSize commands{8, 40};
  LaneSize local{2, 16};
};

class Dispatcher final : public Bridge {
 public:
  // `hub` must outlive the dispatcher. Destruction waits for the commands under way.
  Dispatcher(CommandTable commands, CommandTable shell_operations, EventHub& hub,
             DispatcherLanes lanes = {});
  ~Dispatcher() override;

  void handle(std::string_view message, Reply reply) override;
  std::uint64_t add_listener(Listener listener) override;
  void remove_listener(std::uint64_t id) override;
  util::EventSink& events() override;

 private:
  struct Lane {
    explicit Lane(LaneSize size) : pool(size.threads), capacity(size.capacity) {}
    boost::asio::thread_pool pool;
    const std::size_t capacity;
    std::atomic<std::size_t> held{0};  // accepted and not yet answered
  };

  CommandTable commands_;
  CommandTable shell_operations_;
  EventHub& hub_;
  Lane commands_lane_;
  Lane local_lane_;
};

}  // namespace brisvane::shell
