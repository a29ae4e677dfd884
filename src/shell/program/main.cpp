#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef __linux__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "champions/art_download.hpp"
#include "lcu/lcu_connector.hpp"
#include "platform/arguments.hpp"
#include "platform/autostart.hpp"
#include "platform/process_command_lines.hpp"
#include "shell/bridge/asset_urls.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/bridge/event_hub.hpp"
#include "shell/commands/app_state.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/commands/updater_operations.hpp"
#include "shell/program/command_line.hpp"
#include "shell/program/run_modes.hpp"
#include "shell/program/service_configs.hpp"
#include "shell/program/settings.hpp"
#include "updater/manifest.hpp"
#include "updater/updater.hpp"
#include "util/paths.hpp"

namespace {

using namespace brisvane;

std::optional<std::filesystem::path> settings_file(const shell::CommandLine& command_line) {
  if (command_line.settings) return command_line.settings;
  if (auto env = platform::environment_variable("BRISVANE_SETTINGS"); env && !env->empty()) {
    return util::path_from_utf8(*env);
  }
  return std::nullopt;
}

// How long the commands still under way and the icon downloads get to end once the page is gone.
constexpr std::chrono::seconds kEndLimit{2};

// Runs `end` on a thread of its own; whether it finished within `limit`. When it did not, the
// caller must end the process without unwinding, since `end` may still be using its frame.
bool ended_within(std::chrono::milliseconds limit, const std::function<void()>& end) {
  auto finished = std::make_shared<std::promise<void>>();
  auto done = finished->get_future();
  std::thread ender([&end, finished] {
    end();
    finished->set_value();
  });
  if (done.wait_for(limit) != std::future_status::ready) {
    ender.detach();
    return false;
  }
  ender.join();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __linux__
  // glibc gives each allocating thread an arena of its own, up to eight per core, and each keeps
  // the pages it once used. The program's threads mostly wait on the network and the League
  // client; two arenas serve them and keep about 1.5 MB less.
  mallopt(M_ARENA_MAX, 2);
#endif
#ifdef _WIN32
  // Lines end in "\n" as on every other system: whoever reads the program's output (a
  // launcher, a test) sees the same text.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const auto arguments = platform::program_arguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin() + (arguments.empty() ? 0 : 1),
                                           arguments.end());
  const auto command_line = shell::parse_command_line(args);
  if (!command_line) {
    std::cerr << "brisvane: " << command_line.error() << "\n\n" << shell::usage();
    return 2;
  }
  if (command_line.value().help) {
    std::cout << shell::usage();
    return 0;
  }
  if (!command_line.value().serve) shell::prepare_desktop_process();

  // The program's path is taken now, while it still names this program: after an upgrade
  // replaces the file, restarts and the autostart entry must start the installed one.
  (void)platform::current_executable();

  // The hub is built first and goes last: the run and the accept loop held by AppState emit into
  // it until AppState has ended them.
  shell::EventHub events;
  shell::AppState app;

  const auto settings = shell::load_settings(settings_file(command_line.value()));
  if (!settings) {
    std::cerr << "brisvane: " << settings.error() << "\n";
    return 2;
  }

  const auto connector = std::make_shared<const lcu::LcuConnector>(
      platform::system_command_line_source(), settings.value().lcu_root_certificate,
      lcu::LcuTimeouts{}, lcu::client_event_stream());
  shell::AttachedWindow window;
  shell::AssetUrls asset_urls;
  // Built on the heap so that their end can be bounded (below). The downloads outlive the
  // dispatcher, whose last commands may still start one; their own end asks every download to
  // stop and joins it.
  auto art_downloads = std::make_unique<champions::ArtDownloads>(
      champions::ArtDownloadOptions{settings.value().ddragon_base_url}, events);
  // Serve mode is driven from a browser or a test and never restarts, so it checks updates but
  // never hands one to the system.
  updater::Updater self_updater({.manifest_url = settings.value().update_manifest_url,
                                 .public_key = settings.value().updater_public_key,
                                 .current_version = shell::kProgramVersion,
                                 .platform = std::string(updater::this_platform()),
                                 .limits = {}},
                                command_line.value().serve ? updater::verify_only_installer()
                                                           : updater::system_package_installer());
  auto dispatcher = std::make_unique<shell::Dispatcher>(
      shell::program_commands({app, connector, events, window, *art_downloads,
                               settings.value().data_dir, shell::cloud_config(settings.value()),
                               shell::google_sign_in_config(settings.value()),
                               shell::riot_config(settings.value())}),
      [&] {
        auto operations = shell::shell_operations(window, asset_urls);
        shell::add_updater_operations(operations, self_updater, window);
        return operations;
      }(),
      events);
  const int code = command_line.value().serve
                       ? shell::run_serve(*dispatcher, window, asset_urls, settings.value(),
                                          command_line.value())
                       : shell::run_desktop(*dispatcher, window, asset_urls, settings.value());

  // A command or an icon request stalled on the network would keep the closed program alive
  // until its time limit (20 s for an icon). What has not ended in time ends with the process.
  if (!ended_within(kEndLimit, [&] {
        dispatcher.reset();
        art_downloads.reset();
      })) {
    std::fflush(nullptr);
    std::_Exit(code);
  }

  // A run or accept loop still going ends with the process, as when the window closes: the League
  // client is not told, so the search is not cancelled behind the player's back.
  if (app.automation_on() || app.auto_accept_on()) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
