#pragma once

// The game flow: entering a phase (with what the client shows in it) and the timed steps a
// scenario takes by itself. Every function here is called with the state's lock held.

#include <string>

#include "state.hpp"

namespace brisvane::lcusim {

// The phases the client reports.
bool is_known_phase(const std::string& phase);

// Puts the state into `phase` the way the client would be in it: a lobby from Lobby through
// ChampSelect, a search in Matchmaking and ReadyCheck, a fresh ready check in ReadyCheck, a new
// session in ChampSelect when a scenario runs, no session outside ChampSelect.
void enter_phase(State& state, const std::string& phase, Clock::time_point now);

// A lobby for the queue, owned by the current summoner.
Json make_lobby(const State& state, std::int64_t queue_id);

// The ready check as GET /lol-matchmaking/v1/ready-check shows it ("Invalid" when there is none).
Json ready_check_document(const State& state);

// The scenario's timed steps that are due. Does nothing in manual mode.
void advance(State& state, Clock::time_point now);

// Back to manual mode, phase None, no overrides, faults or log, the default player data (summoner,
// ranked, region, queues, notifications, match history, no penalty). The port and token stay.
void reset_state(State& state);

// Loads a scenario and starts playing it; the control interface and log stay as they are.
void start_scenario(State& state, Scenario scenario, std::string name, Clock::time_point now);

// The scenario's step for /sim/state: "manual", or the phase with the champion-select timer phase.
std::string scenario_step(const State& state);

}  // namespace brisvane::lcusim
