#include "shell/commands/program_commands.hpp"

#include "account/account_management.hpp"
#include "account/admin_operations.hpp"
#include "account/credential_store.hpp"
#include "account/device_identity.hpp"
#include "account/device_registry.hpp"
#include "account/identity_client.hpp"
#include "account/operator_check.hpp"
#include "account/user_record.hpp"
#include "champions/art_cache.hpp"
#include "champions/champion_list.hpp"
#include "engine/automation_commands.hpp"
#include "lcu/debug_champ_select.hpp"
#include "lcu/player_data.hpp"
#include "platform/autostart.hpp"
#include "platform/url_opener.hpp"
#include "riot/ban_suggestions.hpp"
#include "riot/leaderboard.hpp"
#include "riot/riot_key.hpp"
#include "shell/commands/shell_operations.hpp"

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

CommandResult null_result() {
  return ResultJson(nullptr);
}

// A player-data read: the record, or its text as the rejection.
using PlayerRead = lcu::PlayerDataResult (*)(const lcu::LcuConnector&);

Handler player_data(std::shared_ptr<const lcu::LcuConnector> connector, PlayerRead read) {
  return [connector = std::move(connector), read](const Args&) -> CommandResult {
    auto record = read(*connector);
    if (!record) return CommandResult::failure(record.error());
    return ResultJson(std::move(record).value());
  };
}

std::vector<champions::ChampionArt> read_champions(const Args& args) {
  std::vector<champions::ChampionArt> out;
  for (const auto& entry : args.json("champions")) {
    out.push_back({entry.at("name").get<std::string>(), entry.at("key").get<std::string>()});
  }
  return out;
}

}  // namespace

riot::RiotConfig riot_config(const Settings& settings) {
  return {settings.riot_api_url_template, settings.riot_developer_portal_url,
          cloud_config(settings).docstore, settings.companion_base_url};
}

account::CloudConfig cloud_config(const Settings& settings) {
  return {{settings.identity_base_url, settings.token_base_url, settings.web_api_key},
          {settings.docstore_base_url, settings.project_id, settings.web_api_key},
          settings.companion_base_url};
}

account::GoogleSignInConfig google_sign_in_config(const Settings& settings) {
  account::GoogleSignInConfig config;
  config.authorize_url = settings.oauth_authorize_base_url;
  config.client_id = settings.oauth_client_id;
  config.provider_id = settings.google_provider_id;
  config.redirect_port = static_cast<std::uint16_t>(settings.oauth_redirect_port);
  return config;
}

CommandTable program_commands(const ProgramContext& context) {
  const engine::AutomationContext automation{context.app, context.connector, context.events};
  const auto connector = context.connector;
  AppState& app = context.app;
  const AttachedWindow& window = context.window;
  champions::ArtDownloads& art_downloads = context.art_downloads;
  const auto data_dir = context.data_dir;
  CommandTable table;

  // Desktop shell.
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

  // League client and player data.
  table.add({"check_lcu", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
               return ResultJson(connector->discover().has_value());
             }});
  table.add(
      {"debug_champ_select", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
         auto session = lcu::debug_champ_select(*connector);
         if (!session) return CommandResult::failure(session.error());
         return ResultJson(std::move(session).value());
       }});
  table.add(
      {"get_riot_profile", {}, Mode::asynchronous, player_data(connector, &lcu::get_riot_profile)});
  table.add({"get_ranked_queue_status",
             {},
             Mode::asynchronous,
             player_data(connector, &lcu::get_ranked_queue_status)});
  table.add({"get_latest_completed_match_result",
             {},
             Mode::asynchronous,
             player_data(connector, &lcu::get_latest_completed_match_result)});
  // Never rejects: a missing client is an answer of its own.
  table.add({"get_dodge_penalty",
             {},
             Mode::asynchronous,
             player_data(connector, &lcu::get_dodge_penalty)});

  // Champion data.
  table.add(
      {"get_champion_list", {}, Mode::asynchronous, [connector](const Args&) -> CommandResult {
         auto names = champions::get_champion_list(*connector);
         if (!names) return CommandResult::failure(names.error());
         return ResultJson(std::move(names).value());
       }});
  table.add({"prepare_champion_art_cache",
             {{"version", ArgKind::text}, {"champions", ArgKind::object_array, {"name", "key"}}},
             Mode::local,
             [&art_downloads, data_dir](const Args& args) -> CommandResult {
               auto images = champions::prepare_champion_art_cache(
                   args.text("version"), read_champions(args),
                   util::Result<std::filesystem::path, std::string>(data_dir), art_downloads);
               if (!images) return CommandResult::failure(images.error());
               return ResultJson(std::move(images).value());
             }});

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
  // Riot web services and community. The Riot key is read afresh by every command and goes only
  // into the Riot requests; each command builds its own clients.
  const riot::RiotConfig riot = context.riot;
  const auto text = [](const char* key) { return ArgSpec{key, ArgKind::text}; };
  table.add({"save_riot_key",
             {text("riotKey"), text("idToken")},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(
                   riot::save_riot_key(riot.docstore, args.text("idToken"), args.text("riotKey")));
             }});
  table.add({"get_friends_list",
             {text("uid"), text("idToken")},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(
                   riot::get_friends_list(riot.docstore, args.text("uid"), args.text("idToken")));
             }});
  table.add({"add_friend",
             {text("uid"), text("idToken"), text("name"), text("tag"), text("region")},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(
                   riot::add_friend(riot.docstore, args.text("uid"), args.text("idToken"),
                                    {args.text("name"), args.text("tag"), args.text("region")}));
             }});
  table.add({"remove_friend",
             {text("uid"), text("idToken"), text("name"), text("tag")},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(riot::remove_friend(riot.docstore, args.text("uid"),
                                                     args.text("idToken"), args.text("name"),
                                                     args.text("tag")));
             }});
  table.add({"fetch_leaderboard",
             {text("uid"), text("idToken"), text("selfName"), text("selfTag"), text("selfRegion")},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(riot::fetch_leaderboard(
                   riot, args.text("uid"), args.text("idToken"),
                   {args.text("selfName"), args.text("selfTag"), args.text("selfRegion")}));
             }});
  table.add({"get_ban_suggestions",
             {text("summonerName"), text("tagLine"), text("region"), text("pickChamp"),
              text("pickBackup"), text("idToken")},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(riot::get_ban_suggestions(
                   riot, {args.text("summonerName"), args.text("tagLine"), args.text("region"),
                          args.text("pickChamp"), args.text("pickBackup"), args.text("idToken")}));
             }});
  table.add({"record_smart_ban_event",
             {text("idToken"),
              text("uid"),
              text("anonymousId"),
              text("eventType"),
              {"analyticsEnabled", ArgKind::boolean},
              {"payload", ArgKind::any}},
             Mode::asynchronous,
             [riot](const Args& args) -> CommandResult {
               return ResultJson(riot::record_smart_ban_event(
                   riot, args.text("idToken"), args.text("uid"), args.text("anonymousId"),
                   args.text("eventType"), args.boolean("analyticsEnabled"), args.json("payload")));
             }});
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
  return table;
}

}  // namespace brisvane::shell
