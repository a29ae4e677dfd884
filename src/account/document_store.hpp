#pragma once

// Document store access over its REST interface: reads, lists and the three kinds of write, each
// with the caller's ID token as the bearer token. A read tells a missing document (404) from every
// other failure, because only a real 404 may lead a caller to create a record: writing after a
// transport failure or a refusal could replace a record that exists.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::account {

struct DocstoreConfig {
  std::string base_url;  // origin of the REST endpoint, no trailing slash
  std::string project_id;
  std::string web_api_key;
};

// "users/<uid>" with the ID percent-encoded, so an ID holding "/" or ".." cannot name another
// document.
std::string document_path(std::string_view collection, std::string_view id);

// base + /v1/projects/<project>/databases/(default)/documents/ + path.
std::string document_url(const DocstoreConfig& config, std::string_view path);

enum class ReadFailureKind {
  not_found,     // the store answered 404: the document does not exist
  other_status,  // another status than 2xx or 404
  transport,     // no answer (refused, timed out, TLS, ...)
  not_json,      // a 2xx answer whose body is not JSON
};

struct ReadFailure {
  ReadFailureKind kind = ReadFailureKind::transport;
  long status = 0;          // the HTTP status when there was an answer
  std::string description;  // the transport error's text, for messages; never holds a token
};

using DocumentRead = util::Result<util::Json, ReadFailure>;

enum class KeyQuery { none, api_key };

class DocumentStore {
 public:
  // A fresh HTTP client for one command. `id_token` may be empty: then no Authorization header is
  // sent, for the documents anyone may read. `options` sets the client's time limits.
  static util::Result<DocumentStore, std::string> open(DocstoreConfig config, std::string id_token,
                                                       net::ClientOptions options = {});

  // GET the document; its JSON on a 2xx answer with a JSON body.
  DocumentRead read(std::string_view path, KeyQuery key = KeyQuery::none);
  // GET the collection with the key; the whole answer (its `documents` array is the listing).
  DocumentRead list(std::string_view collection);
  // PATCH the whole document: created when missing, else replaced, so absent fields go.
  bool write(std::string_view path, const util::Json& fields);
  // PATCH only the masked fields, in the order given; a masked field absent from `fields` is
  // removed.
  bool update(std::string_view path, const std::vector<std::string>& mask,
              const util::Json& fields);
  bool remove(std::string_view path);
  // The raw answers, for callers that report a listing's status and body or tell a DELETE's 404
  // from other refusals.
  // `page_token` (from a previous answer's `nextPageToken`) asks for the page after that one.
  net::Outcome list_answer(std::string_view collection, std::string_view page_token = {});
  net::Outcome remove_answer(std::string_view path);

 private:
  DocumentStore(DocstoreConfig config, net::HttpClient client, std::string id_token);
  net::Headers headers() const;
  DocumentRead judge(const net::Outcome& outcome) const;
  bool patch(const std::string& url, const util::Json& fields);

  DocstoreConfig config_;
  net::HttpClient client_;
  std::string id_token_;
};

}  // namespace brisvane::account
