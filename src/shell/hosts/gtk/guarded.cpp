#include "shell/hosts/gtk/guarded.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace brisvane::shell::desktop {

void log_callback_failure(const char* where) noexcept {
  const std::type_info* type = abi::__cxa_current_exception_type();
  int status = -1;
  char* readable =
      type != nullptr ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
  const char* name = readable != nullptr ? readable : type != nullptr ? type->name() : "unknown";
  std::fprintf(stderr, "brisvane: %s failed with %s\n", where, name);
  std::free(readable);
}

}  // namespace brisvane::shell::desktop
