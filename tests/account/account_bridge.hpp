#pragma once

// The program's command table behind a real dispatcher, pointed at the emulators (or at any
// other cloud configuration), so account commands are called exactly as the page calls them.

#include "account/emulator_peer.hpp"
#include "shell/commands/command_bridge.hpp"

namespace brisvane::testing {

inline account::CloudConfig emulator_cloud() {
  const auto& peer = EmulatorPeer::get();
  return {{peer.identity_base_url, peer.token_base_url, peer.web_api_key}, peer.docstore(), ""};
}

class AccountBridge : public CommandBridge {
 public:
  explicit AccountBridge(account::CloudConfig cloud = emulator_cloud(),
                         account::GoogleSignInConfig google_sign_in = {})
      : CommandBridge(std::move(cloud), std::move(google_sign_in), {}) {}
};

}  // namespace brisvane::testing
