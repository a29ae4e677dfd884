#include "platform/process_command_lines.hpp"
#include "platform/windows_process.hpp"

namespace brisvane::platform {

namespace {

// PowerShell's CIM process list, filtered to the client UI, created without a console window.
class PowerShellCommandLineSource final : public CommandLineSource {
 protected:
  std::optional<std::string> do_read() const override {
    static const std::vector<std::string> kArgs = {
        "-NoProfile", "-WindowStyle", "Hidden", "-Command",
        "(Get-CimInstance Win32_Process -Filter \"name='LeagueClientUx.exe'\").CommandLine"};
    // PowerShell starts in well under a second; the bound only keeps a hung one from holding
    // discovery (and every command that waits for it) for good.
    const auto run = win::run_program("powershell", kArgs, std::chrono::seconds(20));
    if (!run.started || run.killed) return std::nullopt;
    return win::output_as_utf8(run.output);
  }
};

}  // namespace

std::shared_ptr<const CommandLineSource> system_command_line_source() {
  return std::make_shared<PowerShellCommandLineSource>();
}

}  // namespace brisvane::platform
