#pragma once

// The program's command table behind a real dispatcher, with the given cloud, browser sign-in and
// Riot configurations, so commands are called exactly as the page calls them.

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "shell/bridge/bridge_client.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"

namespace brisvane::testing {

class CommandBridge {
 public:
  CommandBridge(account::CloudConfig cloud, account::GoogleSignInConfig google_sign_in,
                riot::RiotConfig riot)
      : connector_(std::make_shared<const lcu::LcuConnector>(
            platform::fixed_command_line_source(std::nullopt), "")),
        dispatcher_(shell::program_commands({app_,
                                             connector_,
                                             hub_,
                                             window_,
                                             art_downloads_,
                                             {},
                                             std::move(cloud),
                                             std::move(google_sign_in),
                                             std::move(riot)}),
                    shell::shell_operations(window_), hub_) {}

  // The whole answer message, members in the order they were written.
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

  // Where the commands' events go.
  shell::EventHub& events() { return hub_; }

 private:
  shell::EventHub hub_;
  shell::AppState app_;
  std::shared_ptr<const lcu::LcuConnector> connector_;
  shell::AttachedWindow window_;
  champions::ArtDownloads art_downloads_{champions::ArtDownloadOptions{""}, hub_};
  shell::Dispatcher dispatcher_;
};

}  // namespace brisvane::testing
