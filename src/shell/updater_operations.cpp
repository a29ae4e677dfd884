/*
 * Adds the update check and the installation to an existing command table, both forwarding to one
 * updater that the handlers hold by reference.
 */
#include "shell/updater_operations.hpp"

namespace brisvane::shell {

void add_updater_operations(CommandTable& table, updater::Updater& updater) {
  // Both reach the network, so they run on the command pool.
  table.add({"updater.check", {}, Mode::asynchronous, [&updater](const Args&) -> CommandResult {
               auto offer = updater.check();
               if (!offer) return CommandResult::failure(offer.error());
               // The answer has two layers: a failed check was rejected above, while a successful
               // check without an offer answers null. Only past both tests may the offer's fields
               // be read.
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
             [&updater](const Args&) -> CommandResult {
               auto installed = updater.download_and_install();
               if (!installed) return CommandResult::failure(installed.error());
               return ResultJson(nullptr);
             }});
}

}  // namespace brisvane::shell
