#pragma once

#include <cstdint>
#include <string>

#include "engine/champion_choices.hpp"

namespace brisvane::engine {

// What a run is started with; the names follow the start command's arguments.
struct AutomationConfig {
  ChampionChoices choices;     // pickChamp ... banChampThird
  std::string accept_mode;     // "slow" waits 9 s before accepting; anything else accepts at once
  std::int64_t queue_id = -1;  // the queue the lobby must be on before searching
  std::uint64_t auto_lock_delay_s = 0;  // between choosing the pick and locking it
  bool auto_accept = false;
  bool play_again = false;

  // Paced mode when there is a lock delay or a ban; instant mode otherwise.
  bool paced() const { return auto_lock_delay_s != 0 || !choices.ban.empty(); }
};

}  // namespace brisvane::engine
