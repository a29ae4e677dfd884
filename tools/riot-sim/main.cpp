// riot-sim: the Riot web API stand-in on loopback, for running the program without Riot.
//   riot-sim [--data FILE] [--port N] [--tls-ca FILE] [--rate-limits] [--delay-ms N]
//            [--fail-status N]
// Prints the address template to use as riot_api_url_template and serves until stopped.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "riot_sim.hpp"

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) {
  stop_requested = 1;
}

int usage() {
  std::cerr << "usage: riot-sim [--data FILE] [--port N] [--tls-ca FILE] [--rate-limits]"
               " [--delay-ms N] [--fail-status N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brisvane;
  std::string data_file = RIOT_SIM_DEFAULT_DATA;
  std::string ca_file;
  int port = 0;
  riotsim::SimOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--data" && has_value) {
      data_file = argv[++i];
    } else if (arg == "--port" && has_value) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--tls-ca" && has_value) {
      ca_file = argv[++i];
    } else if (arg == "--rate-limits") {
      options.enforce_rate_limits = true;
    } else if (arg == "--delay-ms" && has_value) {
      options.delay = std::chrono::milliseconds(std::atoi(argv[++i]));
    } else if (arg == "--fail-status" && has_value) {
      options.fail_status = std::atoi(argv[++i]);
    } else {
      return usage();
    }
  }
  try {
    std::optional<testcert::CertBundle> certs;
    if (!ca_file.empty()) {
      // HTTPS with a fresh CA, written out for the client to trust.
      certs = testcert::mint_loopback_certs();
      std::ofstream(ca_file) << certs->ca_cert_pem;
    }
    riotsim::RiotSim sim(riotsim::read_data_file(data_file), options, certs);
    sim.start(port);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::cout << sim.url_template() << std::endl;
    while (!stop_requested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.stop();
  } catch (const std::exception& e) {
    std::cerr << "riot-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
