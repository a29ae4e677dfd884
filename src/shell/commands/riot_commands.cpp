// The Riot and community commands: the stored Riot key, friends, the leaderboard, ban
// suggestions and smart-ban events.

#include "riot/ban_suggestions.hpp"
#include "riot/friends.hpp"
#include "riot/leaderboard.hpp"
#include "riot/riot_key.hpp"
#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {

void add_riot_commands(CommandTable& table, const ProgramContext& context) {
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
}

}  // namespace brisvane::shell
