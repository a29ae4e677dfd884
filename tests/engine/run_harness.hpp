#pragma once

// One automation run on its own thread, with the flag, the shared choices and a recording sink a
// test can reach. Stopping joins the thread; the destructor stops a run still going.

#include <memory>
#include <thread>

#include "engine/run_automation.hpp"
#include "lcu/lcu_connector.hpp"
#include "recording_sink.hpp"

namespace brisvane::engine::testing {

// Ahri, Teemo and Jinx for picks, ranked solo/duo, ready checks accepted at once.
inline AutomationConfig instant_config() {
  AutomationConfig config;
  config.choices = {"Ahri", "Teemo", "Jinx", "", "", ""};
  config.accept_mode = "instant";
  config.queue_id = 420;
  config.auto_accept = true;
  return config;
}

// The same with Zed to ban.
inline AutomationConfig paced_config() {
  AutomationConfig config = instant_config();
  config.choices.ban = "Zed";
  return config;
}

class RunHarness {
 public:
  // `events`: the client's event stream by default, as the program has it; an empty factory
  // leaves the run polling only.
  RunHarness(std::shared_ptr<const platform::CommandLineSource> source, std::string ca_pem,
             AutomationConfig config, lcu::EventSourceFactory events = lcu::client_event_stream())
      : connector_(std::move(source), std::move(ca_pem), lcu::LcuTimeouts{}, std::move(events)) {
    choices_->write(config.choices);
    running_->set(true);
    thread_ = std::jthread([this, config = std::move(config)] {
      run_automation(connector_, sink_, config, running_, choices_);
    });
  }
  ~RunHarness() { stop(); }
  RunHarness(const RunHarness&) = delete;
  RunHarness& operator=(const RunHarness&) = delete;

  void stop() {
    running_->set(false);
    if (thread_.joinable()) thread_.join();
  }
  void update_choices(ChampionChoices choices) { choices_->write(std::move(choices)); }
  const RecordingSink& sink() const { return sink_; }

 private:
  lcu::LcuConnector connector_;
  RecordingSink sink_;
  std::shared_ptr<RunFlag> running_ = std::make_shared<RunFlag>();
  std::shared_ptr<SharedChoices> choices_ = std::make_shared<SharedChoices>();
  std::jthread thread_;
};

}  // namespace brisvane::engine::testing
