#pragma once

// One HTTPS listener on 127.0.0.1 with the simulator's leaf certificate. A restart creates a new
// one and retires the old, so the old port stops answering while the state lives on.

#include <memory>
#include <thread>

#include "router.hpp"
#include "testcert/test_cert.hpp"

namespace httplib {
class SSLServer;
}

namespace brisvane::lcusim {

class HttpsServer {
 public:
  HttpsServer(Sim& sim, const Router& router, const testcert::CertBundle& certs);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port) and serves on a thread. The port, or -1.
  int start(int port);
  // Closes every connection of this listener, including kept-alive ones, and joins its thread.
  void stop();
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace brisvane::lcusim
