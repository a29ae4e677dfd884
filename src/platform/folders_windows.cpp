// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/folders.hpp"
#include "platform/windows_text.hpp"

namespace brisvane::platform {

using PathResult = util::Result<std::filesystem::path, std::string>;

namespace {

std::optional<std::filesystem::path> absolute_from_environment(const wchar_t* name) {
  auto value = win::environment(name);
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

PathResult known_folder(REFKNOWNFOLDERID id, const char* what) {
  PWSTR raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  if (FAILED(result) || raw == nullptr) {
    if (raw != nullptr) CoTaskMemFree(raw);
    return PathResult::failure(std::string("the ") + what + " folder is not known: " +
                               win::error_text(static_cast<DWORD>(result)));
  }
  std::filesystem::path path(raw);
  CoTaskMemFree(raw);
  return path;
}

}  // namespace

PathResult home_dir() {
  if (auto profile = absolute_from_environment(L"USERPROFILE")) return *profile;
  return known_folder(FOLDERID_Profile, "user profile");
}

// Roaming AppData, where per-user settings of Windows programs live.
PathResult config_dir() {
  if (auto roaming = absolute_from_environment(L"APPDATA")) return *roaming;
  return known_folder(FOLDERID_RoamingAppData, "application data");
}

// LOCALAPPDATA, else APPDATA (the device-ID cache has always been looked up this way), else the
// Known Folders interface's Local AppData.
PathResult local_data_dir() {
  if (auto local = absolute_from_environment(L"LOCALAPPDATA")) return *local;
  if (auto roaming = absolute_from_environment(L"APPDATA")) return *roaming;
  return known_folder(FOLDERID_LocalAppData, "local application data");
}

PathResult application_data_dir() {
  auto base = local_data_dir();
  if (!base) return base;
  return base.value() / kApplicationId;
}

}  // namespace brisvane::platform
