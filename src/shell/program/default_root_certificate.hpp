#pragma once

#include <string_view>

namespace brisvane::shell {

// The League client's root certificate (PEM), compiled in from riotgames.pem.
std::string_view default_lcu_root_certificate();

}  // namespace brisvane::shell
