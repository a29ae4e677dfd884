#pragma once

// The client operations champion select needs, behind a small interface so the champion-select
// rules can be exercised against a recorded session without a client.

#include <cstdint>
#include <optional>
#include <vector>

#include "util/json_read.hpp"

namespace brisvane::lcu {
class LcuClient;
}

namespace brisvane::engine {

using util::Json;

// How the client answered a PATCH of an action.
enum class PatchAnswer {
  accepted,  // a 2xx answer
  refused,   // any other answer: the client said no
  failed,    // no answer at all (transport failure); it may or may not have taken
};

class ChampSelectClient {
 public:
  virtual ~ChampSelectClient() = default;

  // GET /lol-champ-select/v1/session; absent when the request failed or was not JSON.
  std::optional<Json> session() { return do_session(); }
  // The entries of the champion summary; absent when unreadable or not an array.
  std::optional<std::vector<Json>> champion_summary() { return do_champion_summary(); }
  // PATCH of one action.
  PatchAnswer patch_action(std::int64_t action_id, std::int64_t champion_id, bool completed) {
    return do_patch_action(action_id, champion_id, completed);
  }
  // The champions the player may pick or ban in this champion select; absent ("no list") when
  // the answer is missing or not a non-empty array of integers. Every account has free champions,
  // so an empty array says nothing about the account and is no list either.
  std::optional<std::vector<std::int64_t>> pickable_champions() {
    return champion_list(do_pickable_champions());
  }
  std::optional<std::vector<std::int64_t>> bannable_champions() {
    return champion_list(do_bannable_champions());
  }

 protected:
  virtual std::optional<Json> do_session() = 0;
  virtual std::optional<std::vector<Json>> do_champion_summary() = 0;
  virtual PatchAnswer do_patch_action(std::int64_t action_id, std::int64_t champion_id,
                                      bool completed) = 0;
  virtual std::optional<Json> do_pickable_champions() = 0;
  virtual std::optional<Json> do_bannable_champions() = 0;

 private:
  static std::optional<std::vector<std::int64_t>> champion_list(const std::optional<Json>& answer);
};

// The real thing: the operations of one client connection. Holds references; the connection
// (and the copy of the summary, when given) must outlive it.
class LcuChampSelectClient final : public ChampSelectClient {
 public:
  // With `summary_copy`, the summary is asked for only while the copy is empty, and a readable
  // answer is kept there: champions do not change during a champion select.
  explicit LcuChampSelectClient(lcu::LcuClient& client,
                                std::optional<std::vector<Json>>* summary_copy = nullptr)
      : client_(client), summary_copy_(summary_copy) {}

 protected:
  std::optional<Json> do_session() override;
  std::optional<std::vector<Json>> do_champion_summary() override;
  PatchAnswer do_patch_action(std::int64_t action_id, std::int64_t champion_id,
                              bool completed) override;
  std::optional<Json> do_pickable_champions() override;
  std::optional<Json> do_bannable_champions() override;

 private:
  lcu::LcuClient& client_;
  std::optional<std::vector<Json>>* summary_copy_;
};

}  // namespace brisvane::engine
