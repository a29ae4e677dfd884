#include "net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "net/curl_receive.hpp"
#include "net/http_headers.hpp"

namespace brisvane::net {

namespace {

using detail::has_header;
using detail::legal_header;
using detail::lower_ascii;

// curl_global_init is not thread-safe, and curl_easy_init would otherwise run it implicitly from
// whichever thread builds the first client.
bool global_init() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { curl_slist_free_all(list); }
  bool append(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) return false;
    list = next;
    return true;
  }
};

}  // namespace

struct HttpClient::Impl {
  CURL* handle = nullptr;
  ClientOptions options;
  std::int64_t connections = 0;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Impl() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }

  // Settings that hold for every request of this client, set once so the connection cache of the
  // handle stays valid between requests.
  void configure() {
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Loopback servers (the League client, test fakes) are never reached through a proxy that
    // the environment may name.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.trust == Trust::pinned_root) {
      curl_blob blob{};
      blob.data = options.pinned_root_pem.data();
      blob.len = options.pinned_root_pem.size();
      blob.flags = CURL_BLOB_COPY;
      curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
      // The blob is the only anchor: no bundle file, no certificate folder.
      curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, detail::receive_body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, detail::receive_header);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, detail::receive_connection);
  }
};

std::optional<HttpClient> HttpClient::create(ClientOptions options) {
  if (!global_init()) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->handle = curl_easy_init();
  if (impl->handle == nullptr) return std::nullopt;
  impl->options = std::move(options);
  impl->configure();
  return HttpClient(std::move(impl));
}

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Outcome HttpClient::send(const Request& request) {
  auto failure = [](TransportErrorKind kind, std::string description) {
    return Outcome::failure(TransportError{kind, std::move(description)});
  };
  if (!impl_) return failure(TransportErrorKind::other, "HTTP client was moved from");
  if (impl_->options.trust == Trust::pinned_root && impl_->options.pinned_root_pem.empty()) {
    // An empty blob would leave libcurl on its default bundle, letting public roots vouch for a
    // connection that must trust only its own root.
    return failure(TransportErrorKind::other, "no pinned root certificate configured");
  }

  HeaderList header_list;
  for (const auto& header : request.headers) {
    if (!legal_header(header)) {
      return failure(TransportErrorKind::other,
                     "header is not a legal header value: " +
                         std::string(header.first.substr(0, header.first.find_first_of("\r\n"))));
    }
    // "Name;" is libcurl's form for a header with an empty value; "Name:" would remove it.
    const std::string line =
        header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
    if (!header_list.append(line)) return failure(TransportErrorKind::other, "out of memory");
  }
  const bool with_body =
      request.body.has_value() || request.method == Method::post || request.method == Method::patch;
  // Without a content type of the caller's, libcurl would label every POST body as a form.
  if (with_body && !has_header(request.headers, "content-type") &&
      !header_list.append("Content-Type:")) {
    return failure(TransportErrorKind::other, "out of memory");
  }
  // libcurl waits up to a second for "100 Continue" before sending a larger body; servers here
  // answer the request directly.
  if (!has_header(request.headers, "expect") && !header_list.append("Expect:")) {
    return failure(TransportErrorKind::other, "out of memory");
  }

  CURL* h = impl_->handle;
  detail::Received received;
  impl_->error_buffer[0] = '\0';

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.list);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &received);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &received);

  // Every method-related option is set on every request: the handle is reused, and whatever the
  // previous request set would otherwise carry over.
  curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
  if (with_body) {
    static const char kEmpty[] = "";
    const std::size_t size = request.body ? request.body->size() : 0;
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body ? request.body->data() : kEmpty);
  } else {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  switch (request.method) {
    case Method::get:
    case Method::post:
      break;
    case Method::patch:
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PATCH");
      break;
    case Method::del:
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
  }

  const CURLcode code = curl_easy_perform(h);

  long opened = 0;
  if (curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK) {
    impl_->connections += opened;
  }
  // The list and the received buffers die with this call; the handle must not point at them.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, nullptr);

  if (code != CURLE_OK) {
    // A connection that was made but never got through TLS reached the server all the same.
    if (opened > 0) received.server_reached = true;
    return Outcome::failure(detail::transport_error(code, impl_->error_buffer, received));
  }
  Response response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(received.body);
  response.headers = std::move(received.headers);
  return response;
}

std::int64_t HttpClient::connections_opened() const {
  return impl_ ? impl_->connections : 0;
}

}  // namespace brisvane::net
