#include "engine/automation_commands.hpp"

#include "engine/accept_loop.hpp"
#include "engine/run_automation.hpp"
#include "engine/status_reporter.hpp"

namespace brisvane::engine {

void start_automation(const AutomationContext& context, AutomationConfig config) {
  auto choices = config.choices;
  context.app.start_automation(
      std::move(choices),
      [connector = context.connector, &events = context.events, config = std::move(config)](
          std::shared_ptr<RunFlag> running, std::shared_ptr<const SharedChoices> shared) {
        try {
          run_automation(*connector, events, config, std::move(running), std::move(shared));
        } catch (...) {
          // The page learns the run is over; the state logs the cause and marks it so.
          events.emit(kStatusEvent, status_payload(false, kRunFailedMessage, "error"));
          throw;
        }
      });
}

void stop_automation(AutomationControl& app) {
  app.stop_automation();
}

void update_automation_champions(AutomationControl& app, ChampionChoices choices) {
  app.update_champions(std::move(choices));
}

void set_auto_accept(const AutomationContext& context, bool enabled) {
  context.app.set_auto_accept(enabled, [connector = context.connector, &events = context.events](
                                           const RunFlag& enabled_flag, std::stop_token stop) {
    auto_accept_loop(*connector, events, enabled_flag, std::move(stop));
  });
}

void auto_accept_loop(const lcu::LcuConnector& connector, util::EventSink& events,
                      const RunFlag& enabled, std::stop_token stop) {
  accept_loop(connector, enabled, std::move(stop), kAcceptPass,
              [&events] { events.emit("auto-accept-fired", true); });
}

}  // namespace brisvane::engine
