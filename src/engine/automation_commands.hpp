#pragma once

// The commands that start, update and stop the automation, and the stand-alone ready-check
// accepter. All state lives in the AutomationControl they are given (the program's shared state);
// each command returns at once.

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include "engine/automation_config.hpp"
#include "engine/champion_choices.hpp"
#include "engine/run_flag.hpp"
#include "lcu/lcu_connector.hpp"
#include "util/event_sink.hpp"

namespace brisvane::engine {

// The run, the stand-alone accept loop and the six names, switched by the commands below. The
// program's shared state implements it and keeps the threads, the locking and the ordering rules.
class AutomationControl {
 public:
  // One automation run: blocks until `running` is cleared. May throw; the control turns that into
  // the end of the run.
  using RunBody = std::function<void(std::shared_ptr<RunFlag> running,
                                     std::shared_ptr<const SharedChoices> choices)>;
  // One accept loop: passes until `enabled` is cleared or `stop` is requested. May throw; the
  // control turns that into auto-accept switched off.
  using AcceptLoopBody = std::function<void(const RunFlag& enabled, std::stop_token stop)>;

  // Stores the six names, stops the run under way and runs `body` once it has ended.
  virtual void start_automation(ChampionChoices choices, RunBody body) = 0;
  // Clears the running flag; the run notices at once.
  virtual void stop_automation() = 0;
  // The names a run picks up on its next cycle.
  virtual void update_champions(ChampionChoices choices) = 0;
  // On: starts an accept loop running `body` unless one is on. Off: the loop ends at once.
  virtual void set_auto_accept(bool enabled, AcceptLoopBody body) = 0;

 protected:
  ~AutomationControl() = default;
};

// What the automation's long-lived tasks reach. `events` must outlive `app`, whose destruction
// ends those tasks.
struct AutomationContext {
  AutomationControl& app;
  std::shared_ptr<const lcu::LcuConnector> connector;
  util::EventSink& events;
};

// The accept loop's pause between passes.
inline constexpr std::chrono::milliseconds kAcceptPass{500};

// The final status of a run that ended by an error rather than by a stop.
inline constexpr std::string_view kRunFailedMessage = "Automation stopped after an error.";

// Stores the six names and stops the run under way; the new run begins on its own thread once
// the previous one has ended (its own stop path cancels the search and reports "Stopped."), so
// the previous run can never act once the new one has begun. A run that fails reports
// kRunFailedMessage (running false) as its last status.
void start_automation(const AutomationContext& context, AutomationConfig config);
// Clears the running flag; the run notices at once and stops itself.
void stop_automation(AutomationControl& app);
void update_automation_champions(AutomationControl& app, ChampionChoices choices);
// On: starts the accept loop unless one is already on. Off: the loop ends at once. At most one
// loop acts at any moment.
void set_auto_accept(const AutomationContext& context, bool enabled);

// One accepter (accept_loop): until `enabled` is cleared or `stop` is requested, reads
// the game-flow phase on one kept connection and accepts a ready check, emitting
// "auto-accept-fired" (true) after each successful accept, then pauses up to kAcceptPass (less
// when the client announces a change; in the search or the game, with the stream live, up to
// kSafetyRead).
void auto_accept_loop(const lcu::LcuConnector& connector, util::EventSink& events,
                      const RunFlag& enabled, std::stop_token stop);

}  // namespace brisvane::engine
