#include "updater/updater.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "net/loopback_server.hpp"
#include "shell/commands/updater_operations.hpp"
#include "shell/hosts/serve/serve_window_control.hpp"
#include "updater/minisign_tool.hpp"
#include "util/base64.hpp"

namespace brisvane::updater {
namespace {

using testing::MinisignTool;
constexpr const char* kPlatform = "linux-x86_64";
constexpr const char* kCurrent = "1.0.68";

// Stands in for the system's installer: keeps what it was handed, changes nothing.
class RecordingInstaller final : public PackageInstaller {
 public:
  struct Call {
    std::filesystem::path path;
    std::string bytes;  // the file as it was when installation began
  };
  std::vector<Call>& calls;
  std::optional<std::string> failure;
  bool finishes_after_exit = false;  // as the Windows installer, which runs on after the exit

  explicit RecordingInstaller(std::vector<Call>& sink) : calls(sink) {}

 protected:
  InstallResult install_package(const std::filesystem::path& package) override {
    calls.push_back({package, testing::read_all(package)});
    if (failure) return InstallResult::failure(*failure);
    return Installed{.finishes_after_exit = finishes_after_exit};
  }
};

// The update host: a manifest, packages by path, and one package that breaks off half way.
class UpdateServer {
 public:
  // Routes are registered before start(). Handlers run on the server's threads while the test
  // changes the manifest and files, so both sides take mutex_.
  UpdateServer() {
    server_.server().Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(manifest_, "application/json");
    });
    server_.server().Get(R"(/files/(.+))",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard lock(mutex_);
                           const auto found = files_.find(req.matches[1].str());
                           if (found == files_.end()) {
                             res.status = 404;
                             return;
                           }
                           res.set_content(found->second, "application/vnd.debian.binary-package");
                         });
    server_.server().Get("/truncated.deb", [this](const httplib::Request&, httplib::Response& res) {
      std::string whole;
      {
        std::lock_guard lock(mutex_);
        whole = truncated_;
      }
      // The full size is announced but only half is sent. For the 4024-byte package the first call
      // writes 2012 bytes; the second arrives with offset 2012, returns false and ends the
      // transfer. The lambda keeps its own copy of the bytes because it runs after this handler
      // has returned, when the local is gone.
      res.set_content_provider(whole.size(), "application/vnd.debian.binary-package",
                               [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset >= whole.size() / 2) return false;  // the line drops
                                 sink.write(whole.data(), whole.size() / 2);
                                 return true;
                               });
    });
    server_.start();
  }

  void set_manifest(std::string text) {
    std::lock_guard lock(mutex_);
    manifest_ = std::move(text);
  }
  void put(const std::string& name, std::string bytes) {
    // The name is what follows /files/ in the address; a name that was never put answers 404.
    std::lock_guard lock(mutex_);
    files_[name] = std::move(bytes);
  }
  void set_truncated(std::string bytes) {
    std::lock_guard lock(mutex_);
    truncated_ = std::move(bytes);
  }
  std::string url(const std::string& path) const { return server_.base_url() + path; }

 private:
  brisvane::testing::LoopbackServer server_;
  std::mutex mutex_;
  std::string manifest_;
  std::map<std::string, std::string> files_;
  std::string truncated_;
};

std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature, const std::string& platform = kPlatform) {
  // Takes the signature as minisign's plain text and encodes it here, so even "garbage" arrives as
  // valid Base64 and has to be refused by the signature parser. The doubled braces matter:
  // nlohmann::json makes an object from a list of pairs that start with a string, so each level
  // needs a list around its pairs.
  nlohmann::json document = {
      {"version", version},
      {"notes", "Champion icons load faster."},
      {"pub_date", "2026-12-18T12:00:00Z"},
      {"platforms", {{platform, {{"url", url}, {"signature", util::base64_encode(signature)}}}}}};
  return document.dump();
}

class UpdaterTest : public testing::SigningKeysTest {
 protected:
  // Every updater made here records into the same calls_, so a test can check several of them at
  // once. The pointer given through installer_out is taken before ownership moves, and is valid
  // only as long as the updater keeps the installer.
  Updater make_updater(RecordingInstaller** installer_out = nullptr) {
    auto installer = std::make_unique<RecordingInstaller>(calls_);
    if (installer_out != nullptr) *installer_out = installer.get();
    return Updater({.manifest_url = server_.url("/latest.json"),
                    .public_key = tool_->public_key_setting("release"),
                    .current_version = kCurrent,
                    .platform = kPlatform,
                    .limits = {.connect_timeout = std::chrono::milliseconds(2000),
                               .stall_timeout = std::chrono::seconds(5),
                               .max_bytes = 1024 * 1024}},
                   std::move(installer));
  }

