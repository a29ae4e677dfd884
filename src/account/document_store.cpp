/*
 * Builds the document store's REST addresses and sends the requests through the one HTTP client
 * that each DocumentStore owns. Reads and listings end in judge, which sorts an outcome into JSON
 * or a kind of failure. Full and masked writes share patch and differ only in their URL, and they
 * report no more than success or failure. The two raw-answer methods skip that sorting and hand
 * the outcome over as it came.
 */
#include "account/document_store.hpp"

#include "util/percent_encoding.hpp"

namespace brisvane::account {
namespace {

bool is_2xx(long status) {
  return status >= 200 && status < 300;
}

// Carries no "?" or "&" of its own, so it can follow either the start of a query or the mask
// entries in update.
std::string key_query(const DocstoreConfig& config) {
  return "key=" + util::percent_encode_segment(config.web_api_key);
}

}  // namespace

std::string document_path(std::string_view collection, std::string_view id) {
  return std::string(collection) + "/" + util::percent_encode_segment(id);
}

// The path goes in as it is, so an ID in it must already be encoded by document_path. Encoding
// again here would turn "%2F" into "%252F" and name another document.
std::string document_url(const DocstoreConfig& config, std::string_view path) {
  return config.base_url + "/v1/projects/" + util::percent_encode_segment(config.project_id) +
         "/databases/(default)/documents/" + std::string(path);
}

util::Result<DocumentStore, std::string> DocumentStore::open(DocstoreConfig config,
                                                             std::string id_token,
                                                             net::ClientOptions options) {
  // Creating the client can fail, which a constructor could not report as a Result; hence the
  // private constructor and this factory.
  auto client = net::HttpClient::create(std::move(options));
  if (!client) {
    return util::Result<DocumentStore, std::string>::failure("Could not create an HTTP client.");
  }
  return DocumentStore(std::move(config), std::move(*client), std::move(id_token));
}

DocumentStore::DocumentStore(DocstoreConfig config, net::HttpClient client, std::string id_token)
    : config_(std::move(config)), client_(std::move(client)), id_token_(std::move(id_token)) {}

net::Headers DocumentStore::headers() const {
  if (id_token_.empty()) return {};
  return {{"Authorization", "Bearer " + id_token_}};
}

DocumentRead DocumentStore::judge(const net::Outcome& outcome) const {
  if (!outcome) {
    return DocumentRead::failure({ReadFailureKind::transport, 0, outcome.error().description});
  }
  const auto& response = outcome.value();
  // Must come before the general status test, which would also catch a 404 and report it as
  // other_status; callers would then never create a missing record.
  if (response.status == 404) {
    return DocumentRead::failure({ReadFailureKind::not_found, 404, {}});
  }
  if (!is_2xx(response.status)) {
    return DocumentRead::failure({ReadFailureKind::other_status, response.status, {}});
  }
  auto body = util::parse_json(response.body);
  if (!body) return DocumentRead::failure({ReadFailureKind::not_json, response.status, {}});
  return std::move(*body);
}

DocumentRead DocumentStore::read(std::string_view path, KeyQuery key) {
  std::string url = document_url(config_, path);
  if (key == KeyQuery::api_key) url += "?" + key_query(config_);
  return judge(client_.get(url, headers()));
}

DocumentRead DocumentStore::list(std::string_view collection) {
  return judge(
      client_.get(document_url(config_, collection) + "?" + key_query(config_), headers()));
}

bool DocumentStore::patch(const std::string& url, const util::Json& fields) {
  // The values travel under "fields". Anything but an object is replaced by an empty one, so the
  // body keeps its shape.
  const util::Json body = {{"fields", fields.is_object() ? fields : util::Json::object()}};
  auto outcome = client_.send_json(net::Method::patch, url, body.dump(), headers());
  return outcome && is_2xx(outcome.value().status);
}

bool DocumentStore::write(std::string_view path, const util::Json& fields) {
  return patch(document_url(config_, path) + "?" + key_query(config_), fields);
}

bool DocumentStore::update(std::string_view path, const std::vector<std::string>& mask,
                           const util::Json& fields) {
  std::string url = document_url(config_, path) + "?";
  // The names username and last_seen give
  // "?updateMask.fieldPaths=username&updateMask.fieldPaths=last_seen&key=...", the last "&"
  // joining the key. The mask needs at least one name: with none, the URL equals the one write
  // uses, and the whole document would be replaced.
  for (const auto& name : mask) {
    url += "updateMask.fieldPaths=" + util::percent_encode_segment(name) + "&";
  }
  return patch(url + key_query(config_), fields);
}

bool DocumentStore::remove(std::string_view path) {
  auto outcome = client_.send(
      {net::Method::del, document_url(config_, path) + "?" + key_query(config_), headers(), {}});
  return outcome && is_2xx(outcome.value().status);
}

net::Outcome DocumentStore::list_answer(std::string_view collection, std::string_view page_token) {
  std::string url = document_url(config_, collection) + "?" + key_query(config_);
  // Encoded so that a character such as "&" or "+" in the token cannot change the query.
  if (!page_token.empty()) url += "&pageToken=" + util::percent_encode_segment(page_token);
  return client_.get(url, headers());
}

net::Outcome DocumentStore::remove_answer(std::string_view path) {
  return client_.send(
      {net::Method::del, document_url(config_, path) + "?" + key_query(config_), headers(), {}});
}

}  // namespace brisvane::account
