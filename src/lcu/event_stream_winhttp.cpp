// The event stream's connection over WinHTTP's WebSocket, in asynchronous mode: a blocked
// synchronous receive cannot be woken from another thread (closing its handle does not end it
// everywhere), while an asynchronous one ends at once, with "cancelled", when its handle is
// closed. Each call is made here and its completion waited for on the stream's thread, so the
// connection still reads as one sequence of steps.
//
// The system's own certificate check is set aside (it knows nothing of the client's root, and
// not every WinHTTP matches an IP address against the certificate); once the upgrade's response
// is in, the chain is checked against the pinned root and the name against 127.0.0.1, and the
// connection goes no further unless both hold.

// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "lcu/event_stream_transport.hpp"
#include "net/pinned_root_windows.hpp"
#include "util/utf8.hpp"

namespace brisvane::lcu::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Large messages arrive as many fragments of at most this much.
constexpr DWORD kReceiveChunk = 64 * 1024;

std::wstring wide(std::string_view utf8) {
  const std::u16string s = util::utf8_to_utf16(utf8);
  return std::wstring(s.begin(), s.end());
}

// One connection's state as WinHTTP's threads report it. Every handle of the connection carries
// it as its context and holds a reference, given back when the handle says it is closing, so it
// outlives the last callback however late that comes; the receive buffer lives here for the same
// reason.
struct Attempt {
  std::atomic<int> references{1};

  std::mutex mutex;
  std::condition_variable changed;
  // The completion of the call in flight; guarded by `mutex`.
  bool completed = false;
  DWORD status = 0;  // WINHTTP_CALLBACK_STATUS_*
  DWORD bytes = 0;
  WINHTTP_WEB_SOCKET_BUFFER_TYPE buffer_type = WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE;

  std::vector<char> chunk = std::vector<char>(kReceiveChunk);

  DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(this); }
  void retain() { references.fetch_add(1); }
  void release() {
    if (references.fetch_sub(1) == 1) delete this;
  }

  // Before each call whose completion is then waited for.
  void expect() {
    std::lock_guard lock(mutex);
    completed = false;
  }

  void complete(DWORD what, void* info) {
    std::lock_guard lock(mutex);
    switch (what) {
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: {
        const auto* ws = static_cast<const WINHTTP_WEB_SOCKET_STATUS*>(info);
        bytes = ws->dwBytesTransferred;
        buffer_type = ws->eBufferType;
        break;
      }
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        break;
      default:
        return;  // progress, not a completion
    }
    status = what;
    completed = true;
    changed.notify_all();
  }

  // Waits for the completion of the call in flight; its status, or absent when `deadline` came
  // first.
  std::optional<DWORD> wait(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex);
    const auto done = [this] { return completed; };
    if (!deadline) {
      changed.wait(lock, done);
    } else if (!changed.wait_until(lock, *deadline, done)) {
      return std::nullopt;
    }
    return status;
  }
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  auto* attempt = reinterpret_cast<Attempt*>(context);
  if (attempt == nullptr) return;  // the session's own notices
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    attempt->release();  // the handle's last callback
    return;
  }
  attempt->complete(status, info);
}

class WinHttpTransport final : public StreamTransport {
 public:
  WinHttpTransport(const std::string& root_pem, const EventStreamOptions& options)
      : options_(options) {
    root_ok_ = root_.load(root_pem);
    session_ = WinHttpOpen(L"Brisvane", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (session_ != nullptr) {
      // Connect and send are bounded by the handshake's limit; a receive waits for as long as the
      // client is quiet, and the upgrade's answer is bounded here, by the waits below.
      const int handshake = static_cast<int>(options_.handshake_timeout.count());
      WinHttpSetTimeouts(session_, 0, handshake, handshake, 0);
      WinHttpSetStatusCallback(
          session_, on_status,
          WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0);
    }
  }

  ~WinHttpTransport() override {
    if (session_ != nullptr) WinHttpCloseHandle(session_);
  }

  bool connect_and_read(const LcuCredentials& at, const ConnectionCallbacks& callbacks) override {
    if (session_ == nullptr || !root_ok_) return false;
    // The token comes from the client's command line, cut at spaces and line ends; a header
    // made from anything else is never sent.
    if (at.auth.find_first_of("\r\n") != std::string::npos) return false;
    Attempt* attempt = new Attempt;
    const bool subscribed = run(at, callbacks, *attempt);
    {
      std::lock_guard lock(mutex_);
      close_all();
    }
    attempt->release();
    return subscribed;
  }

  void arm() override {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
  }

  void cancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Closing a handle ends the call in flight on it with a REQUEST_ERROR.
    close_all();
  }

 private:
  // Called with mutex_ held.
  void close_all() {
    for (HINTERNET* h : {&websocket_, &request_, &connection_}) {
      if (*h != nullptr) WinHttpCloseHandle(std::exchange(*h, nullptr));
    }
  }

