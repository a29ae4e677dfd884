#pragma once

// The stand-alone ready-check accepter: accepts every ready check while it is on, apart from any
// automation run.

#include <chrono>
#include <functional>
#include <stop_token>

#include "engine/run_flag.hpp"
#include "lcu/lcu_connector.hpp"

namespace brisvane::engine {

// Until `enabled` is cleared or `stop` is requested: reads the game-flow phase and, in a ready
// check, accepts it, calling `on_accepted` after each accept the client took; then waits up to
// `pass`, less when the client announces a change of the phase, the search or the ready check.
// In a quiet phase (the search, the game) with the stream live it waits up to kSafetyRead
// instead: only an announcement can bring the ready check nearer. Keeps one
// connection to the client until a request on it fails outright or the phase comes back as
// something other than a phase; only then does it look for the client again.
void accept_loop(const lcu::LcuConnector& connector, const RunFlag& enabled, std::stop_token stop,
                 std::chrono::milliseconds pass, const std::function<void()>& on_accepted);

}  // namespace brisvane::engine
