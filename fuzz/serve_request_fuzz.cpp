// Serve mode's request handling: the request head as any local process may send it, read by the
// same HTTP parser the server uses, routed by the same rules, and an icon path looked up in a
// real cache folder. Whatever the bytes, a route that serves anything had every check pass.

#include <unistd.h>

#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_check.hpp"
#include "shell/hosts/art_files.hpp"
#include "shell/hosts/serve/serve_route.hpp"

namespace http = boost::beast::http;
using brisvane::fuzz::require;
using brisvane::shell::RequestHead;
using brisvane::shell::RouteKind;

namespace {

// These three are what serve_route is configured with, and the checks below compare against the
// same values.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
constexpr int kPort = 8080;
constexpr std::uint64_t kMaxBody = 1 << 20;

// A data folder with one cached icon and, beside the cache, a file no request may reach.
const std::filesystem::path& data_dir() {
  // The folder is built once, on first use, and reused for every later input. The process id in
  // its name keeps parallel runs apart. Each temporary stream closes at the end of its statement,
  // so the contents are written before any lookup. The two files differ in content, so the bytes
  // alone tell which one was read.
  static const std::filesystem::path dir = [] {
    const auto base = std::filesystem::temp_directory_path() /
                      ("brisvane-fuzz-serve-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "champion-cache" / "14.1.1");
    std::ofstream(base / "champion-cache" / "14.1.1" / "Ahri.png") << "icon";
    std::ofstream(base / "secret.png") << "secret";
    return base;
  }();
  return dir;
}

std::optional<std::string_view> header(const http::request<http::empty_body>& req,
                                       std::string_view name) {
  // Beast matches field names without regard to case. An absent field gives no value, while a
  // present but empty one gives an empty view; the view points into the request.
  const auto found = req.find(boost::beast::string_view(name.data(), name.size()));
  if (found == req.end()) return std::nullopt;
  return std::string_view(found->value().data(), found->value().size());
}

bool host_allowed(const std::optional<std::string_view>& host) {
  // A missing Host equals neither text and so fails. The port is written out here and in
  // origin_allowed, so both must change together with kPort.
  return host == "127.0.0.1:8080" || host == "localhost:8080";
}

bool origin_allowed(const std::optional<std::string_view>& origin) {
  // Unlike Host, a missing Origin passes; one that is present must match exactly, so the text
  // "null" fails.
  return !origin || origin == "http://127.0.0.1:8080" || origin == "http://localhost:8080";
}

bool inside_cache(const std::filesystem::path& file) {
  std::error_code ec;
  const auto cache = std::filesystem::canonical(data_dir() / "champion-cache", ec);
  const auto resolved = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  // Both paths are resolved first, so links and dot segments cannot hide the real place. For
  // secret.png the relative path is ../secret.png, whose first part fails the test; for the icon
  // it starts with 14.1.1.
  const auto relative = resolved.lexically_relative(cache);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::request_parser<http::empty_body> parser;
  // With eager off the parser stops at the end of the head, so body bytes after it are not
  // consumed.
  parser.eager(false);
  parser.header_limit(16 * 1024);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  // An incomplete head, a malformed one or one over the limit ends the input here, before routing.
  if (ec || !parser.is_header_done()) return 0;

  const auto& req = parser.get();
  // The method, target and header fields are views into the parser's message, so the parser must
  // outlive head.
  RequestHead head;
  head.method = std::string_view(req.method_string().data(), req.method_string().size());
  head.target = std::string_view(req.target().data(), req.target().size());
  head.host = header(req, "Host");
  head.origin = header(req, "Origin");
  head.token_header = header(req, "X-Brisvane-Token");
  if (const auto length = parser.content_length()) head.content_length = *length;
  head.chunked = parser.chunked();

  const auto route = brisvane::shell::serve_route(head, {kToken, kPort, kMaxBody});
  if (route.kind == RouteKind::refuse) {
    require(
        route.status == 400 || route.status == 403 || route.status == 404 || route.status == 413,
        "a refusal has one of the four statuses");
    return 0;
  }
  require(host_allowed(head.host), "only a request to our own address is served");
  require(origin_allowed(head.origin), "no foreign page is served");

  // Events and icons are checked against the token in the query, the bridge and window calls
  // against the one in the header.
  const auto query_token = brisvane::shell::query_parameter(head.target, "token");
  switch (route.kind) {
    case RouteKind::bridge_call:
      require(head.method == "POST", "the bridge takes POST only");
      require(head.token_header == kToken, "a bridge call carries the token");
      // A length of exactly 1048576 passes and 1048577 does not; a request that declares no length
      // is outside this check.
      require(!head.content_length || *head.content_length <= kMaxBody,
              "a declared body over the cap is refused unread");
      break;
    case RouteKind::window_calls:
      require(head.token_header == kToken, "the window calls need the token");
      break;
    case RouteKind::events:
      require(query_token == kToken, "the event stream needs the token");
      break;
    case RouteKind::art: {
      require(query_token == kToken, "an icon needs the token");
      // A path that yields no file is a valid outcome and leaves nothing more to check.
      if (const auto file = brisvane::shell::read_art_file(data_dir(), route.path)) {
        require(inside_cache(route.path), "only files inside the icon cache are read");
        require(file->bytes == "icon", "the one cached icon is what is read");
      }
      break;
    }
    case RouteKind::page:
    case RouteKind::asset:
      require(head.method == "GET" || head.method == "HEAD", "files are read, never written");
      break;
    // Refusals returned before the switch, so this case only completes the list of kinds.
    case RouteKind::refuse:
      break;
  }
  return 0;
}