  UpdateServer server_;
  std::vector<RecordingInstaller::Call> calls_;
  // Starts like a Debian package, an ar archive, but is no real one: 24 bytes of header and 4000
  // of filler. That is enough here, since the recording installer never unpacks it.
  const std::string package_ = "!<arch>\ndebian-binary   " + std::string(4000, 'd');
};

TEST_F(UpdaterTest, OffersOnlyAStrictlyNewerVersion) {
  server_.put("p.deb", package_);
  const auto signature = tool_->sign("release", package_);
  struct Case {
    std::string version;
    bool offered;
  };
  const Case cases[] = {{"1.0.69", true},
                        {"1.0.68", false},
                        {"1.0.67", false},
                        {"1.0.1000", true},
                        {"1.0.68.9", false}};
  for (const auto& c : cases) {
    server_.set_manifest(manifest(c.version, server_.url("/files/p.deb"), signature));
    auto updater = make_updater();
    const auto offer = updater.check();
    ASSERT_TRUE(offer) << c.version << ": " << offer.error();
    // Having nothing to offer is a success holding an empty optional, not an error; only
    // download_and_install() turns it into one.
    ASSERT_EQ(offer.value().has_value(), c.offered) << c.version;
    if (c.offered) {
      EXPECT_EQ(offer.value()->version, c.version);
      EXPECT_EQ(offer.value()->notes, "Champion icons load faster.");
      EXPECT_EQ(offer.value()->pub_date, "2026-12-18T12:00:00Z");
    } else {
      const auto installed = updater.download_and_install();
      ASSERT_FALSE(installed);
      EXPECT_EQ(installed.error(), "Brisvane is already up to date.");
    }
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(UpdaterTest, InstallsTheVerifiedPackageAndRemovesTheDownload) {
  server_.put("brisvane_1.0.69_amd64.deb", package_);
  server_.set_manifest(manifest("1.0.69", server_.url("/files/brisvane_1.0.69_amd64.deb"),
                                tool_->sign("release", package_)));
  auto updater = make_updater();
  // No check() comes first: download_and_install() fetches the manifest and decides on the version
  // by itself.
  const auto installed = updater.download_and_install();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(installed.value().version, "1.0.69");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].bytes, package_);
  EXPECT_EQ(calls_[0].path.extension(), ".deb");
  // The parent is tested, not just the file, so the folder made for the download has to be gone as
  // well.
  EXPECT_FALSE(std::filesystem::exists(calls_[0].path.parent_path()));
}

TEST_F(UpdaterTest, RefusesPackagesThatFailAnyCheckAndInstallsNothing) {
  const auto good = tool_->sign("release", package_);
  server_.put("good.deb", package_);
  auto tampered = package_;
  // Byte 100 lies in the filler, so one d becomes X and the length stays the same; only the
  // signature can reveal it.
  tampered[100] = 'X';
  server_.put("tampered.deb", tampered);
  server_.set_truncated(package_);
  // 1,572,864 bytes against a limit of 1,048,576. Its case carries a valid signature, which leaves
  // the size as the only reason to refuse it.
  const std::string oversized(1536 * 1024, 'o');  // past the 1 MiB limit of these tests
  server_.put("oversized.deb", oversized);
  auto altered_comment = good;
  altered_comment.replace(altered_comment.find("\ntrusted comment: ") + 18, 7, "relEASE");

  struct Case {
    const char* what;
    std::string url;
    std::string signature;
    std::string error_starts;
  };
  // Every case is offered as 1.0.69, so the version never stops it. The expected beginnings differ
  // from case to case, so a package refused for the wrong reason fails the test too.
  const Case cases[] = {
      {"tampered package", server_.url("/files/tampered.deb"), good,
       "The update was refused: the package's signature does not match"},
      {"signature by another key", server_.url("/files/good.deb"),
       tool_->sign("stranger", package_),
       "The update was refused: the package is signed by another key"},
      {"truncated download", server_.url("/truncated.deb"), good,
       "Update download failed: the download ended early"},
      {"altered trusted comment", server_.url("/files/good.deb"), altered_comment,
       "The update was refused: the signature's trusted comment"},
      {"signature that is not one", server_.url("/files/good.deb"), "garbage",
       "The update was refused: the signature is not a minisign signature file"},
      {"package over the size limit", server_.url("/files/oversized.deb"),
       tool_->sign("release", oversized), "Update download failed: the download is larger than"},
      {"missing package", server_.url("/files/none.deb"), good,
       "Update download failed: the server answered HTTP 404"},
  };
  for (const auto& c : cases) {
    server_.set_manifest(manifest("1.0.69", c.url, c.signature));
    auto updater = make_updater();
    const auto installed = updater.download_and_install();
    ASSERT_FALSE(installed) << c.what;
    EXPECT_TRUE(installed.error().starts_with(c.error_starts))
        << c.what << ": " << installed.error();
  }
  EXPECT_TRUE(calls_.empty());
}

