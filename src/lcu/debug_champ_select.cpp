#include "lcu/debug_champ_select.hpp"

namespace brisvane::lcu {

util::Result<std::string, std::string> debug_champ_select(const LcuConnector& connector) {
  using Answer = util::Result<std::string, std::string>;
  const auto credentials = connector.discover();
  if (!credentials) return Answer::failure("LCU not found");
  auto client = connector.connect(*credentials);
  if (!client) return Answer::failure("failed to build client");
  const auto session = client->get_champ_select_session();
  if (!session) return Answer::failure("No champ select session");
  return session->dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace brisvane::lcu
