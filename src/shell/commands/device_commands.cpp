// The device and operator commands.

#include "account/admin_operations.hpp"
#include "account/device_identity.hpp"
#include "account/device_registry.hpp"
#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {

void add_device_commands(CommandTable& table, const ProgramContext& context) {
  const account::CloudConfig cloud = context.cloud;
  // Devices and administration. None of these rejects across the bridge: failures are false,
  // not-banned, empty lists or failed command results, as the page expects.
  table.add({"get_device_id", {}, Mode::local, [](const Args&) -> CommandResult {
               return ResultJson(account::get_device_id());
             }});
  table.add({"register_device",
             {{"deviceId", ArgKind::text},
              {"idToken", ArgKind::text},
              {"uid", ArgKind::text},
              {"appVersion", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::register_device(
                   cloud.docstore, {args.text("deviceId"), args.text("idToken"), args.text("uid"),
                                    args.text("appVersion")}));
             }});
  table.add({"check_device_ban",
             {{"deviceId", ArgKind::text}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::check_device_ban(cloud.docstore, args.text("deviceId"),
                                                           args.text("idToken")));
             }});
  table.add({"update_device_user",
             {{"deviceId", ArgKind::text}, {"idToken", ArgKind::text}, {"username", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::update_device_user(cloud.docstore, args.text("deviceId"),
                                                             args.text("idToken"),
                                                             args.text("username")));
             }});
  table.add({"list_users",
             {{"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::list_users(cloud, args.text("idToken")));
             }});
  table.add({"ban_user",
             {{"uid", ArgKind::text}, {"banned", ArgKind::boolean}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::ban_user(cloud, args.text("uid"), args.boolean("banned"),
                                                   args.text("idToken")));
             }});
  table.add({"delete_user",
             {{"uid", ArgKind::text}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(
                   account::delete_user(cloud, args.text("uid"), args.text("idToken")));
             }});
  table.add({"list_devices",
             {{"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::list_devices(cloud, args.text("idToken")));
             }});
  table.add({"ban_device",
             {{"deviceId", ArgKind::text},
              {"banned", ArgKind::boolean},
              {"reason", ArgKind::text},
              {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::ban_device(cloud, args.text("deviceId"),
                                                     args.boolean("banned"), args.text("reason"),
                                                     args.text("idToken")));
             }});
  table.add({"ban_user_devices",
             {{"uid", ArgKind::text},
              {"banned", ArgKind::boolean},
              {"reason", ArgKind::text},
              {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(
                   account::ban_user_devices(cloud, args.text("uid"), args.boolean("banned"),
                                             args.text("reason"), args.text("idToken")));
             }});
  table.add({"set_device_label",
             {{"deviceId", ArgKind::text}, {"label", ArgKind::text}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::set_device_label(
                   cloud, args.text("deviceId"), args.text("label"), args.text("idToken")));
             }});
  table.add({"cleanup_old_device_records",
             {{"deviceIds", ArgKind::text_array}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::cleanup_old_device_records(cloud, args.texts("deviceIds"),
                                                                     args.text("idToken")));
             }});
  table.add({"set_announcement",
             {{"message", ArgKind::text},
              {"audience", ArgKind::text},
              {"targetUids", ArgKind::text_array},
              {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(
                   account::set_announcement(cloud, args.text("message"), args.text("audience"),
                                             args.texts("targetUids"), args.text("idToken")));
             }});
  table.add({"set_min_version",
             {{"version", ArgKind::text}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(
                   account::set_min_version(cloud, args.text("version"), args.text("idToken")));
             }});
  table.add({"get_app_config", {}, Mode::asynchronous, [cloud](const Args&) -> CommandResult {
               return ResultJson(account::get_app_config(cloud.docstore));
             }});
}

}  // namespace brisvane::shell
