/*
 * Fetches a URL with libcurl into either a string or a file. Both public functions set up a Sink
 * with one target and a byte limit, then call transfer, which runs a single blocking GET. During
 * it libcurl hands each block to store, which counts, checks and keeps it. Failures inside store
 * are left as flags in the Sink, and transfer turns them into error texts once libcurl has
 * returned.
 */
#include "updater/download.hpp"

#include <curl/curl.h>

#include <fstream>
#include <memory>

namespace brisvane::updater {
namespace {

using TextResult = util::Result<std::string, std::string>;
using FileResult = util::Result<Downloaded, std::string>;

// What the write callback stores into; it never throws through libcurl's C frames.
struct Sink {
  // Exactly one of text and file is set; store falls back to text when file is null, without
  // checking it.
  std::string* text = nullptr;
  std::ofstream* file = nullptr;
  std::uint64_t received = 0;
  std::uint64_t max_bytes = 0;
  bool too_large = false;
  bool write_failed = false;
};

// Returning fewer bytes than were offered makes libcurl abort the transfer, so each failure path
// sets its flag and returns 0.
std::size_t store(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  // Counted before storing, so a block that crosses the limit is dropped whole: with a limit of
  // 100 and 60 bytes held, a block of 50 gives 110 and stops the transfer. Exactly 100 is
  // accepted.
  sink.received += bytes;
  if (sink.received > sink.max_bytes) {
    sink.too_large = true;
    return 0;
  }
  if (sink.file != nullptr) {
    if (!sink.file->write(data, static_cast<std::streamsize>(bytes))) {
      sink.write_failed = true;
      return 0;
    }
    return bytes;
  }
  // Growing the string can throw when memory runs out.
  try {
    sink.text->append(data, bytes);
  } catch (...) {
    sink.write_failed = true;
    return 0;
  }
  return bytes;
}

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// One GET into `sink`; empty on success, else why it failed.
std::string transfer(const std::string& url, Sink& sink, const DownloadLimits& limits,
                     std::uint64_t max_bytes) {
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return "libcurl could not start a transfer";
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Without this an error page, such as the body of a 404, would be stored as if it were the
  // download.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
  // This can refuse an announced length before the body arrives; the count in store covers a body
  // whose length was not announced.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, store);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Brisvane updater");
  const CURLcode code = curl_easy_perform(e);
  // The flags are tested before the general code, since an abort by store reaches here only as a
  // write error that does not say why.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return "the download is larger than " + std::to_string(max_bytes) + " bytes";
  }
  if (sink.write_failed) return "the download could not be stored";
  if (code == CURLE_PARTIAL_FILE) return "the download ended early";
  if (code != CURLE_OK) {
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      long status = 0;
      curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
      return "the server answered HTTP " + std::to_string(status);
    }
    // The buffer holds the more detailed text but may be left empty, so the generic text for the
    // code stands in.
    return error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
  }
  return {};
}

}  // namespace

TextResult fetch_text(const std::string& url, const DownloadLimits& limits) {
  std::string text;
  Sink sink{.text = &text, .max_bytes = limits.max_text_bytes};
  auto failure = transfer(url, sink, limits, limits.max_text_bytes);
  if (!failure.empty()) return TextResult::failure(std::move(failure));
  return text;
}

FileResult download_to_file(const std::string& url, const std::filesystem::path& file,
                            const DownloadLimits& limits) {
  // Opened before the transfer, so an existing file is emptied even if the download then fails.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return FileResult::failure("cannot create " + file.string());
  Sink sink{.file = &out, .max_bytes = limits.max_bytes};
  auto failure = transfer(url, sink, limits, limits.max_bytes);
  // A full disk may show only when the buffered rest is written out.
  out.close();
  // An earlier failure keeps its text, as it is nearer to the cause.
  if (!out && failure.empty()) failure = "the download could not be stored";
  if (!failure.empty()) return FileResult::failure(std::move(failure));
  return Downloaded{};
}

}  // namespace brisvane::updater
