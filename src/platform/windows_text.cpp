/*
 * Converts text between UTF-8 and the UTF-16 that the wide Windows calls use, and builds on those
 * calls to read system error messages and environment variables.
 */
#include "platform/windows_text.hpp"

#include "util/utf8.hpp"

namespace brisvane::platform::win {

std::wstring wide(std::string_view utf8) {
  const std::u16string s = util::utf8_to_utf16(utf8);
  return std::wstring(s.begin(), s.end());
}

std::string narrow(std::wstring_view utf16) {
  return util::utf16_to_utf8(std::u16string(utf16.begin(), utf16.end()));
}

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, so it is released with
// LocalFree once narrow has copied it. Trailing dots go as well as line ends.
std::string error_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD got = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (got > 0 && text != nullptr) out = narrow(std::wstring_view(text, got));
  if (text != nullptr) LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out.empty() ? "error " + std::to_string(code) : out;
}

std::optional<std::wstring> environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), size);
  // The first call's size counts the terminating null, so a set but empty variable gives size 1,
  // then got 0, and comes back as "". A result of size or more means the value grew between the
  // calls.
  if (got == 0 || got >= size) return got == 0 ? std::optional<std::wstring>(L"") : std::nullopt;
  value.resize(got);
  return value;
}

}  // namespace brisvane::platform::win
