/*
 * Derives an identifier for a machine and user and keeps it in a cache file. get_device_id passes
 * the cache path and a fingerprint function to obtain_device_id, which returns an acceptable
 * cached ID or else hashes the fingerprint and tries to save the result. Environment access is a
 * parameter of the derivations, so they can run on supplied values. The legacy derivation stands
 * apart and does not use the cache.
 */
#include "account/device_identity.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "account/device_hashes.hpp"
#include "platform/arguments.hpp"
#include "platform/folders.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

// First field of the hashed text, so a new version string gives new IDs wherever no cached one is
// found.
constexpr std::string_view kFingerprintVersion = "brisvane-device-v2";
// The length of a legacy ID, "dev_" plus 16 digits; current ones have 4 + 32 = 36 characters.
constexpr std::size_t kMinCachedIdBytes = 20;

// Compared after lower-casing, so entries must be in lower case to match.
constexpr std::array<std::string_view, 6> kVendorFillerValues = {
    "none", "null", "unknown", "default string", "system serial number", "to be filled by o.e.m."};

// The first variable that is set and survives normalising, else the fallback.
std::string named_value(const EnvLookup& env, const char* first, const char* second,
                        std::string_view fallback) {
  for (const char* name : {first, second}) {
    if (auto raw = env(name)) {
      // A variable holding only filler, such as "Unknown", counts as unset and the second name is
      // tried.
      if (auto value = normalise_machine_value(*raw)) return *value;
    }
  }
  return std::string(fallback);
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
  return platform::environment_variable(name);
}

std::optional<std::string> normalise_machine_value(std::string_view raw) {
  std::string text = util::trim(raw);
  const auto first = text.find_first_not_of('"');
  // Covers both an empty text and one made up only of quotes.
  if (first == std::string::npos) return std::nullopt;
  // For "ab" in quotes, first is 1 and the last other character is at 2, so the length is 2 - 1 +
  // 1 = 2.
  text = text.substr(first, text.find_last_not_of('"') - first + 1);
  text = util::to_lower(text);
  if (text.empty()) return std::nullopt;
  for (const auto filler : kVendorFillerValues) {
    if (text == filler) return std::nullopt;
  }
  // Rejects placeholder serials and UUIDs made of zeros, with or without dashes and spaces.
  if (text.find_first_not_of("0- ") == std::string::npos) return std::nullopt;
  return text;
}

// The text is hashed as a whole, so the order of fields, the separators and the prefixes must stay
// as they are for a machine to keep its derived ID.
std::string fingerprint_text(const EnvLookup& env, const platform::MachineValues& machine) {
  std::string text(kFingerprintVersion);
  text += "|" + named_value(env, "COMPUTERNAME", "HOSTNAME", "unknown-pc");
  text += "|" + named_value(env, "USERNAME", "USER", "unknown-user");
  const std::pair<const char*, const std::optional<std::string>*> parts[] = {
      {"machine_guid=", &machine.machine_guid},
      {"system_uuid=", &machine.system_uuid},
      {"bios_serial=", &machine.bios_serial},
      {"baseboard_serial=", &machine.baseboard_serial},
  };
  // Missing or filler values are left out, unlike the two names above, which have fallbacks. The
  // prefix keeps a system UUID from being taken for a machine GUID when only one is present.
  for (const auto& [name, raw] : parts) {
    if (!*raw) continue;
    if (auto value = normalise_machine_value(**raw)) text += "|" + std::string(name) + *value;
  }
  return text;
}

std::string device_id_from_fingerprint(std::string_view fingerprint) {
  return "dev_" + to_hex(fnv1a_128(fingerprint));
}

// Uses the variables as given, without normalising: "PC1" and "pc1" lead to different IDs here but
// to the same one in the current derivation.
std::string legacy_device_id(const EnvLookup& env) {
  auto pick = [&env](const char* first, const char* second) {
    if (auto value = env(first)) return *value;
    if (auto value = env(second)) return *value;
    return std::string("unknown");
  };
  // A string hashed the way the older derivation did: its bytes, then one 0xFF byte.
  std::string text = pick("COMPUTERNAME", "HOSTNAME") + ":" + pick("USERNAME", "USER");
  text.push_back(static_cast<char>(0xff));
  return "dev_" + to_hex(siphash_1_3(text, 0, 0));
}

std::string legacy_device_id() {
  return legacy_device_id(process_env);
}

std::optional<std::string> accept_cached_device_id(std::string_view content) {
  std::string id = util::trim(content);
  if (id.size() < kMinCachedIdBytes || !id.starts_with("dev_")) return std::nullopt;
  return id;
}

// Without a local data folder there is no cache, and the ID is derived on each call.
std::optional<std::filesystem::path> device_id_cache_file() {
  auto base = platform::local_data_dir();
  if (!base) return std::nullopt;
  return base.value() / "Brisvane" / "device_id_v2.txt";
}

std::string obtain_device_id(const std::optional<std::filesystem::path>& cache_file,
                             const std::function<std::string()>& fingerprint) {
  if (cache_file) {
    std::ifstream in(*cache_file, std::ios::binary);
    std::ostringstream content;
    // Streaming an empty file sets the fail bit, so it is treated like a missing one.
    if (in && (content << in.rdbuf())) {
      const std::string text = content.str();
      // A file that is not UTF-8 text is no cached ID.
      if (util::sanitize_utf8(text) == text) {
        // A cached ID wins over the fingerprint, so renaming the computer does not change the ID
        // while the file remains.
        if (auto cached = accept_cached_device_id(text)) return *cached;
      }
    }
  }
  std::string id = device_id_from_fingerprint(fingerprint());
  if (cache_file) {
    // Failures to create the folder or write the file are not reported: the caller still gets the
    // ID, and a later call can derive it again.
    std::error_code ignored;
    std::filesystem::create_directories(cache_file->parent_path(), ignored);
    std::ofstream out(*cache_file, std::ios::binary | std::ios::trunc);
    out << id;
  }
  return id;
}

std::string get_device_id() {
  // The lambda delays reading the machine values until the cache has yielded nothing.
  return obtain_device_id(device_id_cache_file(), [] {
    return fingerprint_text(process_env, platform::read_machine_values());
  });
}

}  // namespace brisvane::account
