// The automation commands as the page calls them: the run and the stand-alone accept loop,
// started, updated and stopped through engine/automation_commands.

#include "engine/automation_commands.hpp"

#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {
namespace {

const std::vector<ArgSpec> kChampionArgs = {
    {"pickChamp", ArgKind::text},      {"pickChampBackup", ArgKind::text},
    {"pickChampThird", ArgKind::text}, {"banChamp", ArgKind::text},
    {"banChampBackup", ArgKind::text}, {"banChampThird", ArgKind::text},
};

engine::ChampionChoices read_choices(const Args& args) {
  return {args.text("pickChamp"), args.text("pickChampBackup"), args.text("pickChampThird"),
          args.text("banChamp"),  args.text("banChampBackup"),  args.text("banChampThird")};
}

std::vector<ArgSpec> start_args() {
  std::vector<ArgSpec> args = {{"queueId", ArgKind::signed_integer}};
  args.insert(args.end(), kChampionArgs.begin(), kChampionArgs.end());
  args.push_back({"autoAccept", ArgKind::boolean});
  args.push_back({"acceptMode", ArgKind::text});
  args.push_back({"playAgain", ArgKind::boolean});
  args.push_back({"autoLockDelay", ArgKind::unsigned_integer});
  return args;
}

}  // namespace

void add_automation_commands(CommandTable& table, const ProgramContext& context) {
  const engine::AutomationContext automation{context.app, context.connector, context.events};
  AppState& app = context.app;
  // Automation control: each call returns at once (waits happen on the run's own threads), so
  // it answers on the caller's thread and never queues behind League client reads.
  table.add({"start_automation", start_args(), Mode::synchronous,
             [automation](const Args& args) -> CommandResult {
               engine::AutomationConfig config;
               config.choices = read_choices(args);
               config.queue_id = args.signed_integer("queueId");
               config.auto_accept = args.boolean("autoAccept");
               config.accept_mode = args.text("acceptMode");
               config.play_again = args.boolean("playAgain");
               config.auto_lock_delay_s = args.unsigned_integer("autoLockDelay");
               engine::start_automation(automation, std::move(config));
               return null_result();
             }});
  table.add({"stop_automation", {}, Mode::synchronous, [&app](const Args&) -> CommandResult {
               engine::stop_automation(app);
               return null_result();
             }});
  table.add({"update_automation_champions", kChampionArgs, Mode::synchronous,
             [&app](const Args& args) -> CommandResult {
               engine::update_automation_champions(app, read_choices(args));
               return null_result();
             }});
  table.add({"set_auto_accept",
             {{"enabled", ArgKind::boolean}},
             Mode::synchronous,
             [automation](const Args& args) -> CommandResult {
               engine::set_auto_accept(automation, args.boolean("enabled"));
               return null_result();
             }});
}

}  // namespace brisvane::shell
