/*
 * Asks the running League client for its champions and returns their names. Each step needs the
 * one before it, and the first failure ends the call.
 */
#include "champions/champion_list.hpp"

#include <algorithm>

namespace brisvane::champions {

util::Result<std::vector<std::string>, std::string> get_champion_list(
    const lcu::LcuConnector& connector) {
  using Out = util::Result<std::vector<std::string>, std::string>;
  const auto credentials = connector.discover();
  if (!credentials) return Out::failure("LCU not found");
  auto client = connector.connect(*credentials);
  // A failed connection and a failed request give the same message; only a client that was not
  // found has its own.
  if (!client) return Out::failure("Failed to fetch champion list");
  const auto summary = client->get_champion_summary();
  if (!summary) return Out::failure("Failed to fetch champion list");

  std::vector<std::string> names;
  for (const auto& entry : *summary) {
    const auto id = util::int_field(entry, "id");
    auto name = util::text_field(entry, "name").value_or("");
    // An entry without a readable id is dropped too.
    if (id && *id > 0 && !name.empty()) names.push_back(std::move(name));
  }
  // std::string compares as unsigned bytes (char_traits<char>), which is the UTF-8 code point
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brisvane::champions
