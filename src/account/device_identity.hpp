#pragma once

// The device ID: a hash of stable properties of the machine and its user, so operators can tell
// machines apart (and ban one) without any of those properties being readable. It is cached in a
// file because a hardware query may answer differently on a later start; the cached ID wins.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine_identity.hpp"

namespace brisvane::account {

// An environment variable's value, or nothing when it is not set. Tests hand in a table.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

// Trimmed, outer double quotes removed, lower-cased; nothing for an empty value, a filler value
// that firmware vendors leave in ("to be filled by o.e.m.", "none", ...) or one made only of
// "0", "-" and blanks.
std::optional<std::string> normalise_machine_value(std::string_view raw);

// The parts present, joined with "|": the fixed version text, computer name, user name and the
// machine values that survive normalising, each named.
std::string fingerprint_text(const EnvLookup& env, const platform::MachineValues& machine);

// "dev_" and the 128-bit FNV-1a hash of the fingerprint as 32 hex digits.
std::string device_id_from_fingerprint(std::string_view fingerprint);

// The older ID: "dev_" and the SipHash-1-3 of "computer:user" (as found, not normalised) with a
// closing 0xFF byte, as 16 hex digits. Device records keep it so old records can be related.
std::string legacy_device_id(const EnvLookup& env);
std::string legacy_device_id();

// A cached ID is used when, trimmed, it starts with "dev_" and is at least 20 bytes long; an ID
// written by an older derivation may differ in form and is still this machine's ID.
std::optional<std::string> accept_cached_device_id(std::string_view content);

// <local data folder>/Brisvane/device_id_v2.txt; nothing when the folder cannot be named.
std::optional<std::filesystem::path> device_id_cache_file();

// The cached ID when acceptable; else derives it from `fingerprint`, writes it to the cache (a
// failure to write is ignored: the ID is derived again next time) and returns it. Never fails.
std::string obtain_device_id(const std::optional<std::filesystem::path>& cache_file,
                             const std::function<std::string()>& fingerprint);

// The program's device ID: this machine, this process's environment, the user's cache file.
std::string get_device_id();

}  // namespace brisvane::account
