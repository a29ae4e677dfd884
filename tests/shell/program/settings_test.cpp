#include "shell/program/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "shell/program/page_config.hpp"
#include "shell/temp_dir.hpp"

namespace brisvane::shell {
namespace {

using testing::TempDir;

TEST(Settings, DefaultsPointAtThePublicServices) {
  const auto loaded = load_settings(std::nullopt);
  ASSERT_TRUE(loaded.ok());
  const Settings& s = loaded.value();
  EXPECT_TRUE(s.lcu_root_certificate.starts_with("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_NE(s.lcu_root_certificate.find("-----END CERTIFICATE-----"), std::string::npos);
  EXPECT_EQ(s.ddragon_base_url, "https://ddragon.leagueoflegends.com");
  EXPECT_EQ(s.riot_api_url_template, "https://{route}.api.riotgames.com");
  EXPECT_EQ(s.identity_base_url, "https://identitytoolkit.googleapis.com");
  EXPECT_EQ(s.token_base_url, "https://securetoken.googleapis.com");
  EXPECT_EQ(s.docstore_base_url, "https://firestore.googleapis.com");
  EXPECT_EQ(s.oauth_authorize_base_url, "https://accounts.google.com/o/oauth2/v2/auth");
  EXPECT_EQ(s.oauth_redirect_port, 9876);
  EXPECT_EQ(s.data_dir.filename(), "com.brisvane.app");
}

TEST(Settings, DataDirFollowsXdgDataHomeWhenAbsolute) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string restore = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(default_data_dir(), "/srv/data/com.brisvane.app");
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_TRUE(default_data_dir().string().ends_with(".local/share/com.brisvane.app"));
  if (saved) {
    setenv("XDG_DATA_HOME", restore.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST(Settings, AFileReplacesOnlyTheKeysItGives) {
  TempDir dir;
  dir.write("root.pem", "PEM TEXT");
  const auto file = dir.write("settings.json", R"({
    "ddragon_base_url": "http://127.0.0.1:9/dd",
    "oauth_redirect_port": 0,
    "data_dir": "/tmp/brisvane-test-data",
    "lcu_root_certificate_file": "root.pem"
  })");
  const auto loaded = load_settings(file);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const Settings& s = loaded.value();
  EXPECT_EQ(s.ddragon_base_url, "http://127.0.0.1:9/dd");
  EXPECT_EQ(s.oauth_redirect_port, 0);
  EXPECT_EQ(s.data_dir, "/tmp/brisvane-test-data");
  EXPECT_EQ(s.lcu_root_certificate, "PEM TEXT");
  EXPECT_EQ(s.identity_base_url, "https://identitytoolkit.googleapis.com");
}

TEST(Settings, EmptyDataDirMeansThePlatformFolder) {
  TempDir dir;
  const auto loaded = load_settings(dir.write("s.json", R"({"data_dir": ""})"));
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().data_dir, default_data_dir());
}

TEST(Settings, ARelativeDataDirIsTakenFromBesideTheFile) {
  TempDir dir;
  const auto loaded = load_settings(dir.write("s.json", R"({"data_dir": "run/../data"})"));
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().data_dir, dir.path() / "data");
  EXPECT_TRUE(loaded.value().data_dir.is_absolute());
}

TEST(Settings, BadFilesNameTheFileAndTheKey) {
  struct Case {
    const char* content;
    const char* expected;  // after "settings file <path>: "
  };
  const Case cases[] = {
      {"{not json", "is not valid JSON"},
      {R"({"oauth_redirect_port": 1e400})", "is not valid JSON"},
      {"[1, 2]", "must hold a JSON object"},
      {R"({"ddragon_url": "x"})", "key \"ddragon_url\": unknown key"},
      {R"({"DDRAGON_BASE_URL": "x"})", "key \"DDRAGON_BASE_URL\": unknown key"},
      {R"({"ddragon_base_url": 5})", "key \"ddragon_base_url\": expected a string"},
      {R"({"oauth_redirect_port": "9876"})", "key \"oauth_redirect_port\": expected an integer"},
      {R"({"oauth_redirect_port": 98.5})", "key \"oauth_redirect_port\": expected an integer"},
      {R"({"oauth_redirect_port": 65536})",
       "key \"oauth_redirect_port\": expected a port number from 0 to 65535"},
      {R"({"oauth_redirect_port": -1})",
       "key \"oauth_redirect_port\": expected a port number from 0 to 65535"},
      {R"({"data_dir": null})", "key \"data_dir\": expected a string"},
      {R"({"lcu_root_certificate_file": "missing.pem"})",
       "key \"lcu_root_certificate_file\": cannot read "},
      {R"({"lcu_root_certificate_file": "a.pem", "lcu_root_certificate": "b"})",
       "key \"lcu_root_certificate_file\": cannot be given together with"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto file = dir.write("bad.json", c.content);
    const auto loaded = load_settings(file);
    ASSERT_FALSE(loaded.ok()) << c.content;
    const std::string prefix = "settings file " + file.string() + ": ";
    EXPECT_TRUE(loaded.error().starts_with(prefix + c.expected)) << loaded.error();
    EXPECT_EQ(loaded.error().find('\n'), std::string::npos) << loaded.error();
  }
  const auto missing = load_settings(dir.path() / "absent.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "settings file " + (dir.path() / "absent.json").string() + ": cannot be read");
}

TEST(PageConfig, HoldsThePageKeysAndCannotCloseItsScriptElement) {
  Settings s = default_settings();
  s.project_id = "demo-brisvane";
  s.wiki_base_url = "http://x/</script><script>alert(1)</script>";
  const auto script = page_config_script(s);
  const std::string prefix = "window.__BRISVANE_CONFIG__ = ";
  ASSERT_TRUE(script.starts_with(prefix));
  ASSERT_TRUE(script.ends_with(";"));
  EXPECT_EQ(script.find('<'), std::string::npos);
  const auto config =
      nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
  EXPECT_EQ(config["wiki_base_url"], s.wiki_base_url);
  EXPECT_EQ(config["project_id"], "demo-brisvane");
  std::vector<std::string> keys;
  for (const auto& [key, value] : config.items()) keys.push_back(key);
  const std::vector<std::string> expected = {
      "asset_mirror_base_url", "build_stats_base_url", "build_stats_name",
      "ddragon_base_url",      "docstore_base_url",    "download_page_url",
      "installs_updates",      "patch_notes_base_url", "project_id",
      "web_api_key",           "wiki_base_url"};
  EXPECT_EQ(keys, expected);
}

TEST(PageConfig, SaysWhetherThisBuildInstallsUpdates) {
  const std::string prefix = "window.__BRISVANE_CONFIG__ = ";
  for (const bool installs : {true, false}) {
    const auto script = page_config_script(default_settings(), installs);
    const auto config =
        nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
    EXPECT_EQ(config["installs_updates"], installs);
  }
  EXPECT_EQ(page_config_script(default_settings()), page_config_script(default_settings(), true));
}

}  // namespace
}  // namespace brisvane::shell
