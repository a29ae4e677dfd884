#include "shell/bridge/failure_log.hpp"

#include <cstdio>
#include <exception>

namespace brisvane::shell {
namespace {

constexpr std::size_t kMaxText = 300;

}  // namespace

std::string current_exception_text() noexcept {
  try {
    std::string text;
    try {
      throw;
    } catch (const std::exception& error) {
      text = error.what();
    } catch (...) {
      return "unknown error";
    }
    if (text.size() > kMaxText) text.resize(kMaxText);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return text;
  } catch (...) {
    return "unknown error";
  }
}

void log_current_exception(std::string_view where) noexcept {
  const std::string text = current_exception_text();
  std::fprintf(stderr, "brisvane: %.*s failed: %s\n", static_cast<int>(where.size()), where.data(),
               text.c_str());
}

}  // namespace brisvane::shell
