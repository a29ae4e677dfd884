#pragma once

#include <string>
#include <vector>

#include "lcu/lcu_connector.hpp"
#include "util/result.hpp"

namespace brisvane::champions {

// Every champion the League client knows, sorted by the bytes of their UTF-8 names (duplicates
// kept). The client's own "None" entry (id -1, no champion) and nameless entries are dropped. Fails
// with "LCU not found" or "Failed to fetch champion list".
util::Result<std::vector<std::string>, std::string> get_champion_list(
    const lcu::LcuConnector& connector);

}  // namespace brisvane::champions
