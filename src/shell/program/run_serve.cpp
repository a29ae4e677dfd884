#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "shell/hosts/serve/serve_server.hpp"
#include "shell/hosts/serve/serve_window_control.hpp"
#include "shell/hosts/serve/token.hpp"
#include "shell/program/page_config.hpp"
#include "shell/program/run_modes.hpp"
#include "ui_assets/ui_assets.hpp"

namespace brisvane::shell {
namespace {

#ifdef _WIN32
// Set by Ctrl+C, Ctrl+Break or the console closing; the stopper thread waits for it.
HANDLE stop_event = nullptr;

BOOL WINAPI on_console_stop(DWORD) {
  SetEvent(stop_event);
  return TRUE;
}
#else
// The write end of the pipe that turns SIGINT and SIGTERM into a stop of the server; writing
// is all a signal handler may safely do.
int stop_pipe_write = -1;

void on_stop_signal(int) {
  const char byte = 's';
  const int saved = errno;
  [[maybe_unused]] const auto written = write(stop_pipe_write, &byte, 1);
  errno = saved;
}
#endif

}  // namespace

int run_serve(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
              const Settings& settings, const CommandLine& command_line,
              const std::function<void(const std::string&)>& on_serving) {
  const auto given = given_token(
      {command_line.token, command_line.token_file, std::getenv("BRISVANE_SERVE_TOKEN")});
  if (!given) {
    std::cerr << "brisvane: " << given.error() << "\n";
    return 2;
  }
  std::string token;
  if (given.value()) {
    token = *given.value();
  } else if (auto random = random_token()) {
    token = std::move(*random);
  } else {
    std::cerr << "brisvane: could not draw a random token\n";
    return 1;
  }

  ServeWindowControl window_calls;
  window.attach(&window_calls);
  ServeOptions options;
  options.token = token;
  // Serve mode checks updates but never installs one (see main), and the page says so.
  options.page_config_script = page_config_script(settings, /*installs_updates=*/false);
  options.assets = ui_assets::find;
  options.data_dir = settings.data_dir;
  ServeServer server(bridge, window_calls, std::move(options));
  const auto port = server.bind(command_line.port);
  if (!port) {
    window.attach(nullptr);
    std::cerr << "brisvane: " << port.error() << "\n";
    return 1;
  }

  asset_urls.attach([&server](std::string_view path) { return server.art_url(path); });

#ifdef _WIN32
  stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stop_event == nullptr) {
    asset_urls.attach(nullptr);
    window.attach(nullptr);
    std::cerr << "brisvane: could not set up signal handling\n";
    return 1;
  }
  SetConsoleCtrlHandler(on_console_stop, TRUE);
  std::thread stopper([&server] {
    WaitForSingleObject(stop_event, INFINITE);
    server.stop();
  });
#else
  int fds[2];
  if (pipe(fds) != 0) {
    asset_urls.attach(nullptr);
    window.attach(nullptr);
    std::cerr << "brisvane: could not set up signal handling\n";
    return 1;
  }
  stop_pipe_write = fds[1];
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::thread stopper([&server, read_end = fds[0]] {
    char byte = 0;
    while (read(read_end, &byte, 1) == -1 && errno == EINTR) {
    }
    server.stop();
  });

#endif

  // The one line a caller waits for; the token appears nowhere else.
  const std::string address =
      "http://127.0.0.1:" + std::to_string(port.value()) + "/?token=" + token;
  std::cout << "Serving on " << address << std::endl;
  if (on_serving) on_serving(address);
  server.run();

  // Wake the stopper if the server ended by itself.
#ifdef _WIN32
  SetEvent(stop_event);
  stopper.join();
  SetConsoleCtrlHandler(on_console_stop, FALSE);
  CloseHandle(stop_event);
  stop_event = nullptr;
#else
  on_stop_signal(0);
  stopper.join();
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  close(fds[0]);
  close(fds[1]);
#endif
  asset_urls.attach(nullptr);
  window.attach(nullptr);
  return 0;
}

}  // namespace brisvane::shell
