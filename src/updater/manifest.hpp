#pragma once

// The update manifest: one JSON document at the update_manifest_url setting naming the newest
// release and, per platform, where its package is and the package's minisign signature. The
// format is described in README.md beside this file.

#include <map>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace brisvane::updater {

struct PlatformPackage {
  std::string url;        // http or https
  std::string signature;  // the signature file's text (decoded from the manifest's Base64)
};

struct Manifest {
  std::string version;
  std::string notes;     // release notes, may be empty
  std::string pub_date;  // publication date as given (RFC 3339), may be empty
  std::map<std::string, PlatformPackage, std::less<>> platforms;
};

// The platform name of this build in a manifest: "linux-x86_64", "linux-aarch64",
// "windows-x86_64".
std::string_view this_platform();

// Parses the manifest; the error says which member is missing or wrong.
util::Result<Manifest, std::string> parse_manifest(std::string_view text);

}  // namespace brisvane::updater
