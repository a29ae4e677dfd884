/*
 * Lets tests steer the companion service over HTTP: they choose how it answers, obtain
 * authorization codes and read mailed codes. Every request goes through `companion_test_call`,
 * which builds on the address that `companion_base_url` reads once from the folder named in the
 * environment. Setup problems throw, so they surface apart from failed expectations.
 */
#include "account/companion_peer.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace brisvane::testing {

const std::string& companion_base_url() {
  // Initialized on first use and then kept. If the lambda throws, the static stays uninitialized
  // and the next call tries again.
  static const std::string url = [] {
    const char* dir = std::getenv("BRISVANE_COMPANION_SIM");
    if (dir == nullptr) {
      throw std::runtime_error(
          "BRISVANE_COMPANION_SIM is not set: run this suite through ctest, whose fixture starts "
          "the stand-in (tools/companion-sim/companion-sim.sh)");
    }
    std::ifstream in(std::string(dir) + "/base-url");
    std::string line;
    if (!std::getline(in, line) || line.empty()) {
      throw std::runtime_error(std::string("no companion stand-in address in ") + dir);
    }
    return line;
  }();
  return url;
}

account::CloudConfig companion_cloud() {
  auto cloud = emulator_cloud();
  cloud.companion_base_url = companion_base_url();
  return cloud;
}

util::Json companion_test_call(net::Method method, std::string_view path, const util::Json& body) {
  auto client = net::HttpClient::create({});
  if (!client) throw std::runtime_error("no HTTP client");
  const std::string url = companion_base_url() + std::string(path);
  auto outcome =
      method == net::Method::get ? client->get(url) : client->send_json(method, url, body.dump());
  if (!outcome) throw std::runtime_error("companion stand-in unreachable");
  // The status code is not examined; a body that is not JSON becomes a null value, which callers
  // see as absent fields.
  return util::parse_json(outcome.value().body).value_or(util::Json());
}

std::string mailed_code(std::string_view email) {
  auto answer = companion_test_call(net::Method::get, "/test/mailbox?email=" + std::string(email));
  return util::text_field(answer, "code").value_or("");
}

void set_companion_mode(std::string_view mode) {
  auto answer = companion_test_call(net::Method::post, "/test/mode", {{"mode", mode}});
  // The service must echo the mode. An absent field is an empty optional, which also compares
  // unequal and throws.
  if (util::text_field(answer, "mode") != std::string(mode)) {
    throw std::runtime_error("the stand-in refused the mode");
  }
}

// The code is tied to this redirect address, so the exchange must be given the same one.
std::string google_code(std::string_view email, std::string_view redirect_uri) {
  auto answer = companion_test_call(net::Method::post, "/test/google-code",
                                    {{"email", email}, {"redirectUri", redirect_uri}});
  auto code = util::text_field(answer, "code");
  if (!code) throw std::runtime_error("the stand-in gave no authorization code");
  return *code;
}

}  // namespace brisvane::testing