// p.deb is never put on the server here: check() has to find these faults from the manifest,
// without fetching a package.
TEST_F(UpdaterTest, BadManifestsAndSettingsAreErrors) {
  const auto signature = tool_->sign("release", package_);
  struct Case {
    const char* what;
    std::string manifest;
    std::string error_has;
  };
  const Case cases[] = {
      {"not JSON", "<html>", "not a JSON object"},
      {"no version", R"({"platforms": {}})", "no \"version\""},
      {"no platforms", R"({"version": "1.0.69"})", "no \"platforms\""},
      {"other platform only",
       manifest("1.0.69", server_.url("/files/p.deb"), signature, "windows-x86_64"),
       "has no package for linux-x86_64"},
      {"file address", manifest("1.0.69", "file:///etc/passwd", signature),
       "no http or https \"url\""},
  };
  for (const auto& c : cases) {
    server_.set_manifest(c.manifest);
    auto updater = make_updater();
    const auto offer = updater.check();
    ASSERT_FALSE(offer) << c.what;
    EXPECT_NE(offer.error().find(c.error_has), std::string::npos)
        << c.what << ": " << offer.error();
  }

  Updater unconfigured({.manifest_url = "",
                        .public_key = "",
                        .current_version = kCurrent,
                        .platform = kPlatform,
                        .limits = {}},
                       std::make_unique<RecordingInstaller>(calls_));
  EXPECT_FALSE(unconfigured.check());
  Updater bad_key({.manifest_url = server_.url("/latest.json"),
                   .public_key = "bm90IGEga2V5",
                   .current_version = kCurrent,
                   .platform = kPlatform,
                   .limits = {}},
                  std::make_unique<RecordingInstaller>(calls_));
  EXPECT_FALSE(bad_key.check());
  EXPECT_FALSE(bad_key.download_and_install());
  // The two updaters built by hand also record into calls_, so this covers them along with those
  // from make_updater().
  EXPECT_TRUE(calls_.empty());
}

TEST_F(UpdaterTest, AFailedInstallationIsReportedAsAnError) {
  server_.put("p.deb", package_);
  server_.set_manifest(
      manifest("1.0.69", server_.url("/files/p.deb"), tool_->sign("release", package_)));
  RecordingInstaller* installer = nullptr;
  auto updater = make_updater(&installer);
  // Set through the raw pointer, as the updater already owns the installer; it is read only when
  // installation starts.
  installer->failure = "dpkg was interrupted";
  const auto installed = updater.download_and_install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "Update installation failed: dpkg was interrupted");
  // Exactly one call: the package passed its checks and reached the installer, and the failure was
  // not retried.
  ASSERT_EQ(calls_.size(), 1u);
}

TEST_F(UpdaterTest, BuiltInsAnswerTheOfferOrNull) {
  server_.put("p.deb", package_);
  const auto signature = tool_->sign("release", package_);
  RecordingInstaller* installer = nullptr;
  auto updater = make_updater(&installer);
  shell::ServeWindowControl window;
  shell::AttachedWindow attached;
  attached.attach(&window);
  shell::CommandTable table;
  shell::add_updater_operations(table, updater, attached);
  const auto run = [&](const char* name) {
    return table.find(name)->handler(shell::Args(nlohmann::json::object()));
  };

  server_.set_manifest(manifest("1.0.69", server_.url("/files/p.deb"), signature));
  const auto offer = run("updater.check");
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_EQ(
      offer.value().dump(),
      R"({"version":"1.0.69","body":"Champion icons load faster.","date":"2026-12-18T12:00:00Z"})");
  const auto installed = run("updater.download_and_install");
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_TRUE(installed.value().is_null());
  // The installation has ended: the page restarts the program itself.
  EXPECT_TRUE(window.calls().empty());
  // An installer that finishes only once the program has exited gets that exit.
  installer->finishes_after_exit = true;
  ASSERT_TRUE(run("updater.download_and_install"));
  EXPECT_EQ(window.calls(), std::vector<std::string>{"process.exit"});

  server_.set_manifest(manifest("1.0.68", server_.url("/files/p.deb"), signature));
  const auto current = run("updater.check");
  ASSERT_TRUE(current) << current.error();
  EXPECT_TRUE(current.value().is_null());

  server_.set_manifest("{}");
  const auto failed = run("updater.check");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Update check failed: the update manifest has no \"version\" text.");
}

}  // namespace
}  // namespace brisvane::updater
