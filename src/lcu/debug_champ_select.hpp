#pragma once

#include <string>

#include "lcu/lcu_connector.hpp"
#include "util/result.hpp"

namespace brisvane::lcu {

// The current champion-select session as compact JSON text, or the failure text
// ("LCU not found", "No champ select session"). The client's own error object, when it is not in
// champion select, is an answer like any other.
util::Result<std::string, std::string> debug_champ_select(const LcuConnector& connector);

}  // namespace brisvane::lcu
