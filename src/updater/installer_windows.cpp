#include <windows.h>

#include <chrono>
#include <string>

#include "updater/installer.hpp"

namespace brisvane::updater {
namespace {

// The Windows Installer may wait for another installation to finish first.
constexpr std::chrono::minutes kInstallLimit{15};

// msiexec's answers that are not plain failures.
constexpr DWORD kRebootRequired = 3010;  // installed; a restart of Windows finishes it
constexpr DWORD kUserCancelled = 1602;

// The package's path as msiexec's argument: it holds no quote (the folder and the file name are
// ours), so quoting it whole is enough.
std::wstring quoted(const std::wstring& path) {
  return L"\"" + path + L"\"";
}

// The Windows Installer in passive mode: a progress window and no questions.
class MsiInstaller final : public PackageInstaller {
 protected:
  InstallResult install_package(const std::filesystem::path& package) override {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
      return InstallResult::failure("the system folder could not be found");
    }
    const std::wstring program = std::wstring(system) + L"\\msiexec.exe";
    std::wstring command = quoted(program) + L" /i " +
                           quoted(std::filesystem::absolute(package).wstring()) +
                           L" /passive /norestart";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      return InstallResult::failure("the Windows Installer could not be started (error " +
                                    std::to_string(GetLastError()) + ")");
    }
    CloseHandle(process.hThread);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kInstallLimit);
    const DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count()));
    DWORD code = 0;
    const bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (!ended) return InstallResult::failure("the installer did not finish in time");
    if (code == 0 || code == kRebootRequired) return Installed{};
    if (code == kUserCancelled) return InstallResult::failure("The installation was cancelled.");
    return InstallResult::failure("the installer failed with exit code " + std::to_string(code));
  }
};

}  // namespace

std::unique_ptr<PackageInstaller> system_package_installer() {
  return std::make_unique<MsiInstaller>();
}

std::string package_file_name(const std::string& version) {
  // Only characters of a version reach the file name, so it can never name another folder.
  std::string safe;
  for (const char c : version) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                         (c >= 'A' && c <= 'Z') || c == '.' || c == '+' || c == '-';
    safe += allowed ? c : '_';
  }
  return "brisvane_" + safe + ".msi";
}

}  // namespace brisvane::updater
