#include "shell/program_commands.hpp"

#include "lcu/debug_champ_select.hpp"
#include "shell/automation_commands.hpp"
#include "shell/shell_operations.hpp"

namespace brisvane::shell {
namespace {

// Declared once because start_automation and update_automation_champions both take these six
// arguments. read_choices looks them up by the same names, so a renamed or added entry has to
// change in both places.
const std::vector<ArgSpec> kChampionArgs = {
    {"pickChamp", ArgKind::text},      {"pickChampBackup", ArgKind::text},
    {"pickChampThird", ArgKind::text}, {"banChamp", ArgKind::text},
    {"banChampBackup", ArgKind::text}, {"banChampThird", ArgKind::text},
};

// The values are matched to the fields of ChampionChoices by position: three picks, then three
// bans, each as first choice, backup and third. All six are text, so two swapped entries would
// still compile and quietly turn, for example, a backup pick into a ban.
engine::ChampionChoices read_choices(const Args& args) {
  return {args.text("pickChamp"), args.text("pickChampBackup"), args.text("pickChampThird"),
          args.text("banChamp"),  args.text("banChampBackup"),  args.text("banChampThird")};
}

// Puts the champion arguments between the queue and the behaviour switches, giving 1 + 6 + 4 = 11
// entries. The order has no effect on the handler, which reads by name, but each kind must agree
// with the accessor used there: queueId is declared signed and read with signed_integer,
// autoLockDelay unsigned and read with unsigned_integer.
std::vector<ArgSpec> start_args() {
  std::vector<ArgSpec> args = {{"queueId", ArgKind::signed_integer}};
  args.insert(args.end(), kChampionArgs.begin(), kChampionArgs.end());
  args.push_back({"autoAccept", ArgKind::boolean});
  args.push_back({"acceptMode", ArgKind::text});
  args.push_back({"playAgain", ArgKind::boolean});
  args.push_back({"autoLockDelay", ArgKind::unsigned_integer});
  return args;
}

// The successful answer of commands that have nothing to report. The page receives JSON null, so
// success and failure differ by whether the call resolves, not by a value to inspect.
CommandResult null_result() {
  return ResultJson(nullptr);
}

}  // namespace

CommandTable program_commands(const ProgramContext& context) {
  const AutomationContext automation{context.app, context.connector, context.events};
  const auto connector = context.connector;
  AppState& app = context.app;
  const AttachedWindow& window = context.window;
  CommandTable table;

  // Desktop shell.
  table.add({"hide_main_window", {}, Mode::synchronous, [&window](const Args&) -> CommandResult {
               WindowControl* control = window.get();
               if (control == nullptr) return CommandResult::failure(kMainWindowNotFound);
               auto hidden = control->hide();
               if (!hidden) return CommandResult::failure(hidden.error());
               return null_result();
             }});

  // League client.
  table.add({"check_lcu", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
               return ResultJson(connector->discover().has_value());
             }});
  table.add(
      {"debug_champ_select", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
         auto session = lcu::debug_champ_select(*connector);
         if (!session) return CommandResult::failure(session.error());
         return ResultJson(std::move(session).value());
       }});

  // Automation.
  table.add({"start_automation", start_args(), Mode::asynchronous,
             [automation](const Args& args) -> CommandResult {
               engine::AutomationConfig config;
               config.choices = read_choices(args);
               config.queue_id = args.signed_integer("queueId");
               config.auto_accept = args.boolean("autoAccept");
               config.accept_mode = args.text("acceptMode");
               config.play_again = args.boolean("playAgain");
               config.auto_lock_delay_s = args.unsigned_integer("autoLockDelay");
               start_automation(automation, std::move(config));
               return null_result();
             }});
  table.add({"stop_automation", {}, Mode::asynchronous, [&app](const Args&) -> CommandResult {
               stop_automation(app);
               return null_result();
             }});
  table.add({"update_automation_champions", kChampionArgs, Mode::asynchronous,
             [&app](const Args& args) -> CommandResult {
               update_automation_champions(app, read_choices(args));
               return null_result();
             }});
  table.add({"set_auto_accept",
             {{"enabled", ArgKind::boolean}},
             Mode::asynchronous,
             [automation](const Args& args) -> CommandResult {
               set_auto_accept(automation, args.boolean("enabled"));
               return null_result();
             }});
  return table;
}

}  // namespace brisvane::shell
