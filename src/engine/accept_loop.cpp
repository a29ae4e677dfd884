#include "engine/accept_loop.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/quiet_phases.hpp"
#include "engine/wakeup.hpp"
#include "lcu/lcu_client.hpp"

namespace brisvane::engine {

void accept_loop(const lcu::LcuConnector& connector, const RunFlag& enabled, std::stop_token stop,
                 std::chrono::milliseconds pass, const std::function<void()>& on_accepted) {
  const auto active = [&] { return enabled.is_set() && !stop.stop_requested(); };
  // Shared with whoever may announce after this loop has ended.
  const auto wakeup = std::make_shared<Wakeup>();
  const auto watch = enabled.watch([wakeup] { wakeup->announce(); });
  const std::stop_callback on_stop(stop, [wakeup] { wakeup->announce(); });
  const auto events = connector.open_events([wakeup](lcu::Watched what) {
    if (what != lcu::Watched::champ_select_session) wakeup->announce();
  });

  std::optional<lcu::LcuClient> client;
  while (active()) {
    std::chrono::milliseconds pause = pass;
    if (!client) {
      if (const auto credentials = connector.discover()) {
        client = connector.connect(*credentials);
        if (client && events) events->follow(*credentials);
      }
    }
    if (client) {
      auto outcome = client->fetch_json(lcu::paths::kGameflowPhase);
      const bool is_phase = outcome.ok() && outcome.value() && outcome.value()->is_string();
      if (!is_phase) {
        // Closed, restarted (new port and token) or not answering as the client does: find it
        // again on the next pass.
        client.reset();
      } else if (*outcome.value() == "ReadyCheck" && active() && client->accept_ready_check()) {
        on_accepted();
      } else if (is_quiet_phase(outcome.value()->get<std::string>()) && events && events->live()) {
        // Nothing to accept until the client announces the next phase or the ready check.
        pause = std::max(pass, kSafetyRead);
      }
    }
    wakeup->wait(pause, [&] { return !active(); });
  }
}

}  // namespace brisvane::engine
