#pragma once

// The only state shared across commands: the automation run, the stand-alone accept loop and the
// six champion names. Created once at start-up, never persisted. The class keeps its own rules:
// every method takes the locks it needs, none is held across a wait, and every start and switch
// returns at once, so the commands that call them never wait behind the League client.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "engine/automation_commands.hpp"
#include "engine/champion_choices.hpp"
#include "engine/run_flag.hpp"

namespace brisvane::shell {

// How long a start leaves the previous run to see the cleared flag before it waits for that run
// to end. A stop or a later start cuts the pause short.
inline constexpr std::chrono::milliseconds kStartPause{200};

class AppState final : public engine::AutomationControl {
 public:
  explicit AppState(std::chrono::milliseconds start_pause = kStartPause)
      : start_pause_(start_pause) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  // Stops the run and the accept loop and waits for both, so neither outlives what it reads.
  ~AppState();

  // Stores the six names and stops the run under way at once. On a thread of its own, after the
  // pause, the new run waits until the previous one has ended, then sets the running flag and
  // runs `body`, unless a stop or a later start came meanwhile: a stop always wins over every
  // start before it, and of two starts only the later one runs.
  void start_automation(engine::ChampionChoices choices, RunBody body) override;
  // Clears the running flag; a run notices at once and stops itself, a start not yet running
  // never runs.
  void stop_automation() override;
  // The names a run picks up on its next cycle.
  void update_champions(engine::ChampionChoices choices) override;
  // On: starts an accept loop unless the switch is already on; the new loop first waits for the
  // one switched off before it. Off: the loop under way ends at once.
  void set_auto_accept(bool enabled, AcceptLoopBody body) override;

  // True from a start until the next stop (or the end of a run that failed).
  bool automation_on() const;
  bool auto_accept_on() const;
  // With auto-accept off: returns once every loop switched off has ended (after a request it had
  // in flight). With it on, or switched on meanwhile, returns at once.
  void wait_for_accept_loop_end();
  engine::ChampionChoices champions() const { return champions_->read(); }

 private:
  void run_after_previous(std::jthread previous, std::stop_token stop);
  void accept_after_previous(std::jthread previous, std::stop_token stop);

  const std::chrono::milliseconds start_pause_;
  const std::shared_ptr<engine::SharedChoices> champions_ =
      std::make_shared<engine::SharedChoices>();

  // Guards the members below up to the accept loop's. Held only to read or change them, never
  // across a wait or a join.
  mutable std::mutex run_lock_;
  std::condition_variable_any run_changed_;  // a stop or a start: the start's pause ends early
  std::uint64_t run_generation_ = 0;         // raised by every start and stop
  bool automation_on_ = false;
  // The newest start's body until its thread takes it; a stop takes it away.
  RunBody pending_run_;
  bool start_waiting_ = false;  // a start's thread has not yet taken the body
  // The running flag every run reads: one flag for the life of the process.
  const std::shared_ptr<engine::RunFlag> running_ = std::make_shared<engine::RunFlag>();
  // The newest start's thread; it owns (and first joins) the one before it.
  std::jthread run_thread_;

  mutable std::mutex accept_lock_;
  std::condition_variable accept_changed_;  // a loop has ended
  std::uint64_t accept_generation_ = 0;     // raised by every switch-on
  AcceptLoopBody pending_accept_;           // the newest switch-on's loop, until it begins
  bool accept_waiting_ = false;             // the newest loop waits for the one before it
  int accept_loops_ = 0;                    // loop threads started and not yet ended
  const std::shared_ptr<engine::RunFlag> auto_accept_running_ = std::make_shared<engine::RunFlag>();
  std::jthread accept_thread_;
};

}  // namespace brisvane::shell
