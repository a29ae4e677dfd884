#pragma once

// The command bridge: program commands (kind "command") and shell built-ins (kind "shell"), each
// from its own table, with argument checks, the answer envelope and rejections. Asynchronous
// entries run on a thread pool; nothing a handler does can end the process.

#include <boost/asio/thread_pool.hpp>
#include <cstddef>

#include "shell/bridge.hpp"
#include "shell/command_table.hpp"
#include "shell/event_hub.hpp"

namespace brisvane::shell {

class Dispatcher final : public Bridge {
 public:
  // `hub` must outlive the dispatcher. Destruction waits for the commands under way.
  Dispatcher(CommandTable commands, CommandTable shell_operations, EventHub& hub,
             std::size_t pool_threads = 8);
  ~Dispatcher() override;

  void handle(std::string_view message, Reply reply) override;
  std::uint64_t add_listener(Listener listener) override;
  void remove_listener(std::uint64_t id) override;
  util::EventSink& events() override;

 private:
  CommandTable commands_;
  CommandTable shell_operations_;
  EventHub& hub_;
  boost::asio::thread_pool pool_;
};

}  // namespace brisvane::shell
