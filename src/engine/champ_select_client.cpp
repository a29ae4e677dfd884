#include "engine/champ_select_client.hpp"

#include "lcu/lcu_client.hpp"

namespace brisvane::engine {

std::optional<std::vector<std::int64_t>> ChampSelectClient::champion_list(
    const std::optional<Json>& answer) {
  if (!answer || !answer->is_array() || answer->empty()) return std::nullopt;
  std::vector<std::int64_t> ids;
  ids.reserve(answer->size());
  for (const Json& entry : *answer) {
    const auto id = util::read_int(&entry);
    if (!id) return std::nullopt;
    ids.push_back(*id);
  }
  return ids;
}

std::optional<Json> LcuChampSelectClient::do_session() {
  return client_.get_champ_select_session();
}

std::optional<std::vector<Json>> LcuChampSelectClient::do_champion_summary() {
  if (summary_copy_ != nullptr && *summary_copy_) return **summary_copy_;
  auto summary = client_.get_champion_summary();
  // An empty or failed answer is not kept, so the next call asks the client again.
  if (summary_copy_ != nullptr && summary && !summary->empty()) *summary_copy_ = summary;
  return summary;
}

PatchAnswer LcuChampSelectClient::do_patch_action(std::int64_t action_id, std::int64_t champion_id,
                                                  bool completed) {
  const auto status = client_.patch_action_status(action_id, champion_id, completed);
  if (!status) return PatchAnswer::failed;
  return *status >= 200 && *status <= 299 ? PatchAnswer::accepted : PatchAnswer::refused;
}

std::optional<Json> LcuChampSelectClient::do_pickable_champions() {
  return client_.get_pickable_champion_ids();
}

std::optional<Json> LcuChampSelectClient::do_bannable_champions() {
  return client_.get_bannable_champion_ids();
}

}  // namespace brisvane::engine
