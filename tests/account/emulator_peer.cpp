#include "account/emulator_peer.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "net/http_client.hpp"
#include "util/base64.hpp"

namespace brisvane::testing {
namespace {

// Naming the missing key here avoids an empty address that would only show up later as a failed
// request.
std::string text_of(const util::Json& settings, const char* key) {
  auto value = util::text_field(settings, key);
  if (!value) throw std::runtime_error(std::string("emulator settings lack ") + key);
  return *value;
}

EmulatorPeer load_peer() {
  const char* dir = std::getenv("BRISVANE_CLOUD_EMULATORS");
  if (dir == nullptr) {
    throw std::runtime_error(
        "BRISVANE_CLOUD_EMULATORS is not set: run this suite through ctest, whose fixture starts "
        "the emulators (tools/cloud-emulators/emulators.sh)");
  }
  // A file that cannot be opened leaves the text empty, which is not JSON, so it ends in the same
  // error as malformed content.
  std::ifstream in(std::string(dir) + "/settings.json");
  std::stringstream text;
  text << in.rdbuf();
  auto settings = util::parse_json(text.str());
  if (!settings) throw std::runtime_error(std::string("no emulator settings in ") + dir);
  // Filled by position: the order must follow the members of EmulatorPeer, and since they are all
  // strings a swap would still compile.
  return {text_of(*settings, "identity_base_url"), text_of(*settings, "token_base_url"),
          text_of(*settings, "web_api_key"), text_of(*settings, "docstore_base_url"),
          text_of(*settings, "project_id")};
}

net::HttpClient client() {
  auto made = net::HttpClient::create({});
  if (!made) throw std::runtime_error("no HTTP client");
  return std::move(*made);
}

// Only a transport failure throws. The HTTP status is not looked at, so an error answer comes back
// as its JSON and the caller must check the fields it needs.
util::Json post(const std::string& url, const util::Json& body, const net::Headers& headers) {
  auto outcome = client().send_json(net::Method::post, url, body.dump(), headers);
  if (!outcome) throw std::runtime_error("emulator unreachable: " + outcome.error().description);
  return util::parse_json(outcome.value().body).value_or(util::Json());
}

const net::Headers kOwner = {{"Authorization", "Bearer owner"}};

// The answer of a sign-in method of the identity emulator, as a signed-in account.
TestAccount signed_in(std::string email, std::string password, const util::Json& answer) {
  TestAccount account{std::move(email), std::move(password), "", "", ""};
  account.uid = util::text_field(answer, "localId").value_or("");
  account.id_token = util::text_field(answer, "idToken").value_or("");
  account.refresh_token = util::text_field(answer, "refreshToken").value_or("");
  if (account.uid.empty()) throw std::runtime_error("sign-in failed: " + answer.dump());
  return account;
}

std::string base64url(const std::string& bytes) {
  std::string text = util::base64_encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

}  // namespace

const EmulatorPeer& EmulatorPeer::get() {
  // Initialised once even with several threads; if load_peer throws, the next call tries again.
  static const EmulatorPeer peer = load_peer();
  return peer;
}

std::string unique_email(std::string_view prefix) {
  // The process id separates test processes running side by side, the counter separates calls
  // within one. With prefix d, process 4242 starts with d-4242-1-.
  static std::atomic<int> counter{0};
  std::ostringstream out;
  out << prefix << "-" << getpid() << "-" << ++counter << "-" << std::rand() << "@example.com";
  return out.str();
}

TestAccount sign_up(std::string_view email_prefix) {
  const auto& peer = EmulatorPeer::get();
  const std::string email = unique_email(email_prefix);
  const std::string password = "correct horse 1";
  return signed_in(
      email, password,
      post(peer.identity_base_url + "/v1/accounts:signUp?key=" + peer.web_api_key,
           {{"email", email}, {"password", password}, {"returnSecureToken", true}}, {}));
}

TestAccount confirm_email(const TestAccount& account) {
  const auto& peer = EmulatorPeer::get();
  identity_admin_call("accounts:update", {{"localId", account.uid}, {"emailVerified", true}});
  return signed_in(
      account.email, account.password,
      post(peer.identity_base_url + "/v1/accounts:signInWithPassword?key=" + peer.web_api_key,
           {{"email", account.email}, {"password", account.password}, {"returnSecureToken", true}},
           {}));
}

TestAccount sign_in_with_google(std::string_view email) {
  const auto& peer = EmulatorPeer::get();
  const util::Json claims = {{"iss", "https://accounts.google.com"},
                             {"aud", "rules-tests"},
                             {"sub", "google-" + std::string(email)},
                             {"email", email},
                             {"email_verified", true}};
  const std::string google_token =
      base64url(R"({"alg":"none","typ":"JWT"})") + "." + base64url(claims.dump()) + ".";
  return signed_in(
      std::string(email), "",
      post(peer.identity_base_url + "/v1/accounts:signInWithIdp?key=" + peer.web_api_key,
           {{"postBody", "id_token=" + google_token + "&providerId=google.com"},
            {"requestUri", "http://127.0.0.1"},
            {"returnSecureToken", true}},
           {}));
}

util::Json identity_admin_call(std::string_view method, const util::Json& body) {
  const auto& peer = EmulatorPeer::get();
  return post(peer.identity_base_url + "/v1/projects/" + peer.project_id + "/" +
                  std::string(method) + "?key=" + peer.web_api_key,
              body, kOwner);
}

void set_email_privacy(bool improved) {
  const auto& peer = EmulatorPeer::get();
  // The emulator's own configuration lives beside the REST methods on the same origin.
  std::string origin = peer.identity_base_url.substr(0, peer.identity_base_url.rfind('/'));
  util::Json body = {{"emailPrivacyConfig", {{"enableImprovedEmailPrivacy", improved}}}};
  auto outcome = client().send_json(net::Method::patch,
                                    origin + "/emulator/v1/projects/" + peer.project_id + "/config",
                                    body.dump(), {});
  if (!outcome || outcome.value().status != 200) {
    throw std::runtime_error("could not set the identity emulator's e-mail privacy");
  }
}

account::DocumentRead owner_read(std::string_view path) {
  auto store = account::DocumentStore::open(EmulatorPeer::get().docstore(), "owner");
  if (!store) throw std::runtime_error(store.error());
  return store.value().read(path);
}

// False means the write failed; only a store that cannot be opened throws.
bool owner_write(std::string_view path, const util::Json& fields) {
  auto store = account::DocumentStore::open(EmulatorPeer::get().docstore(), "owner");
  if (!store) throw std::runtime_error(store.error());
  return store.value().write(path, fields);
}

}  // namespace brisvane::testing
