#pragma once

// One line on stderr for a failure caught at a thread entry or a pool task, so the process goes
// on and the cause is still on record.

#include <string>
#include <string_view>

namespace brisvane::shell {

// The exception being handled as one line of text: its message with line breaks and control
// characters replaced and cut to a few hundred bytes, or "unknown error". Call inside a catch.
std::string current_exception_text() noexcept;

// Writes "brisvane: <where> failed: <current_exception_text()>" to stderr. Call inside a catch.
void log_current_exception(std::string_view where) noexcept;

}  // namespace brisvane::shell
