#pragma once

// The program's commands (kind "command"), registered in one table: each command once, with its
// arguments and its handler. A new command is one more entry in its group's file
// (command_groups.hpp lists the groups).

#include <filesystem>
#include <memory>

#include "account/browser_sign_in.hpp"
#include "account/identity_client.hpp"
#include "champions/art_download.hpp"
#include "lcu/lcu_connector.hpp"
#include "riot/riot_web.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/commands/app_state.hpp"
#include "util/event_sink.hpp"

namespace brisvane::shell {

// Everything the handlers reach. The references must outlive the table.
struct ProgramContext {
  AppState& app;
  // The one way to find and reach the League client.
  std::shared_ptr<const lcu::LcuConnector> connector;
  util::EventSink& events;
  const AttachedWindow& window;
  // The one owner of the icon downloads for the program's run; stopped and joined when it goes.
  champions::ArtDownloads& art_downloads;
  // The program's data folder (settings data_dir), holding the champion icon cache.
  std::filesystem::path data_dir;
  // Where the account commands find the identity service and the document store.
  account::CloudConfig cloud = {};
  // The browser sign-in's provider, client and loopback port.
  account::GoogleSignInConfig google_sign_in = {};
  // Where the Riot commands find Riot, the key document and the companion service.
  riot::RiotConfig riot = {};
};

CommandTable program_commands(const ProgramContext& context);

}  // namespace brisvane::shell
