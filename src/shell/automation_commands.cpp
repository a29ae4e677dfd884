#include "shell/automation_commands.hpp"

#include <thread>

#include "engine/run_automation.hpp"

namespace brisvane::shell {

void start_automation(const AutomationContext& context, engine::AutomationConfig config) {
  AppState& app = context.app;
  std::lock_guard start(app.run_thread_lock);
  std::shared_ptr<engine::RunFlag> running;
  {
    std::lock_guard lock(app.automation_running_lock);
    app.automation_running->set(false);
    running = app.automation_running;
  }
  std::this_thread::sleep_for(kStartPause);
  // Every wait of a run ends when the flag is cleared, so this returns once the previous run has
  // finished its own stop (at worst after a request already in flight).
  if (app.run_thread.joinable()) app.run_thread.join();
  {
    std::lock_guard lock(app.automation_running_lock);
    running->set(true);
  }
  app.champions->write(config.choices);
  app.run_thread = std::jthread(
      [connector = context.connector, &events = context.events, config = std::move(config), running,
       choices = std::shared_ptr<const engine::SharedChoices>(app.champions)] {
        engine::run_automation(*connector, events, config, running, choices);
      });
}

void stop_automation(AppState& app) {
  std::lock_guard lock(app.automation_running_lock);
  app.automation_running->set(false);
}

void update_automation_champions(AppState& app, engine::ChampionChoices choices) {
  app.champions->write(std::move(choices));
}

void set_auto_accept(const AutomationContext& context, bool enabled) {
  AppState& app = context.app;
  std::lock_guard lock(app.accept_loop_lock);
  if (!enabled) {
    app.auto_accept_running->set(false);
    if (app.accept_loop_current) app.accept_loop_current->set(false);
    return;
  }
  if (app.auto_accept_running->is_set()) return;
  // Retire the previous loop and let it finish before the next one begins; it wakes at once, so
  // this waits at most for a request it has in flight.
  if (app.accept_loop_current) app.accept_loop_current->set(false);
  if (app.accept_loop_thread.joinable()) app.accept_loop_thread.join();
  app.auto_accept_running->set(true);
  auto own = std::make_shared<engine::RunFlag>();
  own->set(true);
  app.accept_loop_current = own;
  app.accept_loop_thread = std::jthread([connector = context.connector, &events = context.events,
                                         enabled_flag = app.auto_accept_running, own] {
    auto_accept_loop(*connector, events, *enabled_flag, *own);
  });
}

void auto_accept_loop(const lcu::LcuConnector& connector, util::EventSink& events,
                      const engine::RunFlag& enabled, const engine::RunFlag& own) {
  const auto active = [&] { return enabled.is_set() && own.is_set(); };
  while (active()) {
    if (const auto credentials = connector.discover()) {
      if (auto client = connector.connect(*credentials)) {
        const auto phase = client->get_gameflow_phase();
        if (phase && *phase == "ReadyCheck" && active() && client->accept_ready_check()) {
          events.emit("auto-accept-fired", true);
        }
      }
    }
    own.sleep_while_set(kAcceptPass);
  }
}

}  // namespace brisvane::shell
