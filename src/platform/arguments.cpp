/*
 * On Windows, text is read wide and narrowed into owned strings; elsewhere the C runtime's bytes
 * are copied unchanged.
 */
#include "platform/arguments.hpp"

#include <cstdlib>

#ifdef _WIN32
// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "platform/windows_text.hpp"
#endif

namespace brisvane::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // A null result falls through to the argv copy below.
  if (wide != nullptr) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(win::narrow(wide[i]));
    // One block holds the array and its strings, so a single free follows the copying.
    LocalFree(wide);
    return out;
  }
#endif
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_variable(const char* name) {
#ifdef _WIN32
  const std::wstring wide_name = win::wide(name);
  auto value = win::environment(wide_name.c_str());
  if (!value) return std::nullopt;
  return win::narrow(*value);
#else
  const char* value = std::getenv(name);
  // A variable set to nothing yields an empty string, not nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
#endif
}

}  // namespace brisvane::platform
