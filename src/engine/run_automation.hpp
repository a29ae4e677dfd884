#pragma once

#include <memory>

#include "engine/automation_config.hpp"
#include "engine/champion_choices.hpp"
#include "engine/run_flag.hpp"
#include "lcu/lcu_connector.hpp"
#include "util/event_sink.hpp"

namespace brisvane::engine {

// One automation run: follows the client's game-flow phase and acts on it until `running` is
// cleared, reporting every step as an "auto-status" event ({running, message, phase}). Blocks the
// calling thread for the whole run; every wait ends early when `running` is cleared, and the flag
// is checked after each wait before any request. Ends with the search cancelled and "Stopped.".
void run_automation(const lcu::LcuConnector& connector, util::EventSink& events,
                    AutomationConfig config, std::shared_ptr<RunFlag> running,
                    std::shared_ptr<const SharedChoices> choices);

}  // namespace brisvane::engine
