// The HTTP client on Windows: WinHTTP, one session and one connection handle per client so the
// connection (and its TLS session) is kept alive between requests. With a pinned root the
// system's trust store is set aside: the server's chain must end at exactly that root, checked on
// every request once the connection is ready and before any answer is read.

// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <cctype>
#include <string_view>

#include "net/http_client.hpp"
#include "net/http_headers.hpp"
#include "net/pinned_root_windows.hpp"
#include "util/utf8.hpp"

namespace brisvane::net {

namespace {

using detail::has_header;
using detail::legal_header;
using detail::lower_ascii;

std::wstring wide(std::string_view utf8) {
  const std::u16string s = util::utf8_to_utf16(utf8);
  return std::wstring(s.begin(), s.end());
}

std::string narrow(std::wstring_view text) {
  return util::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const HMODULE winhttp = GetModuleHandleW(L"winhttp.dll");
  const DWORD got = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                       FORMAT_MESSAGE_FROM_SYSTEM |
                                       (winhttp != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : 0),
                                   winhttp, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (got > 0 && text != nullptr) {
    out = narrow(std::wstring_view(text, got));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
      out.pop_back();
    }
  }
  if (text != nullptr) LocalFree(text);
  return out.empty() ? "WinHTTP error " + std::to_string(code) : out;
}

struct Handle {
  HINTERNET h = nullptr;
  Handle() = default;
  explicit Handle(HINTERNET handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h(std::exchange(other.h, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(h, other.h);
    return *this;
  }
  ~Handle() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
};

// What the status callback sees during one request.
struct Progress {
  bool connected = false;       // a new connection was made
  bool server_reached = false;  // a connection (TLS included) was ready for the request
  bool refused_peer = false;    // the pinned root does not vouch for the server
  const PinnedRoot* pinned = nullptr;
  std::wstring host;
};

void CALLBACK on_status(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  auto* progress = reinterpret_cast<Progress*>(context);
  if (progress == nullptr) return;
  if (status == WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER) {
    progress->connected = true;
  } else if (status == WINHTTP_CALLBACK_STATUS_SENDING_REQUEST) {
    progress->server_reached = true;
    if (progress->pinned == nullptr) return;
    PCCERT_CONTEXT cert = nullptr;
    DWORD size = sizeof cert;
    const bool have =
        WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &size) != FALSE &&
        cert != nullptr;
    const bool trusted = have && progress->pinned->vouches_for(cert, progress->host);
    if (cert != nullptr) CertFreeCertificateContext(cert);
    if (!trusted) {
      // Closing the request handle ends the request; Windows stops it here, before it leaves,
      // while Wine still writes it out. Either way its answer is never read. What such a
      // request carries is the client's token, which every local process can read from the
      // client's command line anyway.
      progress->refused_peer = true;
      WinHttpCloseHandle(request);
    }
  }
}

const wchar_t* verb(Method method) {
  switch (method) {
    case Method::get:
      return L"GET";
    case Method::post:
      return L"POST";
    case Method::patch:
      return L"PATCH";
    case Method::del:
      return L"DELETE";
  }
  return L"GET";
}

bool is_loopback(const std::wstring& host) {
  return host == L"127.0.0.1" || host == L"localhost" || host == L"[::1]" || host == L"::1";
}

}  // namespace

struct HttpClient::Impl {
  ClientOptions options;
  Handle session;
  Handle connection;
  std::wstring connection_key;  // scheme://host:port of `connection`
  PinnedRoot pinned;
  bool pinned_ok = false;
  std::int64_t connections = 0;
};

std::optional<HttpClient> HttpClient::create(ClientOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->session = Handle(WinHttpOpen(L"Brisvane", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (impl->session.h == nullptr) return std::nullopt;
  const auto connect_ms = static_cast<int>(options.connect_timeout.count());
  const auto total_ms = static_cast<int>(options.total_timeout.count());
  WinHttpSetTimeouts(impl->session.h, connect_ms, connect_ms, total_ms, total_ms);
  WinHttpSetStatusCallback(
      impl->session.h, on_status,
      WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER | WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0);
  if (options.trust == Trust::pinned_root && !options.pinned_root_pem.empty()) {
    impl->pinned_ok = impl->pinned.load(options.pinned_root_pem);
  }
  impl->options = std::move(options);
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
  const bool pinned = impl_->options.trust == Trust::pinned_root;
  if (pinned && impl_->options.pinned_root_pem.empty()) {
    return failure(TransportErrorKind::other, "no pinned root certificate configured");
  }
  if (pinned && !impl_->pinned_ok) {
    return failure(TransportErrorKind::other, "the pinned root certificate could not be read");
  }

  std::wstring header_block;
  for (const auto& header : request.headers) {
    if (!legal_header(header)) {
      return failure(TransportErrorKind::other,
                     "header is not a legal header value: " +
                         std::string(header.first.substr(0, header.first.find_first_of("\r\n"))));
    }
    header_block += wide(header.first) + L": " + wide(header.second) + L"\r\n";
  }

  // The address, taken apart.
  const std::wstring url = wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (url.empty() || !WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
      parts.dwHostNameLength == 0) {
    return failure(TransportErrorKind::other, "URL using bad/illegal format or missing URL");
  }
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";
  if (pinned && !secure) {
    return failure(TransportErrorKind::other, "a pinned root needs an https address");
  }

  const std::wstring key =
      (secure ? L"https://" : L"http://") + host + L":" + std::to_wstring(parts.nPort);
  if (impl_->connection.h == nullptr || impl_->connection_key != key) {
    impl_->connection = Handle(WinHttpConnect(impl_->session.h, host.c_str(), parts.nPort, 0));
    impl_->connection_key = key;
    if (impl_->connection.h == nullptr) {
      return failure(TransportErrorKind::other, system_message(GetLastError()));
    }
  }

  Progress progress;
  progress.host = host;
  progress.pinned = pinned ? &impl_->pinned : nullptr;
  HINTERNET raw = WinHttpOpenRequest(impl_->connection.h, verb(request.method), path.c_str(),
                                     nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     secure ? WINHTTP_FLAG_SECURE : 0);
  if (raw == nullptr) return failure(TransportErrorKind::other, system_message(GetLastError()));
  Handle handle(raw);
  // The wait for the answer's headers has a limit of its own, unlimited unless set.
  DWORD response_limit = static_cast<DWORD>(impl_->options.total_timeout.count());
  WinHttpSetOption(raw, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_limit,
                   sizeof response_limit);
  DWORD no_redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(raw, WINHTTP_OPTION_REDIRECT_POLICY, &no_redirects, sizeof no_redirects);
  if (is_loopback(host)) {
    // Loopback servers (the League client, test fakes) are never reached through a proxy.
    WINHTTP_PROXY_INFO direct{};
    direct.dwAccessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    WinHttpSetOption(raw, WINHTTP_OPTION_PROXY, &direct, sizeof direct);
  }
  if (pinned) {
    // The system store does not know the pinned root; the status callback checks the chain
    // against it instead, before anything is sent.
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    // The system's name check reads no IP entries everywhere; the callback checks the name.
    if (is_ipv4_literal(host)) flags |= SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    WinHttpSetOption(raw, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  }
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&progress);
  WinHttpSetOption(raw, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);

  const bool with_body =
      request.body.has_value() || request.method == Method::post || request.method == Method::patch;
  const auto start = GetTickCount64();
  const std::string empty;
  const std::string& body = request.body ? *request.body : empty;
  BOOL sent = WinHttpSendRequest(
      raw, header_block.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : header_block.c_str(),
      header_block.empty() ? 0 : static_cast<DWORD>(-1L),
      with_body && !body.empty() ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA,
      with_body ? static_cast<DWORD>(body.size()) : 0,
      with_body ? static_cast<DWORD>(body.size()) : 0, 0);
  DWORD error = sent ? 0 : GetLastError();
  if (progress.refused_peer) {
    // The handle was closed by the callback; the connection behind it is never used again.
    handle.h = nullptr;
    impl_->connection = Handle();
    impl_->connection_key.clear();
    if (progress.connected) ++impl_->connections;
    return failure(TransportErrorKind::other,
                   "SSL peer certificate or SSH remote key was not OK: the server's certificate "
                   "is not signed by the pinned root");
  }
  if (sent && !WinHttpReceiveResponse(raw, nullptr)) {
    sent = FALSE;
    error = GetLastError();
  }
  if (progress.connected) ++impl_->connections;

  auto transport_failure = [&](DWORD code) {
    // A later request must not reuse a connection that failed half-way.
    impl_->connection = Handle();
    impl_->connection_key.clear();
    switch (code) {
      case ERROR_WINHTTP_TIMEOUT:
      case WSAETIMEDOUT:  // Wine reports the socket's own code
        // A host that drops connection attempts shows only as the connect limit running out;
        // that is an unreachable server, not a slow one.
        return failure(
            progress.server_reached ? TransportErrorKind::timeout : TransportErrorKind::connect,
            "Operation timed out: " + system_message(code));
      case ERROR_WINHTTP_CANNOT_CONNECT:
      case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      case ERROR_WINHTTP_CONNECTION_ERROR:
      case WSAECONNREFUSED:
        if (!progress.server_reached) {
          return failure(TransportErrorKind::connect, "Could not connect: " + system_message(code));
        }
        return failure(TransportErrorKind::other, system_message(code));
      default:
        return failure(TransportErrorKind::other, system_message(code));
    }
  };
  if (!sent) return transport_failure(error);

  Response response;
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(raw, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  response.status = static_cast<long>(status);

  size = 0;
  WinHttpQueryHeaders(raw, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr,
                      &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && size > 0) {
    std::wstring raw_headers(size / sizeof(wchar_t) + 1, L'\0');
    if (WinHttpQueryHeaders(raw, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                            raw_headers.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
      raw_headers.resize(size / sizeof(wchar_t));
      const std::string text = narrow(raw_headers);
      std::size_t at = text.find("\r\n");  // past the status line
      while (at != std::string::npos && at + 2 < text.size()) {
        const std::size_t begin = at + 2;
        const std::size_t end = text.find("\r\n", begin);
        const std::string line =
            text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        at = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t");
        value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        response.headers[lower_ascii(line.substr(0, colon))] = value;
      }
    }
  }

  const auto total = static_cast<ULONGLONG>(impl_->options.total_timeout.count());
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(raw, &available)) return transport_failure(GetLastError());
    if (available == 0) break;
    const std::size_t old_size = response.body.size();
    try {
      response.body.resize(old_size + available);
    } catch (const std::exception& e) {
      impl_->connection = Handle();
      return failure(TransportErrorKind::other,
                     std::string("the response could not be stored: ") + e.what());
    }
    DWORD got = 0;
    if (!WinHttpReadData(raw, response.body.data() + old_size, available, &got)) {
      return transport_failure(GetLastError());
    }
    response.body.resize(old_size + got);
    if (GetTickCount64() - start > total) return transport_failure(ERROR_WINHTTP_TIMEOUT);
  }
  return response;
}

std::int64_t HttpClient::connections_opened() const {
  return impl_ ? impl_->connections : 0;
}

}  // namespace brisvane::net
