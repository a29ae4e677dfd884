#pragma once

// The program's command groups: one file each, named for the README's command tables, so a
// command's code is in the file of its table's group (`get_riot_profile`, a League client
// command, is in league_client_commands.cpp). Each group adds its entries to the table; this is
// the one list of groups, in the order they are added.

#include "shell/bridge/command_table.hpp"
#include "shell/commands/program_commands.hpp"

namespace brisvane::shell {

using CommandGroup = void (*)(CommandTable& table, const ProgramContext& context);

void add_desktop_commands(CommandTable& table, const ProgramContext& context);
void add_league_client_commands(CommandTable& table, const ProgramContext& context);
void add_champion_commands(CommandTable& table, const ProgramContext& context);
void add_automation_commands(CommandTable& table, const ProgramContext& context);
void add_account_commands(CommandTable& table, const ProgramContext& context);
void add_account_management_commands(CommandTable& table, const ProgramContext& context);
void add_riot_commands(CommandTable& table, const ProgramContext& context);
void add_device_commands(CommandTable& table, const ProgramContext& context);

inline constexpr CommandGroup kCommandGroups[] = {
    &add_desktop_commands,    &add_league_client_commands, &add_champion_commands,
    &add_automation_commands, &add_account_commands,       &add_account_management_commands,
    &add_riot_commands,       &add_device_commands,
};

// The answer of a command that has nothing to give back.
inline CommandResult null_result() {
  return ResultJson(nullptr);
}

}  // namespace brisvane::shell
