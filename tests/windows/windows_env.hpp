#pragma once

// Helpers of the Windows tests: environment variables set for one scope (through the wide
// interface, which is what the program reads), a fresh temporary folder, and what the runner
// script hands over about the Linux side (the simulator, the stand-in PowerShell).

#include <windows.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/windows_text.hpp"

namespace brisvane::wintest {

class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const std::optional<std::wstring>& value) : name_(name) {
    old_ = platform::win::environment(name);
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }
  ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            (L"brisvane-test-" + std::to_wstring(random()) + L" folder");
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A value the runner script set; empty when it did not.
inline std::string given(const wchar_t* name) {
  return platform::win::narrow(platform::win::environment(name).value_or(L""));
}

}  // namespace brisvane::wintest
