#include "shell/program/command_line.hpp"

#include <charconv>

#include "util/paths.hpp"

namespace brisvane::shell {

util::Result<CommandLine, std::string> parse_command_line(
    const std::vector<std::string_view>& args) {
  using Out = util::Result<CommandLine, std::string>;
  CommandLine line;
  bool port_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view option = args[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (option == "--serve") {
      line.serve = true;
    } else if (option == "--help") {
      line.help = true;
    } else if (option == "--port") {
      const auto text = value();
      if (!text) return Out::failure("--port needs a value");
      int port = -1;
      const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
      if (error != std::errc() || end != text->data() + text->size() || port < 0 || port > 65535) {
        return Out::failure("--port needs a port number from 0 to 65535");
      }
      line.port = port;
      port_given = true;
    } else if (option == "--token") {
      const auto text = value();
      if (!text || text->empty()) return Out::failure("--token needs a non-empty value");
      line.token = std::string(*text);
    } else if (option == "--token-file") {
      const auto text = value();
      if (!text || text->empty()) return Out::failure("--token-file needs a file");
      line.token_file = util::path_from_utf8(*text);
    } else if (option == "--settings") {
      const auto text = value();
      if (!text || text->empty()) return Out::failure("--settings needs a file");
      line.settings = util::path_from_utf8(*text);
    } else {
      return Out::failure("unknown option " + std::string(option));
    }
  }
  if (!line.serve && (port_given || line.token || line.token_file)) {
    return Out::failure("--port, --token and --token-file need --serve");
  }
  if (line.token && line.token_file) return Out::failure("give --token or --token-file, not both");
  return line;
}

std::string usage() {
  return "usage: brisvane [--settings FILE]\n"
         "       brisvane --serve [--port P] [--token-file FILE | --token T] [--settings FILE]\n"
         "       brisvane --help\n"
         "\n"
         "  --serve            serve the page and the bridge on http://127.0.0.1 instead of\n"
         "                     opening the window\n"
         "  --port P           the port to serve on (0 or absent: any free port)\n"
         "  --token-file FILE  the bridge token, read from a file only you may read\n"
         "                     (absent: $BRISVANE_SERVE_TOKEN when set, else a random one);\n"
         "                     a token is at least 32 hex digits\n"
         "  --token T          the bridge token on the command line, where every local user\n"
         "                     can read it: for tests\n"
         "  --settings FILE    a JSON file replacing settings key by key\n"
         "                     (default: $BRISVANE_SETTINGS when set)\n";
}

}  // namespace brisvane::shell
