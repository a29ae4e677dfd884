#pragma once

// Fetching the manifest and the package with libcurl: http and https only (redirects too),
// the system's trust store, a size limit, and a stall limit instead of a total one, so a large
// package on a slow line is not cut off while a dead one is.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace brisvane::updater {

struct DownloadLimits {
  std::chrono::milliseconds connect_timeout{10'000};
  // A transfer that moves less than one byte a second for this long is given up.
  std::chrono::seconds stall_timeout{30};
  std::uint64_t max_bytes = 512ULL * 1024 * 1024;  // a package
  std::uint64_t max_text_bytes = 1024 * 1024;      // a manifest
};

struct Downloaded {};

// The whole body of `url`, at most max_text_bytes; an HTTP status of 400 or more is an error.
util::Result<std::string, std::string> fetch_text(const std::string& url,
                                                  const DownloadLimits& limits);

// Writes the body of `url` into `file` (created or replaced). A body that ends before its
// announced length, or passes the size limit, is an error; `file` may then hold part of it.
util::Result<Downloaded, std::string> download_to_file(const std::string& url,
                                                       const std::filesystem::path& file,
                                                       const DownloadLimits& limits);

}  // namespace brisvane::updater
