#pragma once

// The program's command table behind a real dispatcher, with the Riot commands pointed at a Riot
// stand-in, the document store emulator and a companion service address, so the Riot commands
// are called exactly as the page calls them.

#include "account/emulator_peer.hpp"
#include "shell/commands/command_bridge.hpp"

namespace brisvane::testing {

class RiotBridge : public CommandBridge {
 public:
  explicit RiotBridge(riot::RiotConfig riot) : CommandBridge({}, {}, std::move(riot)) {}
};

}  // namespace brisvane::testing
