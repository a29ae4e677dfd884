#include "shell/hosts/serve/serve_route.hpp"

#include <gtest/gtest.h>

namespace brisvane::shell {
namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kHost = "127.0.0.1:8123";

RequestHead head(std::string_view method, std::string_view target) {
  RequestHead h;
  h.method = method;
  h.target = target;
  h.host = kHost;
  return h;
}

TEST(ServeRoute, RoutesAndRefusals) {
  const RouteRules rules{kToken, 8123, 1 << 20};
  const std::string art_ok =
      "/art?path=%2Fdata%20dir%2Fchampion-cache%2FAhri.png&token=" + std::string(kToken);
  const std::string events_ok = "/bridge/events?token=" + std::string(kToken);
  const std::string calls_query = "/bridge/window-calls?token=" + std::string(kToken);
  struct Case {
    std::string what;
    RequestHead head;
    RouteKind kind;
    int status;
    std::string path;
  };
  auto with = [](RequestHead h, auto change) {
    change(h);
    return h;
  };
  const Case cases[] = {
      {"the page", head("GET", "/"), RouteKind::page, 0, ""},
      {"the page by name, any query", head("GET", "/index.html?token=x"), RouteKind::page, 0, ""},
      {"an asset, decoded", head("GET", "/assets/a%20b.js"), RouteKind::asset, 0, "/assets/a b.js"},
      {"a target that is not a path", head("GET", "http://127.0.0.1:8123/"), RouteKind::refuse, 400,
       ""},
      {"no Host", with(head("GET", "/"), [](auto& h) { h.host.reset(); }), RouteKind::refuse, 403,
       ""},
      {"a foreign Origin before any token check",
       with(head("POST", "/bridge"),
            [](auto& h) {
              h.origin = "http://evil.example";
              h.token_header = kToken;
            }),
       RouteKind::refuse, 403, ""},
      {"the bridge", with(head("POST", "/bridge"), [](auto& h) { h.token_header = kToken; }),
       RouteKind::bridge_call, 0, ""},
      {"the bridge without a token, whatever its body",
       with(head("POST", "/bridge"), [](auto& h) { h.content_length = 5'000'000; }),
       RouteKind::refuse, 403, ""},
      {"the bridge with a body over the cap",
       with(head("POST", "/bridge"),
            [](auto& h) {
              h.token_header = kToken;
              h.content_length = (1 << 20) + 1;
            }),
       RouteKind::refuse, 413, ""},
      {"the bridge with a body at the cap",
       with(head("POST", "/bridge"),
            [](auto& h) {
              h.token_header = kToken;
              h.content_length = 1 << 20;
            }),
       RouteKind::bridge_call, 0, ""},
      {"the bridge by GET", with(head("GET", "/bridge"), [](auto& h) { h.token_header = kToken; }),
       RouteKind::refuse, 404, ""},
      {"window calls",
       with(head("GET", "/bridge/window-calls"), [](auto& h) { h.token_header = kToken; }),
       RouteKind::window_calls, 0, ""},
      {"window calls with the token in the query", head("GET", calls_query), RouteKind::refuse, 403,
       ""},
      {"events", head("GET", events_ok), RouteKind::events, 0, ""},
      {"events with the token in a header",
       with(head("GET", "/bridge/events"), [](auto& h) { h.token_header = kToken; }),
       RouteKind::refuse, 403, ""},
      {"events with a token of another length", head("GET", "/bridge/events?token=0123"),
       RouteKind::refuse, 403, ""},
      {"art, path decoded", head("GET", art_ok), RouteKind::art, 0,
       "/data dir/champion-cache/Ahri.png"},
      {"art without a token", head("GET", "/art?path=%2Fx"), RouteKind::refuse, 403, ""},
      {"a POST anywhere else", head("POST", "/"), RouteKind::refuse, 404, ""},
      {"HEAD of the page", head("HEAD", "/"), RouteKind::page, 0, ""},
      {"HEAD of the event stream", head("HEAD", events_ok), RouteKind::refuse, 404, ""},
      {"another method", head("DELETE", "/"), RouteKind::refuse, 404, ""},
  };
  for (const auto& c : cases) {
    const auto route = serve_route(c.head, rules);
    EXPECT_EQ(route.kind, c.kind) << c.what;
    EXPECT_EQ(route.status, c.status) << c.what;
    EXPECT_EQ(route.path, c.path) << c.what;
  }
}

TEST(ServeRoute, QueryParameters) {
  struct Case {
    std::string target;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"/art?path=a%2Fb", "a/b"},
      {"/art?token=t&path=a+b", "a b"},
      {"/art?path=first&path=second", "first"},
      {"/art?path", ""},
      {"/art?path=100%", "100%"},
      {"/art?path=%zz%4", "%zz%4"},
      {"/art?pat=x&xpath=y", std::nullopt},
      {"/art?p%61th=x", "x"},
      {"/art", std::nullopt},
      {"/art?path=x#y", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(query_parameter(c.target, "path"), c.path) << c.target;
}

}  // namespace
}  // namespace brisvane::shell
