#include "https_server.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>

#include "event_stream.hpp"

namespace brisvane::lcusim {
namespace {

// Every socket of this process whose local port is `port`: the listener and its connections.
// cpp-httplib keeps a kept-alive connection open in a worker for up to its keep-alive timeout
// and offers no way to end it, so a retiring listener shuts them down itself.
void shut_down_sockets_on(int port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == dirfd(dir)) continue;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
    if (addr.sin_family == AF_INET && ntohs(addr.sin_port) == port) shutdown(fd, SHUT_RDWR);
  }
  closedir(dir);
}

std::string header(const httplib::Request& req, const char* name) {
  return req.has_header(name) ? req.get_header_value(name) : std::string();
}

Call to_call(const httplib::Request& req) {
  Call call;
  call.method = req.method;
  call.path = req.path;
  call.target = req.target.empty() ? req.path : req.target;
  for (const auto& [k, v] : req.params) call.params.emplace(k, v);
  if (req.has_header("Authorization")) call.authorization = header(req, "Authorization");
  call.body = req.body;
  if (!req.body.empty()) {
    call.json = Json::parse(req.body, nullptr, /*allow_exceptions=*/false);
    call.body_is_json = !call.json.is_discarded();
    if (!call.body_is_json) call.json = nullptr;
  }
  return call;
}

bool is_websocket_upgrade(const httplib::Request& req) {
  std::string upgrade = header(req, "Upgrade");
  for (char& c : upgrade) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return req.method == "GET" && req.path == "/" && upgrade == "websocket" &&
         req.has_header("Sec-WebSocket-Key");
}

// The event stream shares the HTTPS port and its Basic auth; a wrong token shows only as the
// upgrade's status.
void serve_event_stream(Sim& sim, const Router& router, const httplib::Request& req,
                        httplib::Response& res) {
  Call probe;
  probe.method = "GET";
  probe.path = "/sim/events";
  probe.target = probe.path;
  if (req.has_header("Authorization")) probe.authorization = header(req, "Authorization");
  const Answer answer = handle_request(sim, router, probe);
  if (answer.reply.status == 401 || !req.ssl || !sim.events) {
    res.status = answer.reply.status == 401 ? 401 : 500;
    if (answer.reply.body) res.set_content(answer.reply.body->dump(), "application/json");
    return;
  }
  const bool wamp = header(req, "Sec-WebSocket-Protocol").find("wamp") != std::string::npos;
  // The request is done with; from here this thread owns the TLS connection.
  sim.events->serve(const_cast<SSL*>(req.ssl), header(req, "Sec-WebSocket-Key"), wamp);
  // The connection is over; the server's own answer goes nowhere.
  shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
  res.status = 500;
}

}  // namespace

HttpsServer::HttpsServer(Sim& sim, const Router& router, const testcert::CertBundle& certs) {
  BIO* cert_bio =
      BIO_new_mem_buf(certs.leaf_cert_pem.data(), static_cast<int>(certs.leaf_cert_pem.size()));
  BIO* key_bio =
      BIO_new_mem_buf(certs.leaf_key_pem.data(), static_cast<int>(certs.leaf_key_pem.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  // The server's context takes its own references; ours are released right after.
  server_ = std::make_unique<httplib::SSLServer>(cert, key);
  X509_free(cert);
  EVP_PKEY_free(key);

  // Without these, Nagle's algorithm adds ~40 ms per answer and keep-alive ends after 5 requests.
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(100000);
  server_->set_keep_alive_timeout(30);
  // Each kept-alive client connection and each event subscriber holds a worker, so leave room
  // for many.
  server_->new_task_queue = [] { return new httplib::ThreadPool(64); };

  auto serve = [&sim, &router](const httplib::Request& req, httplib::Response& res) {
    if (is_websocket_upgrade(req)) {
      serve_event_stream(sim, router, req, res);
      return;
    }
    Call call = to_call(req);
    Answer answer = handle_request(sim, router, call);
    if (sim.events) {
      std::lock_guard lock(sim.mutex);
      sim.events->check(sim.state, Clock::now());
    }
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    if (answer.drop) {
      // Shutting the socket makes the server's write fail, so the client sees the connection
      // close with no answer at all.
      if (req.ssl) shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
      res.status = 500;
      return;
    }
    res.status = answer.reply.status;
    std::string body = answer.reply.body ? answer.reply.body->dump() : std::string();
    auto after = std::move(answer.reply.after_sent);
    if (!after && answer.reply.body) {
      res.set_content(body, "application/json");
      return;
    }
    if (!after) return;
    const std::size_t size = body.size();
    res.set_content_provider(
        size, "application/json",
        [body = std::move(body)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          sink.write(body.data() + offset, length);
          return true;
        },
        [after = std::move(after)](bool) { after(); });
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Patch(".*", serve);
  server_->Delete(".*", serve);
}

HttpsServer::~HttpsServer() {
  stop();
}

int HttpsServer::start(int port) {
  if (!server_->is_valid()) return -1;
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) return -1;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return port_;
}

void HttpsServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  shut_down_sockets_on(port_);
  thread_.join();
}

}  // namespace brisvane::lcusim
