/*
 * Checks the document store client from two sides. Against the running emulator, tests sign up
 * fresh accounts, open a store with their token and look at what writes, masked updates, reads and
 * deletes leave behind, using administrator writes where a document must exist beforehand. Against
 * a loopback server, the WireTest fixture records every GET, PATCH and DELETE and answers with a
 * status and body the test has set, so request addresses and the judging of answers can be checked
 * exactly. The last test needs no server and covers only how ids are escaped in document paths.
 */
#include "account/document_store.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "account/emulator_peer.hpp"
#include "account/typed_values.hpp"
#include "net/loopback_server.hpp"

namespace brisvane::account {
namespace {

using testing::EmulatorPeer;
using util::Json;

// A failed open becomes an exception carrying its error text, so the test ends there and callers
// can use the store without a check.
DocumentStore open_as(const std::string& id_token, DocstoreConfig config) {
  auto store = DocumentStore::open(std::move(config), id_token);
  if (!store) throw std::runtime_error(store.error());
  return std::move(store).value();
}

DocumentStore open_as(const std::string& id_token) {
  return open_as(id_token, EmulatorPeer::get().docstore());
}

TEST(DocumentStore, WholeWritesReplaceAndMaskedUpdatesTouchOnlyTheirFields) {
  auto player = testing::sign_up("store");
  auto store = open_as(player.id_token);
  const auto path = document_path("users", player.uid);

  // The first body holds theme and the second does not, so its absence after the second write
  // shows that the document was replaced and not merged.
  ASSERT_TRUE(store.write(path, {{"email", text_value(player.email)},
                                 {"username", text_value("old")},
                                 {"theme", text_value("dark-gold")}}));
  // The whole-document form drops fields not in the body.
  ASSERT_TRUE(store.write(path, {{"email", text_value(player.email)},
                                 {"username", text_value("first")},
                                 {"is_admin", bool_value(false)},
                                 {"friends_json", text_value("[]")}}));
  auto read = store.read(path);
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read.value()["fields"].contains("theme"));

  // A masked update changes the named fields, removes a named one the body lacks, keeps the rest.
  ASSERT_TRUE(store.update(path, {"username", "friends_json"}, {{"username", text_value("new")}}));
  read = store.read(path);
  ASSERT_TRUE(read.ok());
  const Json& fields = read.value()["fields"];
  EXPECT_EQ(read_text_field(fields, "username"), "new");
  // friends_json is in the mask but not in the body, which removes it; email and is_admin are in
  // neither and must survive.
  EXPECT_FALSE(fields.contains("friends_json"));
  EXPECT_EQ(read_text_field(fields, "email"), player.email);
  EXPECT_TRUE(fields.contains("is_admin"));
}

TEST(DocumentStore, ReadTellsWhyADocumentIsAbsent) {
  auto player = testing::sign_up("absent");
  auto other = testing::sign_up("absent-other");
  auto store = open_as(player.id_token);

  // sign_up creates only the identity account, so the player's own path is readable but has no
  // document yet.
  auto missing = store.read(document_path("users", player.uid));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ReadFailureKind::not_found);

  // Refused by the access rules: absent too, but not "does not exist".
  ASSERT_TRUE(
      testing::owner_write(document_path("users", other.uid), {{"username", text_value("x")}}));
  auto refused = store.read(document_path("users", other.uid));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ReadFailureKind::other_status);
  EXPECT_EQ(refused.error().status, 403);

  DocstoreConfig closed = EmulatorPeer::get().docstore();
  // Nothing is expected to listen on port 1, so the connection itself fails and there is no HTTP
  // status to report.
  closed.base_url = "http://127.0.0.1:1";
  // open_as throws if opening fails, so this also relies on open succeeding without reaching the
  // store; the failure shows only in the read.
  auto unreachable = open_as(player.id_token, closed).read(document_path("users", player.uid));
  ASSERT_FALSE(unreachable.ok());
  EXPECT_EQ(unreachable.error().kind, ReadFailureKind::transport);
  EXPECT_FALSE(unreachable.error().description.empty());
}

TEST(DocumentStore, DeleteRemovesTheDocument) {
  const std::string path = document_path("devices", "dev_delete_" + testing::unique_email("d"));
  ASSERT_TRUE(testing::owner_write(path, {{"banned", bool_value(false)}}));
  auto owner = open_as("owner");
  // Reading first proves the document was there, so the later not_found is the work of remove.
  ASSERT_TRUE(owner.read(path).ok());
  ASSERT_TRUE(owner.remove(path));
  auto gone = owner.read(path);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().kind, ReadFailureKind::not_found);
}

// What goes on the wire, seen by a loopback server standing in for the store.
struct Seen {
  // target is the path together with its query, which lets the tests compare escaping and
  // parameter order.
  std::string method, target, authorization, body;
};

class WireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the server's threads, so additions to seen_ are serialised.
      std::lock_guard lock(mutex_);
      seen_.push_back({req.method, req.target, req.get_header_value("Authorization"), req.body});
      res.status = status_;
      res.set_content(body_, "application/json");
    };
    // The pattern matches every path, so a request to a wrong address is recorded and shows up in
    // the comparison instead of getting a 404.
    server_.server().Get(".*", record);
    server_.server().Patch(".*", record);
    server_.server().Delete(".*", record);
    server_.start();
    config_ = {"http://127.0.0.1:" + std::to_string(server_.port()), "demo-x", "KEY"};
  }

  std::mutex mutex_;
  std::vector<Seen> seen_;
  int status_ = 200;
  std::string body_ = "{}";
  // Declared after the state the handlers reach through this, so it is destroyed before that
  // state.
  testing::LoopbackServer server_;
  DocstoreConfig config_;
};

