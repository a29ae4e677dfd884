// The champion commands: the client's champion list and the icon cache.

#include "champions/art_cache.hpp"
#include "champions/champion_list.hpp"
#include "shell/commands/command_groups.hpp"

namespace brisvane::shell {
namespace {

std::vector<champions::ChampionArt> read_champions(const Args& args) {
  std::vector<champions::ChampionArt> out;
  for (const auto& entry : args.json("champions")) {
    out.push_back({entry.at("name").get<std::string>(), entry.at("key").get<std::string>()});
  }
  return out;
}

}  // namespace

void add_champion_commands(CommandTable& table, const ProgramContext& context) {
  const auto connector = context.connector;
  champions::ArtDownloads& art_downloads = context.art_downloads;
  const auto data_dir = context.data_dir;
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
}

}  // namespace brisvane::shell
