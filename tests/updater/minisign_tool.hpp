#pragma once

// Keys and signatures made by Debian's minisign in a private folder, for the updater's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/temp_dir.hpp"
#include "util/base64.hpp"

namespace brisvane::updater::testing {

inline std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

inline void write_all(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class MinisignTool {
 public:
  MinisignTool() = default;
  MinisignTool(const MinisignTool&) = delete;
  MinisignTool& operator=(const MinisignTool&) = delete;

  // A new key pair named `name`, without a password.
  void generate(const std::string& name) {
    run("-G -W -f -p " + quoted(public_path(name)) + " -s " + quoted(secret_path(name)));
  }

  // The public key as the updater_public_key setting holds it: Base64 of the key file.
  std::string public_key_setting(const std::string& name) const {
    return util::base64_encode(read_all(public_path(name)));
  }

  std::string public_key_file(const std::string& name) const { return read_all(public_path(name)); }

  enum class Mode { prehashed, legacy };

  // The signature file's text over `bytes`, by the key `name`.
  std::string sign(const std::string& name, const std::string& bytes, Mode mode = Mode::prehashed,
                   const std::string& trusted = "release") {
    const auto message = folder_.path() / "message";
    const auto signature = folder_.path() / "message.minisig";
    write_all(message, bytes);
    run(std::string("-S") + (mode == Mode::legacy ? " -l" : "") + " -s " +
        quoted(secret_path(name)) + " -m " + quoted(message) + " -x " + quoted(signature) + " -t " +
        quoted(trusted));
    return read_all(signature);
  }

 private:
  std::filesystem::path public_path(const std::string& name) const {
    return folder_.path() / (name + ".pub");
  }
  std::filesystem::path secret_path(const std::string& name) const {
    return folder_.path() / (name + ".key");
  }
  static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
  static void run(const std::string& args) {
    const std::string command = std::string(BRISVANE_MINISIGN) + " " + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign failed: " + args);
  }

  testsupport::TempDir folder_{"brisvane-minisign-"};
};

// A suite whose tests share the key pairs "release" and "stranger": minisign makes them once
// for the whole suite.
class SigningKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tool_ = new MinisignTool;
    tool_->generate("release");
    tool_->generate("stranger");
  }
  static void TearDownTestSuite() {
    delete tool_;
    tool_ = nullptr;
  }
  static inline MinisignTool* tool_ = nullptr;
};

}  // namespace brisvane::updater::testing
