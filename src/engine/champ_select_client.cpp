/*
 * Forwards champion-select operations to the client connection, answering summary requests from
 * the caller's copy once that is filled.
 */
#include "engine/champ_select_client.hpp"

#include "lcu/lcu_client.hpp"

namespace brisvane::engine {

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

bool LcuChampSelectClient::do_patch_action(std::int64_t action_id, std::int64_t champion_id,
                                           bool completed) {
  return client_.patch_action(action_id, champion_id, completed);
}

}  // namespace brisvane::engine
