// The desktop commands: hiding the window, start on boot, the uninstall entries and the opener.

#include "platform/autostart.hpp"
#include "platform/url_opener.hpp"
#include "shell/commands/command_groups.hpp"
#include "shell/commands/shell_operations.hpp"

namespace brisvane::shell {

void add_desktop_commands(CommandTable& table, const ProgramContext& context) {
  const AttachedWindow& window = context.window;
  table.add({"hide_main_window", {}, Mode::synchronous, [&window](const Args&) -> CommandResult {
               return window.with_window(
                   [](WindowControl& control) -> CommandResult {
                     auto hidden = control.hide();
                     if (!hidden) return CommandResult::failure(hidden.error());
                     return null_result();
                   },
                   CommandResult::failure(kMainWindowNotFound));
             }});
  table.add({"get_start_on_boot", {}, Mode::synchronous, [](const Args&) -> CommandResult {
               return ResultJson(platform::get_start_on_boot());
             }});
  table.add({"set_start_on_boot",
             {{"enabled", ArgKind::boolean}},
             Mode::synchronous,
             [](const Args& args) -> CommandResult {
               auto set = platform::set_start_on_boot(args.boolean("enabled"));
               if (!set) return CommandResult::failure(set.error());
               return null_result();
             }});
  table.add({"cleanup_duplicate_uninstall_entries",
             {{"currentVersion", ArgKind::text}},
             Mode::synchronous,
             [](const Args& args) -> CommandResult {
               auto cleaned =
                   platform::cleanup_duplicate_uninstall_entries(args.text("currentVersion"));
               if (!cleaned) return CommandResult::failure(cleaned.error());
               return null_result();
             }});
  table.add(
      {"open_url", {{"url", ArgKind::text}}, Mode::local, [](const Args& args) -> CommandResult {
         auto opened = platform::open_url(args.text("url"));
         if (!opened) return CommandResult::failure(opened.error());
         return null_result();
       }});
}

}  // namespace brisvane::shell
