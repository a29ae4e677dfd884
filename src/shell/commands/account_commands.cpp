// The account commands: sign-in, the session's tokens, the stored settings and the credential
// store's secrets.

#include "account/credential_store.hpp"
#include "account/document_store.hpp"
#include "account/identity_client.hpp"
#include "account/operator_check.hpp"
#include "account/user_record.hpp"
#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {

void add_account_commands(CommandTable& table, const ProgramContext& context) {
  // Cloud accounts. Each command builds its own clients from the settings and keeps no session:
  // the page passes the tokens every time.
  const account::CloudConfig cloud = context.cloud;
  table.add({"login",
             {{"email", ArgKind::text}, {"password", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::login(cloud, args.text("email"), args.text("password"));
             }});
  table.add({"login_with_token",
             {{"idToken", ArgKind::text}, {"refreshToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::login_with_token(cloud, args.text("idToken"),
                                                args.text("refreshToken"));
             }});
  table.add({"refresh_token",
             {{"refreshToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::refresh_session(cloud.identity, args.text("refreshToken"));
             }});
  // idToken and uid are part of the page's call and not used: the new account's own token
  // writes its record.
  table.add({"create_user",
             {{"email", ArgKind::text},
              {"password", ArgKind::text},
              {"idToken", ArgKind::text},
              {"uid", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::create_user(cloud, args.text("email"), args.text("password"));
             }});
  table.add({"get_account_email",
             {{"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::get_account_email(cloud.identity, args.text("idToken")));
             }});
  table.add({"save_settings",
             {{"uid", ArgKind::text}, {"idToken", ArgKind::text}, {"settings", ArgKind::object}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               // The settings' own keys and types are checked here, before any request, like
               // every other argument.
               auto settings = account::parse_settings_argument(args.json("settings"));
               if (!settings) {
                 return CommandResult::failure(
                     "invalid args `settings` for command `save_settings`: " + settings.error());
               }
               auto store = account::DocumentStore::open(cloud.docstore, args.text("idToken"));
               if (!store)
                 return ResultJson(account::command_result(false, "Failed to save settings."));
               return ResultJson(
                   account::save_settings(store.value(), args.text("uid"), settings.value()));
             }});
  table.add({"reset_user_settings",
             {{"uid", ArgKind::text}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               if (!account::is_operator(cloud, args.text("idToken"))) {
                 return ResultJson(account::command_result(false, account::kNotOperator));
               }
               auto store = account::DocumentStore::open(cloud.docstore, args.text("idToken"));
               if (!store) {
                 return ResultJson(account::command_result(false, "Failed to reset settings."));
               }
               return ResultJson(account::reset_user_settings(store.value(), args.text("uid")));
             }});
  // The remembered password and the session's refresh token, in the system's credential store.
  table.add({"get_saved_secret",
             {{"name", ArgKind::text}},
             Mode::asynchronous,
             [](const Args& args) -> CommandResult {
               auto name = account::parse_secret_name(args.text("name"));
               if (!name)
                 return CommandResult::failure("Unknown secret name: " + args.text("name"));
               auto value = account::load_secret(*name);
               if (!value) return CommandResult::failure(value.error());
               return ResultJson(std::move(value).value());
             }});
  table.add({"set_saved_secret",
             {{"name", ArgKind::text}, {"value", ArgKind::text}},
             Mode::asynchronous,
             [](const Args& args) -> CommandResult {
               auto name = account::parse_secret_name(args.text("name"));
               if (!name)
                 return CommandResult::failure("Unknown secret name: " + args.text("name"));
               auto stored = account::store_secret(*name, args.text("value"));
               if (!stored) return CommandResult::failure(stored.error());
               return null_result();
             }});
}

}  // namespace brisvane::shell
