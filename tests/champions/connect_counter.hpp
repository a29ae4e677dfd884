#pragma once

// Counts connection attempts this test program makes to one loopback port, whoever makes them
// (libcurl included): the program defines connect() itself, ahead of the C library's in symbol
// lookup, counts, and passes every call on. A refused attempt reaches no server that could count
// it, so this is the only way to see how often an unreachable host was tried.

#include <cstddef>

namespace brisvane::champions::testing {

// Starts counting attempts to 127.0.0.1:`port` from zero.
void count_connects_to(int port);
std::size_t connects_counted();

}  // namespace brisvane::champions::testing
