#include "shell/commands/shell_operations.hpp"

#include <filesystem>
#include <limits>

#include "platform/url_opener.hpp"
#include "util/paths.hpp"

namespace brisvane::shell {
namespace {

// A window operation answering null, or rejecting when there is no window yet.
template <typename Action>
Handler on_window(const AttachedWindow& window, Action action) {
  return [&window, action](const Args&) -> CommandResult {
    return window.with_window(
        [&](WindowControl& control) -> CommandResult { return action(control); },
        CommandResult::failure(kMainWindowNotFound));
  };
}

CommandResult done() {
  return ResultJson(nullptr);
}

}  // namespace

CommandTable shell_operations(const AttachedWindow& window) {
  static const AssetUrls kDetached;
  return shell_operations(window, kDetached);
}

CommandTable shell_operations(const AttachedWindow& window, const AssetUrls& asset_urls) {
  CommandTable table;
  const auto sync = Mode::synchronous;
  table.add({"app.version", {}, sync, [](const Args&) -> CommandResult {
               return ResultJson(kProgramVersion);
             }});
  table.add({"window.minimize", {}, sync, on_window(window, [](WindowControl& w) {
               w.minimize();
               return done();
             })});
  table.add({"window.maximize", {}, sync, on_window(window, [](WindowControl& w) {
               w.maximize();
               return done();
             })});
  table.add({"window.unmaximize", {}, sync, on_window(window, [](WindowControl& w) {
               w.unmaximize();
               return done();
             })});
  table.add({"window.toggle_maximize", {}, sync, on_window(window, [](WindowControl& w) {
               w.toggle_maximize();
               return done();
             })});
  table.add({"window.is_maximized", {}, sync, on_window(window, [](WindowControl& w) {
               return CommandResult(ResultJson(w.is_maximized()));
             })});
  table.add({"window.close", {}, sync, on_window(window, [](WindowControl& w) {
               w.close();
               return done();
             })});
  table.add({"window.start_dragging", {}, sync, on_window(window, [](WindowControl& w) {
               w.start_dragging();
               return done();
             })});
  table.add({"process.exit",
             {{"code", ArgKind::signed_integer}},
             sync,
             [&window](const Args& args) -> CommandResult {
               const auto code = args.signed_integer("code");
               if (code < std::numeric_limits<int>::min() ||
                   code > std::numeric_limits<int>::max()) {
                 return CommandResult::failure("exit code out of range");
               }
               return window.with_window(
                   [&](WindowControl& control) -> CommandResult {
                     control.exit_process(static_cast<int>(code));
                     return done();
                   },
                   CommandResult::failure(kMainWindowNotFound));
             }});
  table.add({"process.restart", {}, sync, on_window(window, [](WindowControl& w) {
               w.restart_process();
               return done();
             })});
  table.add({"opener.open_url",
             {{"url", ArgKind::text}},
             Mode::asynchronous,
             [](const Args& args) -> CommandResult {
               auto opened = platform::open_url(args.text("url"));
               if (!opened) return CommandResult::failure(opened.error());
               return done();
             }});
  table.add({"asset.file_url",
             {{"path", ArgKind::text}},
             sync,
             [&asset_urls](const Args& args) -> CommandResult {
               const auto& path = args.text("path");
               // A relative path would depend on the program's working folder.
               if (!util::path_from_utf8(path).is_absolute()) {
                 return CommandResult::failure("Not an absolute file path: " + path);
               }
               auto url = asset_urls.file_url(path);
               if (!url) return CommandResult::failure(kNoFileTransport);
               return ResultJson(std::move(*url));
             }});
  return table;
}

}  // namespace brisvane::shell
