// Start on sign-in through the current user's Run key, and the clean-up of uninstall entries of
// earlier installations, both through the registry interface directly: no console program and no
// script, so no text of ours is ever parsed as code.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/autostart.hpp"
#include "platform/windows_text.hpp"

namespace brisvane::platform {

namespace {

using Out = util::Result<Done, std::string>;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Brisvane";

struct Key {
  HKEY h = nullptr;
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (h != nullptr) RegCloseKey(h);
  }
};

// Equal without regard to case, as PowerShell's comparison operators compare.
bool same_text(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring upper(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A value as text; a missing or unreadable value reads as empty text.
std::wstring value_text(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  if (type == REG_DWORD) {
    DWORD number = 0;
    size = sizeof number;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
        ERROR_SUCCESS) {
      return {};
    }
    return std::to_wstring(number);
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

bool is_space(wchar_t c) {
  return c == L' ' || (c >= L'\t' && c <= L'\r');
}

std::wstring strip_quotes(std::wstring text);

// The uninstall text names an uninstall.exe that is no longer there. A trailing " /S" (the silent
// switch, any run of white space before it) is not part of the path.
bool uninstaller_missing(std::wstring text) {
  if (upper(text).find(L"UNINSTALL.EXE") == std::wstring::npos) return false;
  if (text.size() >= 2 && same_text(std::wstring_view(text).substr(text.size() - 2), L"/S")) {
    std::size_t end = text.size() - 2;
    std::size_t begin = end;
    while (begin > 0 && is_space(text[begin - 1])) --begin;
    if (begin < end) text.erase(begin);
  }
  // A quoted path followed by the switch ("...\uninstall.exe" /S) keeps its closing quote up
  // to here; the file is looked for without it.
  text = strip_quotes(text);
  return GetFileAttributesW(text.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// The entry the program's own installer writes (packaging/windows/brisvane.nsi) belongs to the
// installation that is there now, whatever version runs: never stale.
bool installer_key_name(std::wstring_view name) {
  return same_text(name, L"BrisvanePerUser");
}

bool old_style_key_name(std::wstring_view name) {
  // "brisvane" and "Brisvane" are one name under a case-insensitive comparison.
  return same_text(name, L"com.brisvane.app") || same_text(name, L"brisvane");
}

std::wstring strip_quotes(std::wstring text) {
  const auto begin = text.find_first_not_of(L'"');
  if (begin == std::wstring::npos) return {};
  const auto end = text.find_last_not_of(L'"');
  return text.substr(begin, end - begin + 1);
}

// Applies the rules to every subkey of one uninstall root; a root that does not exist is
// skipped, and a subkey that cannot be read or deleted is left as it is.
void clean_root(const wchar_t* root_path, const std::wstring& current_version) {
  Key root;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, root_path, 0, KEY_READ | KEY_WRITE, &root.h) !=
      ERROR_SUCCESS) {
    return;
  }
  // All names first: deleting while enumerating would shift the indices.
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = static_cast<DWORD>(std::size(name));
    const LSTATUS status =
        RegEnumKeyExW(root.h, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_SUCCESS) names.emplace_back(name, length);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) break;
  }
  for (const auto& name : names) {
    Key entry;
    if (installer_key_name(name)) continue;
    if (RegOpenKeyExW(root.h, name.c_str(), 0, KEY_READ, &entry.h) != ERROR_SUCCESS) continue;
    if (!same_text(value_text(entry.h, L"DisplayName"), L"Brisvane")) continue;
    const std::wstring version = value_text(entry.h, L"DisplayVersion");
    const std::wstring publisher = value_text(entry.h, L"Publisher");
    const std::wstring uninstall = strip_quotes(value_text(entry.h, L"UninstallString"));
    const bool stale = same_text(publisher, L"Brisvane") || uninstaller_missing(uninstall) ||
                       old_style_key_name(name);
    if (stale && !same_text(version, current_version)) {
      RegCloseKey(entry.h);
      entry.h = nullptr;
      RegDeleteTreeW(root.h, name.c_str());
      RegDeleteKeyW(root.h, name.c_str());
    }
  }
}

}  // namespace

namespace {

util::Result<std::filesystem::path, std::string> module_file() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) {
      return util::Result<std::filesystem::path, std::string>::failure(
          win::error_text(GetLastError()));
    }
    if (got < buffer.size()) {
      buffer.resize(got);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

// The path as it was at the first call: after an upgrade replaced the file, restarts and the Run
// value still name the installed program.
util::Result<std::filesystem::path, std::string> current_executable() {
  static const auto first = module_file();
  return first;
}

bool get_start_on_boot() {
  return RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_REG_SZ, nullptr, nullptr,
                      nullptr) == ERROR_SUCCESS;
}

util::Result<Done, std::string> enable_start_on_boot(const std::filesystem::path& program) {
  Key run;
  const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                         nullptr, &run.h, nullptr);
  if (opened != ERROR_SUCCESS) {
    return Out::failure("Could not enable startup: " + win::error_text(static_cast<DWORD>(opened)));
  }
  // Quoted, so a path with spaces starts the right file.
  const std::wstring data = L"\"" + program.wstring() + L"\"";
  const LSTATUS set =
      RegSetValueExW(run.h, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  if (set != ERROR_SUCCESS) return Out::failure("Windows rejected the startup setting.");
  return Done{};
}

void disable_start_on_boot() {
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName);
}

util::Result<Done, std::string> set_start_on_boot(bool enabled) {
  if (!enabled) {
    disable_start_on_boot();
    return Done{};
  }
  auto program = current_executable();
  if (!program) return Out::failure("Could not find app executable: " + program.error());
  return enable_start_on_boot(program.value());
}

util::Result<Done, std::string> cleanup_duplicate_uninstall_entries(
    const std::string& current_version) {
  const std::wstring version = win::wide(current_version);
  clean_root(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", version);
  clean_root(L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", version);
  return Done{};
}

}  // namespace brisvane::platform
