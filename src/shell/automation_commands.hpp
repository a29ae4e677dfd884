#pragma once

// The commands that start, update and stop the automation, and the stand-alone ready-check
// accepter. All state lives in AppState.

#include <chrono>
#include <memory>

#include "engine/automation_config.hpp"
#include "engine/champion_choices.hpp"
#include "engine/run_flag.hpp"
#include "lcu/lcu_connector.hpp"
#include "shell/app_state.hpp"
#include "util/event_sink.hpp"

namespace brisvane::shell {

// What the automation's long-lived tasks reach. `events` must outlive `app`, whose destruction
// ends those tasks.
struct AutomationContext {
  AppState& app;
  std::shared_ptr<const lcu::LcuConnector> connector;
  util::EventSink& events;
};

// How long a start leaves the previous run to see the cleared flag.
inline constexpr std::chrono::milliseconds kStartPause{200};
// The accept loop's pause between passes.
inline constexpr std::chrono::milliseconds kAcceptPass{500};

// Stops the run under way, waits until it has ended (its own stop path cancels the search and
// reports "Stopped."), stores the six names and starts a new run on its own thread. The previous
// run can therefore never act once the new one has begun.
void start_automation(const AutomationContext& context, engine::AutomationConfig config);
// Clears the running flag; the run notices at once and stops itself.
void stop_automation(AppState& app);
void update_automation_champions(AppState& app, engine::ChampionChoices choices);
// On: starts the accept loop unless one is already on. Off: the loop ends at once. At most one
// loop exists at any moment.
void set_auto_accept(const AutomationContext& context, bool enabled);

// One accepter: until `enabled` or `own` is cleared, discovers the client, reads the game-flow
// phase and accepts a ready check, emitting "auto-accept-fired" (true) after each successful
// accept, then pauses kAcceptPass.
void auto_accept_loop(const lcu::LcuConnector& connector, util::EventSink& events,
                      const engine::RunFlag& enabled, const engine::RunFlag& own);

}  // namespace brisvane::shell
