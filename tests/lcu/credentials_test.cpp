#include "lcu/credentials.hpp"

#include <gtest/gtest.h>

#include "util/base64.hpp"

namespace brisvane::lcu {
namespace {

LcuCredentials expected(std::uint16_t port, const std::string& token) {
  return {port, util::base64_encode("riot:" + token)};
}

TEST(ParseCredentials, ReadsPortAndTokenFromCommandLines) {
  struct Case {
    const char* name;
    std::string output;
    std::optional<LcuCredentials> want;
  };
  const Case cases[] = {
      {"both keys each followed by a space",
       "LeagueClientUx.exe --app-port=54321 --remoting-auth-token=AbC-12_xYz --no-rads",
       expected(54321, "AbC-12_xYz")},
      {"values end at a double quote",
       R"("C:/Riot Games/LeagueClientUx.exe" "--remoting-auth-token=q9Z" "--app-port=2999")",
       expected(2999, "q9Z")},
      {"a value at the very end runs to the end", "x --app-port=8080 --remoting-auth-token=endtok",
       expected(8080, "endtok")},
      {"CRLF ends values", "x --app-port=1234\r\n--remoting-auth-token=tok\r\n",
       expected(1234, "tok")},
      {"a bare LF ends values", "--remoting-auth-token=tok\n--app-port=7\n", expected(7, "tok")},
      {"look-alike keys before the real ones are not taken",
       "x --riotclient-auth-token=WRONG --riotclient-app-port=1111 --app-port=5000 "
       "--remoting-auth-token=right",
       expected(5000, "right")},
      {"the first occurrence of each key wins",
       "a --app-port=1 --remoting-auth-token=first\nb --app-port=2 --remoting-auth-token=second\n",
       expected(1, "first")},
      {"a leading plus is accepted", "--app-port=+443 --remoting-auth-token=t", expected(443, "t")},
      {"the largest port", "--app-port=65535 --remoting-auth-token=t", expected(65535, "t")},
      {"leading zeros", "--app-port=00080 --remoting-auth-token=t", expected(80, "t")},
      {"the token is trimmed of Unicode white space",
       "--app-port=1 --remoting-auth-token=\u3000tok\u00A0", expected(1, "tok")},
      {"an empty token still gives credentials", "--app-port=1 --remoting-auth-token= x",
       expected(1, "")},
      {"invalid bytes elsewhere do not matter", "\xFF\xFE --app-port=9 --remoting-auth-token=t",
       expected(9, "t")},
      {"a port above 65535", "--app-port=65536 --remoting-auth-token=t", std::nullopt},
      {"a port far above 65535", "--app-port=99999999999999999999 --remoting-auth-token=t",
       std::nullopt},
      {"an empty port", "--app-port= --remoting-auth-token=t", std::nullopt},
      {"an empty port at a quote", "\"--app-port=\" --remoting-auth-token=t", std::nullopt},
      {"a port of only a plus", "--app-port=+ --remoting-auth-token=t", std::nullopt},
      {"a negative port", "--app-port=-1 --remoting-auth-token=t", std::nullopt},
      {"a port with two signs", "--app-port=++1 --remoting-auth-token=t", std::nullopt},
      {"a port with letters", "--app-port=12ab --remoting-auth-token=t", std::nullopt},
      {"a port in hex", "--app-port=0x1F --remoting-auth-token=t", std::nullopt},
      {"a port with non-ASCII digits", "--app-port=\u0661\u0662 --remoting-auth-token=t",
       std::nullopt},
      {"no token", "LeagueClientUx.exe --app-port=1234", std::nullopt},
      {"no port", "LeagueClientUx.exe --remoting-auth-token=t", std::nullopt},
      {"only look-alike keys", "--riotclient-app-port=1 --riotclient-auth-token=t", std::nullopt},
      {"white space only", " \r\n\t \u3000 ", std::nullopt},
      {"empty output", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_credentials(c.output), c.want);
  }
}

TEST(ParseCredentials, AuthIsBase64OfRiotAndTheToken) {
  const auto credentials = parse_credentials("--app-port=1 --remoting-auth-token=abc");
  ASSERT_TRUE(credentials.has_value());
  EXPECT_EQ(credentials->auth, "cmlvdDphYmM=");
}

}  // namespace
}  // namespace brisvane::lcu
