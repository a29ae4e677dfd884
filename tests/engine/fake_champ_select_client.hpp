#pragma once

// A champion-select client answering from a stored session and summary, recording every PATCH.

#include <functional>
#include <optional>
#include <vector>

#include "engine/champ_select_client.hpp"

namespace brisvane::engine::testing {

struct Patch {
  std::int64_t action_id;
  std::int64_t champion_id;
  bool completed;
  bool operator==(const Patch&) const = default;
};

class FakeChampSelectClient final : public ChampSelectClient {
 public:
  std::optional<Json> session_answer;
  std::optional<std::vector<Json>> summary_answer;
  std::optional<Json> pickable_answer;
  std::optional<Json> bannable_answer;
  // Decides each PATCH's answer; accepts everything unless replaced.
  std::function<PatchAnswer(const Patch&)> answer = [](const Patch&) {
    return PatchAnswer::accepted;
  };
  // The same as true (accepted) or false (refused), for the tests that need no more.
  void accept(std::function<bool(const Patch&)> decide) {
    answer = [decide = std::move(decide)](const Patch& p) {
      return decide(p) ? PatchAnswer::accepted : PatchAnswer::refused;
    };
  }

  std::vector<Patch> patches;
  int session_requests = 0;
  int summary_requests = 0;
  int list_requests = 0;

 protected:
  std::optional<Json> do_session() override {
    ++session_requests;
    return session_answer;
  }
  std::optional<std::vector<Json>> do_champion_summary() override {
    ++summary_requests;
    return summary_answer;
  }
  PatchAnswer do_patch_action(std::int64_t action_id, std::int64_t champion_id,
                              bool completed) override {
    patches.push_back({action_id, champion_id, completed});
    return answer(patches.back());
  }
  std::optional<Json> do_pickable_champions() override {
    ++list_requests;
    return pickable_answer;
  }
  std::optional<Json> do_bannable_champions() override {
    ++list_requests;
    return bannable_answer;
  }
};

}  // namespace brisvane::engine::testing
