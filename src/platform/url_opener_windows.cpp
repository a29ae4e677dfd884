// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include "platform/url_opener.hpp"
#include "platform/windows_text.hpp"

namespace brisvane::platform {

util::Result<std::monostate, std::string> open_url(const std::string& url) {
  using Out = util::Result<std::monostate, std::string>;
  if (!is_openable_url(url)) return Out::failure(kUrlRefused);
  // The shell may hand the address to a handler through COM; the call answers on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // The address is the file to open, never a command line, so nothing in it is run.
  const std::wstring address = win::wide(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  const DWORD error = GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (result <= 32) {
    // ShellExecuteW's own answer names the failure; the thread's last error may be stale.
    const DWORD cause = result == SE_ERR_NOASSOC        ? ERROR_NO_ASSOCIATION
                        : result == SE_ERR_ACCESSDENIED ? ERROR_ACCESS_DENIED
                        : result == SE_ERR_OOM          ? ERROR_NOT_ENOUGH_MEMORY
                        : result == 0 || result == SE_ERR_DDEFAIL || result == SE_ERR_DDEBUSY ||
                                result == SE_ERR_DDETIMEOUT || result == SE_ERR_SHARE
                            ? error
                            : static_cast<DWORD>(result);
    return Out::failure("Could not open the address: " + win::error_text(cause));
  }
  return std::monostate{};
}

}  // namespace brisvane::platform
