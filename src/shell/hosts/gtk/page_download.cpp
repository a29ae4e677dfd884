#include "shell/hosts/gtk/page_download.hpp"

#include <glib.h>

#include <string>
#include <system_error>

#include "shell/hosts/gtk/page_scripts.hpp"

namespace brisvane::shell::desktop {

bool is_page_blob(std::string_view uri) {
  constexpr std::string_view kBlob = "blob:";
  return uri.starts_with(kBlob) && is_app_address(uri.substr(kBlob.size()));
}

namespace {

std::string safe_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    name += (byte < 0x20 || byte == 0x7f) ? '_' : c;
  }
  // No hidden files and no "." or "..".
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name.empty() ? std::string("download") : name;
}

}  // namespace

std::filesystem::path download_destination(const std::filesystem::path& folder,
                                           std::string_view suggested) {
  const std::filesystem::path name = safe_name(suggested);
  std::filesystem::path candidate = folder / name;
  std::error_code error;
  for (int n = 1; std::filesystem::exists(candidate, error); ++n) {
    candidate = folder /
                (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  }
  return candidate;
}

std::filesystem::path user_download_folder() {
  if (const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    return configured;
  }
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

}  // namespace brisvane::shell::desktop
