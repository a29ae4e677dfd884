#pragma once

// GLib and WebKit call back into this program through C frames, which an exception must never
// cross (it would end the process through std::terminate). Every such callback runs its body
// through guarded(): a failure becomes one line on stderr and the callback's own error value.

#include <type_traits>
#include <utility>

namespace brisvane::shell::desktop {

// Logs the exception being handled as one stderr line naming `where` and the exception's type;
// never its text, which may carry what the page or a server sent.
void log_callback_failure(const char* where) noexcept;

// Runs `body` and gives its result; on an exception, logs it and gives `failed`.
template <typename Body, typename Result = std::invoke_result_t<Body&>>
requires(!std::is_void_v<Result>) Result guarded(const char* where, Result failed, Body&& body)
noexcept {
  try {
    return body();
  } catch (...) {
    log_callback_failure(where);
    return failed;
  }
}

template <typename Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void guarded(const char* where, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    log_callback_failure(where);
  }
}

}  // namespace brisvane::shell::desktop
