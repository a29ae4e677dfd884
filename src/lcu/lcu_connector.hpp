#pragma once

// Finds the running League client and builds connections to it. Holds what every caller needs for
// that (where command lines come from, the client's root certificate, the time limits), so the
// engine, the accept loop and the commands discover and connect the same way and tests can hand
// in a fixed command-line source.

#include <memory>
#include <optional>
#include <string>

#include "lcu/credentials.hpp"
#include "lcu/lcu_client.hpp"
#include "platform/process_command_lines.hpp"

namespace brisvane::lcu {

class LcuConnector {
 public:
  LcuConnector(std::shared_ptr<const platform::CommandLineSource> source,
               std::string root_certificate_pem, LcuTimeouts timeouts = {});

  // Runs discovery afresh; nothing is cached.
  std::optional<LcuCredentials> discover() const;
  // Absent only when the HTTPS client cannot be created.
  std::optional<LcuClient> connect(const LcuCredentials& credentials) const;

 private:
  std::shared_ptr<const platform::CommandLineSource> source_;
  std::string root_certificate_pem_;
  LcuTimeouts timeouts_;
};

}  // namespace brisvane::lcu
