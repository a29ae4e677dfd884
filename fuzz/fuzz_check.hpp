#pragma once

// What every fuzz target shares: a property check that stops the run with the property's text,
// so libFuzzer saves the input that broke it like any crash.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace brisvane::fuzz {

inline void require(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::abort();
}

}  // namespace brisvane::fuzz
