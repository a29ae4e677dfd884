// The League client commands: finding the client, its champion-select session and the player's
// data.

#include "lcu/debug_champ_select.hpp"
#include "lcu/player_data.hpp"
#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {
namespace {

// A player-data read: the record, or its text as the rejection.
using PlayerRead = lcu::PlayerDataResult (*)(const lcu::LcuConnector&);

Handler player_data(std::shared_ptr<const lcu::LcuConnector> connector, PlayerRead read) {
  return [connector = std::move(connector), read](const Args&) -> CommandResult {
    auto record = read(*connector);
    if (!record) return CommandResult::failure(record.error());
    return ResultJson(std::move(record).value());
  };
}

}  // namespace

void add_league_client_commands(CommandTable& table, const ProgramContext& context) {
  const auto connector = context.connector;
  table.add({"check_lcu", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
               return ResultJson(connector->discover().has_value());
             }});
  table.add(
      {"debug_champ_select", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
         auto session = lcu::debug_champ_select(*connector);
         if (!session) return CommandResult::failure(session.error());
         return ResultJson(std::move(session).value());
       }});
  table.add(
      {"get_riot_profile", {}, Mode::asynchronous, player_data(connector, &lcu::get_riot_profile)});
  table.add({"get_ranked_queue_status",
             {},
             Mode::asynchronous,
             player_data(connector, &lcu::get_ranked_queue_status)});
  table.add({"get_latest_completed_match_result",
             {},
             Mode::asynchronous,
             player_data(connector, &lcu::get_latest_completed_match_result)});
  // Never rejects: a missing client is an answer of its own.
  table.add({"get_dodge_penalty",
             {},
             Mode::asynchronous,
             player_data(connector, &lcu::get_dodge_penalty)});
}

}  // namespace brisvane::shell
