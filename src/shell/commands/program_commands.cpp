#include "shell/commands/program_commands.hpp"

#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {

CommandTable program_commands(const ProgramContext& context) {
  CommandTable table;
  for (const CommandGroup add_group : kCommandGroups) add_group(table, context);
  return table;
}

}  // namespace brisvane::shell
