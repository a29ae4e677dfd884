#pragma once

// UTF-8 <-> UTF-16 for the wide-character Windows interfaces, and the system's words for an
// error code.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace brisvane::platform::win {

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// FormatMessage's text for `code`, without the line end; "error N" when it has none.
std::string error_text(DWORD code);

// The value of an environment variable, read through the wide interface so a name or value
// outside the ANSI code page comes through whole. Absent when unset.
std::optional<std::wstring> environment(const wchar_t* name);

}  // namespace brisvane::platform::win
