#pragma once

// The program's command table behind a real dispatcher, with the Riot commands pointed at a Riot
// stand-in, the document store emulator and a companion service address, so the Riot commands
// are called exactly as the page calls them.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "account/emulator_peer.hpp"
#include "shell/bridge_client.hpp"
#include "shell/dispatcher.hpp"
#include "shell/program_commands.hpp"
#include "shell/shell_operations.hpp"

namespace brisvane::testing {

class RiotBridge {
 public:
  explicit RiotBridge(riot::RiotConfig riot)
      : connector_(std::make_shared<const lcu::LcuConnector>(
            platform::fixed_command_line_source(std::nullopt), "")),
        dispatcher_(
            shell::program_commands(
                {app_, connector_, hub_, window_, art_downloads_, {}, {}, {}, std::move(riot)}),
            shell::shell_operations(window_), hub_) {}

  nlohmann::ordered_json answer(const std::string& name, const nlohmann::json& args) {
    const nlohmann::json message = {{"id", 1}, {"kind", "command"}, {"name", name}, {"args", args}};
    return nlohmann::ordered_json::parse(shell::testing::call_raw(dispatcher_, message.dump()));
  }

  // The value of a command that must not be rejected.
  nlohmann::ordered_json value(const std::string& name, const nlohmann::json& args) {
    auto reply = answer(name, args);
    if (reply["ok"] != true) throw std::runtime_error(name + " was rejected: " + reply.dump());
    return reply["value"];
  }

 private:
  shell::EventHub hub_;
  shell::AppState app_;
  std::shared_ptr<const lcu::LcuConnector> connector_;
  shell::AttachedWindow window_;
  champions::ArtDownloads art_downloads_{champions::ArtDownloadOptions{""}, hub_};
  shell::Dispatcher dispatcher_;
};

}  // namespace brisvane::testing
