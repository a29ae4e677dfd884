#pragma once

#include <functional>
#include <shared_mutex>
#include <string>

#include "engine/watchers.hpp"

namespace brisvane::engine {

// The six champion names of a draft plan, as the player typed them. Empty means none.
struct ChampionChoices {
  std::string pick;
  std::string pick_backup;
  std::string pick_third;
  std::string ban;
  std::string ban_backup;
  std::string ban_third;

  bool operator==(const ChampionChoices&) const = default;
};

// The choices the commands write and a running automation reads on every cycle. The lock is held
// only for the copy, so a reader never sees a half-written set of six names.
class SharedChoices {
 public:
  ChampionChoices read() const {
    std::shared_lock lock(mutex_);
    return choices_;
  }
  void write(ChampionChoices choices) {
    {
      std::unique_lock lock(mutex_);
      choices_ = std::move(choices);
    }
    watchers_.notify();
  }

  // Calls `on_change` after every write for as long as the handle is kept: a run that waits long
  // on the client takes a new plan up at once.
  [[nodiscard]] Watchers::Handle watch(std::function<void()> on_change) const {
    return watchers_.add(std::move(on_change));
  }

 private:
  mutable std::shared_mutex mutex_;
  ChampionChoices choices_;
  Watchers watchers_;
};

}  // namespace brisvane::engine
