#include "shell/shell_operations.hpp"

#include <limits>

#include "shell/opener.hpp"

namespace brisvane::shell {
namespace {

// A window operation answering null, or rejecting when there is no window yet.
template <typename Action>
Handler on_window(const AttachedWindow& window, Action action) {
  return [&window, action](const Args&) -> CommandResult {
    WindowControl* control = window.get();
    if (control == nullptr) return CommandResult::failure(kMainWindowNotFound);
    return action(*control);
  };
}

CommandResult done() {
  return ResultJson(nullptr);
}

}  // namespace

CommandTable shell_operations(const AttachedWindow& window, std::string opener) {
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
               WindowControl* control = window.get();
               if (control == nullptr) return CommandResult::failure(kMainWindowNotFound);
               control->exit_process(static_cast<int>(code));
               return done();
             }});
  table.add({"process.restart", {}, sync, on_window(window, [](WindowControl& w) {
               w.restart_process();
               return done();
             })});
  table.add({"opener.open_url",
             {{"url", ArgKind::text}},
             Mode::asynchronous,
             [opener = std::move(opener)](const Args& args) -> CommandResult {
               auto opened = open_url(args.text("url"), opener);
               if (!opened) return CommandResult::failure(opened.error());
               return done();
             }});
  return table;
}

}  // namespace brisvane::shell
