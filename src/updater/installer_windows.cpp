#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "updater/installer.hpp"

namespace brisvane::updater {
namespace {

// The installer's own switches (packaging/windows/brisvane.nsi): passive (a progress page and no
// questions), start the program when done (or whatever version is installed when it fails), and
// wait for this process to end first, since its running file blocks its own replacement.
std::wstring installer_switches() {
  return L" /P /R /W=" + std::to_wstring(GetCurrentProcessId());
}

// The installer's run outlives this program and so the update's private folder, which is removed
// when the update step returns: it runs from a folder of its own in the user's temporary folder
// (private to the user on Windows), emptied first of what an earlier update left there.
util::Result<std::filesystem::path, std::string> hand_over_copy(
    const std::filesystem::path& package) {
  using Out = util::Result<std::filesystem::path, std::string>;
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error) / L"brisvane-update";
  if (error) return Out::failure("no temporary folder for the installer: " + error.message());
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  if (error) return Out::failure("the installer's folder could not be made: " + error.message());
  const auto copy = folder / package.filename();
  std::filesystem::copy_file(package, copy, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) return Out::failure("the installer could not be copied: " + error.message());
  return copy;
}

class HandedOverInstaller final : public PackageInstaller {
 protected:
  InstallResult install_package(const std::filesystem::path& package) override {
    const auto copy = hand_over_copy(package);
    if (!copy) return InstallResult::failure(copy.error());
    // The path holds no quote (the folder and the file name are ours), so quoting it is enough.
    const std::wstring program = copy.value().wstring();
    std::wstring command = L"\"" + program + L"\"" + installer_switches();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      return InstallResult::failure("the installer could not be started (error " +
                                    std::to_string(GetLastError()) + ")");
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Installed{.finishes_after_exit = true};
  }
};

}  // namespace

std::unique_ptr<PackageInstaller> system_package_installer() {
  return std::make_unique<HandedOverInstaller>();
}

std::string package_file_name(const std::string& version) {
  // Only characters of a version reach the file name, so it can never name another folder.
  std::string safe;
  for (const char c : version) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                         (c >= 'A' && c <= 'Z') || c == '.' || c == '+' || c == '-';
    safe += allowed ? c : '_';
  }
  return "Brisvane_" + safe + "_x64-setup.exe";
}

}  // namespace brisvane::updater
