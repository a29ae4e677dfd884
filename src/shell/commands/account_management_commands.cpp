// The account management commands and the browser sign-in.

#include "account/account_management.hpp"
#include "account/browser_sign_in.hpp"
#include "account/companion_service.hpp"
#include "platform/url_opener.hpp"
#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {

void add_account_management_commands(CommandTable& table, const ProgramContext& context) {
  const account::CloudConfig cloud = context.cloud;
  // Account management: username, password, reset e-mail and the e-mail verification code.
  table.add({"set_username",
             {{"uid", ArgKind::text}, {"idToken", ArgKind::text}, {"username", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::set_username(cloud, args.text("uid"), args.text("idToken"),
                                            args.text("username"));
             }});
  table.add({"change_password",
             {{"idToken", ArgKind::text}, {"newPassword", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::change_password(cloud.identity, args.text("idToken"),
                                               args.text("newPassword"));
             }});
  table.add({"send_password_reset",
             {{"email", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return account::send_password_reset(cloud.identity, args.text("email"));
             }});
  table.add({"needs_email_verification",
             {{"uid", ArgKind::text}, {"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::needs_email_verification(cloud, args.text("uid"),
                                                                   args.text("idToken")));
             }});
  table.add({"request_email_verification",
             {{"idToken", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::verification_request(
                   cloud.companion_base_url,
                   account::request_verification_code_call(args.text("idToken"))));
             }});
  table.add({"confirm_email_verification",
             {{"idToken", ArgKind::text}, {"code", ArgKind::text}},
             Mode::asynchronous,
             [cloud](const Args& args) -> CommandResult {
               return ResultJson(account::verification_request(
                   cloud.companion_base_url, account::confirm_verification_code_call(
                                                 args.text("idToken"), args.text("code"))));
             }});
  // Sign-in with Google in the system browser; the outcome arrives as `google-auth-result`.
  // One flow object for the table's life: its listener ends with it.
  const auto browser_sign_in =
      std::make_shared<account::BrowserSignIn>(cloud, context.google_sign_in, context.events);
  table.add({"start_google_signin",
             {},
             Mode::asynchronous,
             [browser_sign_in](const Args&) -> CommandResult {
               auto url = browser_sign_in->start(platform::open_url);
               if (!url) return CommandResult::failure(url.error());
               return ResultJson(std::move(url).value());
             }});
}

}  // namespace brisvane::shell
