#include "shell/commands/updater_operations.hpp"

namespace brisvane::shell {

void add_updater_operations(CommandTable& table, updater::Updater& updater,
                            const AttachedWindow& window) {
  // Both reach the network, so they run on the command pool.
  table.add({"updater.check", {}, Mode::asynchronous, [&updater](const Args&) -> CommandResult {
               auto offer = updater.check();
               if (!offer) return CommandResult::failure(offer.error());
               if (!offer.value()) return ResultJson(nullptr);
               ResultJson answer;
               answer["version"] = offer.value()->version;
               answer["body"] = offer.value()->notes;
               answer["date"] = offer.value()->pub_date;
               return answer;
             }});
  table.add({"updater.download_and_install",
             {},
             Mode::asynchronous,
             [&updater, &window](const Args&) -> CommandResult {
               auto installed = updater.download_and_install();
               if (!installed) return CommandResult::failure(installed.error());
               // The installer waits for this process to end and then starts the new version;
               // the page's restart would start the old file in its way.
               if (installed.value().finishes_after_exit) {
                 window.with_window(
                     [](WindowControl& w) {
                       w.exit_process(0);
                       return true;
                     },
                     false);
               }
               return ResultJson(nullptr);
             }});
}

}  // namespace brisvane::shell