TEST_F(WireTest, RequestsCarryAddressKeyMaskAndBearer) {
  auto store = open_as("TOKEN", config_);
  ASSERT_TRUE(store.read("users/u1").ok());
  ASSERT_TRUE(store.read("config/riot_key", KeyQuery::api_key).ok());
  ASSERT_TRUE(store.list("users").ok());
  ASSERT_TRUE(store.write("users/u1", {{"a", text_value("x")}}));
  // The mask keeps the caller's order.
  ASSERT_TRUE(store.update("users/u1", {"zeta", "alpha", "mid"}, {{"zeta", bool_value(true)}}));
  ASSERT_TRUE(store.remove("users/u1"));
  const std::string doc = "/v1/projects/demo-x/databases/(default)/documents/users/u1";
  // One row per call above, in the same order. A plain read carries no key unless asked with
  // KeyQuery::api_key, while list, write, update and remove carry it without being asked.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GET", doc},
      {"GET", "/v1/projects/demo-x/databases/(default)/documents/config/riot_key?key=KEY"},
      {"GET", "/v1/projects/demo-x/databases/(default)/documents/users?key=KEY"},
      {"PATCH", doc + "?key=KEY"},
      {"PATCH", doc + "?updateMask.fieldPaths=zeta&updateMask.fieldPaths=alpha"
                      "&updateMask.fieldPaths=mid&key=KEY"},
      {"DELETE", doc + "?key=KEY"},
  };
  // Must stop the test on a mismatch, because the loop and the body checks index seen_ by
  // position.
  ASSERT_EQ(seen_.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen_[i].method, expected[i].first) << i;
    EXPECT_EQ(seen_[i].target, expected[i].second) << i;
    EXPECT_EQ(seen_[i].authorization, "Bearer TOKEN") << i;
  }
  // Index 3 is the write and 4 the update. Comparing parsed JSON ignores spacing. The update's
  // body has only zeta, although its mask also names alpha and mid.
  EXPECT_EQ(Json::parse(seen_[3].body), Json::parse(R"({"fields": {"a": {"stringValue": "x"}}})"));
  EXPECT_EQ(Json::parse(seen_[4].body),
            Json::parse(R"({"fields": {"zeta": {"booleanValue": true}}})"));
}

TEST_F(WireTest, AnEmptyTokenSendsNoAuthorization) {
  ASSERT_TRUE(open_as("", config_).read("config/app", KeyQuery::api_key).ok());
  ASSERT_EQ(seen_.size(), 1u);
  // get_header_value gives an empty string for a header that is absent.
  EXPECT_EQ(seen_[0].authorization, "");
}

TEST_F(WireTest, AnswersAreJudgedByStatusAndBody) {
  struct Case {
    int status;
    std::string body;
    bool ok;
    // Compared only when the read fails, so the first row leaves it at its default.
    ReadFailureKind kind;
    bool write_ok;
  };
  // Reads need a good status and a JSON body, writes only a good status: 204 with no body fails
  // the read as not_json but passes write, update and remove.
  const Case cases[] = {
      {200, R"({"fields": {}})", true, {}, true},
      {204, "", false, ReadFailureKind::not_json, true},
      {200, "<html>proxy page</html>", false, ReadFailureKind::not_json, true},
      {404, R"({"error": {}})", false, ReadFailureKind::not_found, false},
      {403, R"({"error": {}})", false, ReadFailureKind::other_status, false},
      {500, "oops", false, ReadFailureKind::other_status, false},
      {302, "", false, ReadFailureKind::other_status, false},
  };
  for (const auto& c : cases) {
    status_ = c.status;
    body_ = c.body;
    auto store = open_as("T", config_);
    auto read = store.read("users/u1");
    EXPECT_EQ(read.ok(), c.ok) << c.status << " " << c.body;
    if (!read.ok()) {
      EXPECT_EQ(read.error().kind, c.kind) << c.status << " " << c.body;
      // The status is kept for not_json failures too, so the proxy page row reports 200.
      EXPECT_EQ(read.error().status, c.status);
    }
    EXPECT_EQ(store.write("users/u1", Json::object()), c.write_ok) << c.status;
    EXPECT_EQ(store.update("users/u1", {"a"}, Json::object()), c.write_ok) << c.status;
    EXPECT_EQ(store.remove("users/u1"), c.write_ok) << c.status;
  }
}

// A raw slash would add a path segment, a dot segment could be resolved to a parent, and ? or #
// would end the path early; each is percent-encoded so the id stays one segment.
TEST(DocumentPath, IdsCannotNameAnotherDocument) {
  EXPECT_EQ(document_path("users", "abc123"), "users/abc123");
  EXPECT_EQ(document_path("users", "a/b"), "users/a%2Fb");
  EXPECT_EQ(document_path("users", ".."), "users/%2E%2E");
  EXPECT_EQ(document_path("devices", "x?y#z"), "devices/x%3Fy%23z");
}

}  // namespace
}  // namespace brisvane::account
