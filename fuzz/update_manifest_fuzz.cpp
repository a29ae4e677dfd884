// The update host's answers: the manifest's text, the signature files it carries, and a key as a
// settings file gives it. All come from outside the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

using brisvane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)brisvane::updater::parse_public_key(text);
  (void)brisvane::updater::version_value(text);
  if (const auto signature = brisvane::updater::parse_signature(text)) {
    require(signature.value().trusted_comment.find('\n') == std::string::npos,
            "a trusted comment is one line");
  }

  const auto manifest = brisvane::updater::parse_manifest(text);
  if (!manifest) {
    require(manifest.error().starts_with("the update manifest"), "an error names the manifest");
    return 0;
  }
  require(!manifest.value().version.empty(), "a manifest has a version");
  // The version always compares, however it is written.
  require(!brisvane::updater::is_newer(manifest.value().version, manifest.value().version),
          "a version is not newer than itself");
  for (const auto& [name, package] : manifest.value().platforms) {
    require(package.url.starts_with("https://") || package.url.starts_with("http://"),
            "a package address is http or https");
    (void)brisvane::updater::parse_signature(package.signature);
  }
  return 0;
}
