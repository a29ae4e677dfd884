/*
 * Turns the update manifest's JSON text into a Manifest, or into a message naming the member that
 * stopped it. parse_manifest takes the version first, then the optional texts, then each platform
 * entry, and returns at the first problem, so one bad platform entry rejects the whole manifest,
 * even for builds on other platforms. Signatures leave here decoded from Base64, but their inner
 * layout is not looked at.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "util/base64.hpp"

namespace brisvane::updater {
namespace {

using Json = nlohmann::json;
using Failure = util::Result<Manifest, std::string>;

bool is_web_address(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace

std::string_view this_platform() {
#if defined(_WIN32)
  return "windows-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

util::Result<Manifest, std::string> parse_manifest(std::string_view text) {
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions turned off, a syntax error comes back as a discarded value, so it has to be
  // tested for. The object test also refuses valid JSON such as an array or a bare number.
  if (document.is_discarded() || !document.is_object()) {
    return Failure::failure("the update manifest is not a JSON object");
  }
  Manifest manifest;
  const auto version = document.find("version");
  if (version == document.end() || !version->is_string() || version->get<std::string>().empty()) {
    return Failure::failure("the update manifest has no \"version\" text");
  }
  manifest.version = version->get<std::string>();
  for (const auto& [key, member] :
       {std::pair{"notes", &Manifest::notes}, std::pair{"pub_date", &Manifest::pub_date}}) {
    const auto found = document.find(key);
    // Absent and null mean the same here and leave the member empty; a value of another type is an
    // error.
    if (found == document.end() || found->is_null()) continue;
    if (!found->is_string()) {
      return Failure::failure(std::string("the update manifest's \"") + key + "\" is not a text");
    }
    manifest.*member = found->get<std::string>();
  }
  const auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) {
    return Failure::failure("the update manifest has no \"platforms\" object");
  }
  for (const auto& [name, entry] : platforms->items()) {
    const auto where = "the update manifest's platform \"" + name + "\"";
    if (!entry.is_object()) return Failure::failure(where + " is not an object");
    const auto url = entry.find("url");
    if (url == entry.end() || !url->is_string() || !is_web_address(url->get<std::string>())) {
      return Failure::failure(where + " has no http or https \"url\"");
    }
    const auto signature = entry.find("signature");
    if (signature == entry.end() || !signature->is_string()) {
      return Failure::failure(where + " has no \"signature\" text");
    }
    auto decoded = util::base64_decode(signature->get<std::string>());
    if (!decoded) return Failure::failure(where + " has a \"signature\" that is not Base64");
    // Object keys are unique after parsing, so emplace does not meet a name twice.
    manifest.platforms.emplace(name, PlatformPackage{url->get<std::string>(), std::move(*decoded)});
  }
  return manifest;
}

}  // namespace brisvane::updater