  // Gives `h` the attempt as its context, with a reference that its closing gives back.
  static void adopt(HINTERNET h, Attempt& attempt) {
    attempt.retain();
    DWORD_PTR context = attempt.context();
    WinHttpSetOption(h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
  }

  bool run(const LcuCredentials& at, const ConnectionCallbacks& callbacks, Attempt& attempt) {
    const auto deadline = Clock::now() + options_.handshake_timeout;
    {
      // Every call on the connection's handles is made under mutex_, so a cancel closes them
      // between calls, never during one. Callbacks never take mutex_.
      std::lock_guard lock(mutex_);
      if (cancelled_) return false;
      connection_ = WinHttpConnect(session_, L"127.0.0.1", at.port, 0);
      if (connection_ == nullptr) return false;
      adopt(connection_, attempt);
      request_ = WinHttpOpenRequest(connection_, L"GET", L"/", nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
      if (request_ == nullptr) return false;
      adopt(request_, attempt);
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
      if (!WinHttpSetOption(request_, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0) ||
          !WinHttpSetOption(request_, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags)) {
        return false;
      }
      const std::wstring header = L"Authorization: Basic " + wide(at.auth) + L"\r\n";
      attempt.expect();
      if (!WinHttpSendRequest(request_, header.c_str(), static_cast<DWORD>(-1),
                              WINHTTP_NO_REQUEST_DATA, 0, 0, attempt.context())) {
        return false;
      }
    }
    if (attempt.wait(deadline) != WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE) return false;
    {
      std::lock_guard lock(mutex_);
      if (request_ == nullptr) return false;
      attempt.expect();
      if (!WinHttpReceiveResponse(request_, nullptr)) return false;
    }
    if (attempt.wait(deadline) != WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE) return false;
    {
      std::lock_guard lock(mutex_);
      if (request_ == nullptr) return false;
      // A wrong token shows only as the upgrade's status: 401, and polling goes on.
      DWORD status = 0;
      DWORD size = sizeof status;
      if (!WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                               WINHTTP_NO_HEADER_INDEX) ||
          status != HTTP_STATUS_SWITCH_PROTOCOLS) {
        return false;
      }
      if (!server_vouched_for()) return false;
      attempt.retain();  // the WebSocket handle's context
      websocket_ = WinHttpWebSocketCompleteUpgrade(request_, attempt.context());
      if (websocket_ == nullptr) {
        attempt.release();
        return false;
      }
      WinHttpCloseHandle(std::exchange(request_, nullptr));
      attempt.expect();
      if (WinHttpWebSocketSend(websocket_, WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE,
                               const_cast<char*>(kSubscribeAll.data()),
                               static_cast<DWORD>(kSubscribeAll.size())) != NO_ERROR) {
        return false;
      }
    }
    if (attempt.wait(deadline) != WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE) return false;
    callbacks.subscribed();

    std::string message;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (websocket_ == nullptr) return true;
        attempt.expect();
        if (WinHttpWebSocketReceive(websocket_, attempt.chunk.data(), kReceiveChunk, nullptr,
                                    nullptr) != NO_ERROR) {
          return true;
        }
      }
      if (attempt.wait(std::nullopt) != WINHTTP_CALLBACK_STATUS_READ_COMPLETE) return true;
      const WINHTTP_WEB_SOCKET_BUFFER_TYPE type = attempt.buffer_type;
      if (type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) return true;
      // A message larger than the limit ends the connection, as it does on every system.
      if (message.size() + attempt.bytes > options_.max_message_bytes) return true;
      message.append(attempt.chunk.data(), attempt.bytes);
      if (type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
          type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE) {
        callbacks.message(message);
        message.clear();
      }
    }
  }

  // Called with mutex_ held, once the upgrade's response is in.
  bool server_vouched_for() {
    PCCERT_CONTEXT cert = nullptr;
    DWORD size = sizeof cert;
    const bool have =
        WinHttpQueryOption(request_, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &size) != FALSE &&
        cert != nullptr;
    const bool trusted = have && root_.vouches_for(cert, L"127.0.0.1");
    if (cert != nullptr) CertFreeCertificateContext(cert);
    return trusted;
  }

  EventStreamOptions options_;
  net::PinnedRoot root_;
  bool root_ok_ = false;
  HINTERNET session_ = nullptr;

  std::mutex mutex_;
  // Guarded by mutex_.
  bool cancelled_ = false;
  HINTERNET connection_ = nullptr;
  HINTERNET request_ = nullptr;
  HINTERNET websocket_ = nullptr;
};

}  // namespace

std::unique_ptr<StreamTransport> make_stream_transport(const std::string& root_certificate_pem,
                                                       const EventStreamOptions& options) {
  return std::make_unique<WinHttpTransport>(root_certificate_pem, options);
}

}  // namespace brisvane::lcu::detail
