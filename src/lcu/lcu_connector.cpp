/*
 * Discovery and connecting are separate steps: discover turns the current command lines into
 * credentials, and connect turns those into a new HTTPS client. The event source gets the same
 * root certificate.
 */
#include "lcu/lcu_connector.hpp"

namespace brisvane::lcu {

LcuConnector::LcuConnector(std::shared_ptr<const platform::CommandLineSource> source,
                           std::string root_certificate_pem, LcuTimeouts timeouts,
                           EventSourceFactory events)
    : source_(std::move(source)),
      root_certificate_pem_(std::move(root_certificate_pem)),
      timeouts_(timeouts),
      events_(std::move(events)) {}

// No source, an unreadable source and command lines without credentials look the same to the
// caller.
std::optional<LcuCredentials> LcuConnector::discover() const {
  if (!source_) return std::nullopt;
  const auto command_lines = source_->read();
  if (!command_lines) return std::nullopt;
  return parse_credentials(*command_lines);
}

std::optional<LcuClient> LcuConnector::connect(const LcuCredentials& credentials) const {
  return LcuClient::create(credentials, root_certificate_pem_, timeouts_);
}

std::unique_ptr<EventSource> LcuConnector::open_events(EventSource::Listener listener) const {
  // Calling an empty std::function would throw.
  if (!events_) return nullptr;
  return events_(root_certificate_pem_, std::move(listener));
}

}  // namespace brisvane::lcu
