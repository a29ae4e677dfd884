#include <cstdlib>
#include <string_view>

#include "platform/helper_environment.hpp"

extern char** environ;

namespace brisvane::platform {

namespace {

// Written only by set_for_helpers, which runs before any other thread starts.
std::vector<std::string>& helper_only_names() {
  static std::vector<std::string> names;
  return names;
}

bool is_helper_only(std::string_view entry) {
  const auto equals = entry.find('=');
  const std::string_view name = entry.substr(0, equals);
  for (const auto& helper_only : helper_only_names()) {
    if (name == helper_only) return true;
  }
  return false;
}

}  // namespace

void set_for_helpers(const char* name, const char* value) {
  if (std::getenv(name) != nullptr) return;
  ::setenv(name, value, 1);
  helper_only_names().emplace_back(name);
}

ProgramEnvironment::ProgramEnvironment() {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!is_helper_only(*entry)) entries_.emplace_back(*entry);
  }
  for (auto& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

}  // namespace brisvane::platform
