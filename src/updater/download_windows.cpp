// Downloads on Windows, through the program's WinHTTP client: redirects (at most five, web
// addresses only) are followed here, and the size limits are checked on what arrived.

#include <fstream>

#include "net/http_client.hpp"
#include "updater/download.hpp"

namespace brisvane::updater {

namespace {

using TextResult = util::Result<std::string, std::string>;
using FileResult = util::Result<Downloaded, std::string>;

bool is_web_address(const std::string& url) {
  auto starts = [&](const char* prefix) {
    const std::string p(prefix);
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      // Adding 32 turns an ASCII capital into its small letter, 'H' (72) into 'h' (104); other
      // characters stay as they are, whatever the locale.
      const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] + 32) : url[i];
      if (c != p[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

TextResult fetch(std::string url, const DownloadLimits& limits, std::uint64_t max_bytes) {
  net::ClientOptions options;
  options.connect_timeout = limits.connect_timeout;
  // The client is given a total time instead of a stall time: the default of 30 seconds becomes
  // 600,000 milliseconds, or ten minutes.
  options.total_timeout =
      std::chrono::duration_cast<std::chrono::milliseconds>(limits.stall_timeout * 20);
  auto client = net::HttpClient::create(options);
  if (!client) return TextResult::failure("WinHTTP could not start a transfer");
  for (int redirects = 0;; ++redirects) {
    // Inside the loop so that each redirect target is checked as well as the first address. A
    // Location without a scheme, such as "/file", is refused here.
    if (!is_web_address(url)) return TextResult::failure("not a web address: " + url);
    auto outcome = client->get(url, {{"User-Agent", "Brisvane updater"}});
    if (!outcome) return TextResult::failure(outcome.error().description);
    auto& response = outcome.value();
    if (response.status >= 300 && response.status < 400 && response.headers.count("location")) {
      // Counts the redirects already followed: the fifth is still taken, and a sixth fails, so at
      // most six requests are made.
      if (redirects == 5) return TextResult::failure("too many redirects");
      url = response.headers.at("location");
      continue;
    }
    if (response.status >= 400) {
      return TextResult::failure("the server answered HTTP " + std::to_string(response.status));
    }
    if (response.body.size() > max_bytes) {
      return TextResult::failure("the download is larger than " + std::to_string(max_bytes) +
                                 " bytes");
    }
    // The response is a reference into outcome, so without the move the whole body would be
    // copied.
    return std::move(response.body);
  }
}

}  // namespace

TextResult fetch_text(const std::string& url, const DownloadLimits& limits) {
  return fetch(url, limits, limits.max_text_bytes);
}

FileResult download_to_file(const std::string& url, const std::filesystem::path& file,
                            const DownloadLimits& limits) {
  // The whole body is held in memory before the file is opened, so a failed transfer leaves an
  // existing file untouched.
  auto body = fetch(url, limits, limits.max_bytes);
  if (!body) return FileResult::failure(body.error());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return FileResult::failure("cannot create " + file.string());
  out.write(body.value().data(), static_cast<std::streamsize>(body.value().size()));
  // Closing writes out what is still buffered, so the stream is tested only afterwards; that one
  // test covers both the write and the close.
  out.close();
  if (!out) return FileResult::failure("the download could not be stored");
  return Downloaded{};
}

}  // namespace brisvane::updater
