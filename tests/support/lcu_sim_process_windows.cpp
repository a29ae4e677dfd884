// LcuSimProcess in the Windows tests, which run under Wine: the simulator is the Linux build's,
// started through Wine's own launch of a Linux program (CreateProcess of an ELF file runs it
// detached, with no process handle), so a small shell records its Linux pid for the stop. The
// simulator is reached over WinHTTP. The Windows tests are told where things are by
// tests/windows/run-under-wine.sh: BRISVANE_TEST_LCU_SIM (the simulator) and
// BRISVANE_TEST_SIM_ROOT (a folder for the state folders, whose leftovers the script stops), both
// as Linux paths.

// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "net/pinned_root_windows.hpp"
#include "support/lcu_sim_process.hpp"
#include "support/lcu_sim_shared.hpp"
#include "util/base64.hpp"
#include "util/utf8.hpp"

namespace brisvane::testsupport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

std::wstring wide(std::string_view utf8) {
  const std::u16string s = util::utf8_to_utf16(utf8);
  return std::wstring(s.begin(), s.end());
}

std::string required_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string("lcu-sim: ") + name +
                             " is not set (tests/windows/run-under-wine.sh sets it)");
  }
  return value;
}

// A Linux path as Wine's Z: drive shows it.
fs::path on_z_drive(const std::string& linux_path) {
  std::string p = "Z:" + linux_path;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return fs::path(wide(p));
}

// One argument of a Windows command line, quoted so that it reads back as itself.
std::wstring quoted(const std::string& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : wide(arg)) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Starts a Linux program through Wine; it runs detached, so its end is not waited for here.
void run_linux(const std::vector<std::string>& argv) {
  std::wstring command;
  for (const std::string& a : argv) command += (command.empty() ? L"" : L" ") + quoted(a);
  const std::wstring program = on_z_drive(argv.front()).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    throw std::runtime_error("lcu-sim: cannot start " + argv.front());
  }
  if (info.hProcess != nullptr) CloseHandle(info.hProcess);
  if (info.hThread != nullptr) CloseHandle(info.hThread);
}

// Whether the Linux process `pid` still runs (a zombie has ended).
bool linux_process_runs(pid_t pid) {
  const auto stat = read_file(on_z_drive("/proc/" + std::to_string(pid) + "/stat"));
  if (!stat) return false;
  const std::size_t close = stat->rfind(')');
  return close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] != 'Z';
}

struct Session {
  HINTERNET h = WinHttpOpen(L"Brisvane tests", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  ~Session() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
};

struct Closer {
  HINTERNET h;
  ~Closer() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
};

// One request to the simulator, trusting only its CA (checked once the answer is in, as the
// system's own check knows nothing of that CA).
SimResponse request(int port, const std::string& ca_pem, const std::optional<std::string>& token,
                    const std::string& method, const std::string& path,
                    const std::optional<Json>& body) {
  static Session session;
  net::PinnedRoot root;
  if (session.h == nullptr || !root.load(ca_pem)) return SimResponse{};
  Closer connection{WinHttpConnect(session.h, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0)};
  if (connection.h == nullptr) return SimResponse{};
  Closer req{WinHttpOpenRequest(connection.h, wide(method).c_str(), wide(path).c_str(), nullptr,
                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                WINHTTP_FLAG_SECURE)};
  if (req.h == nullptr) return SimResponse{};
  DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
  WinHttpSetOption(req.h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  std::wstring headers = L"Content-Type: application/json\r\n";
  if (token) {
    headers += L"Authorization: Basic " + wide(util::base64_encode("riot:" + *token)) + L"\r\n";
  }
  // The simulator refuses a POST or PUT without a body, so send {} when none is given, as the
  // League client's users do.
  std::string payload = body ? body->dump() : std::string("{}");
  const bool with_body = method != "GET" && (body || method != "DELETE");
  if (!with_body) payload.clear();
  if (!WinHttpSendRequest(req.h, headers.c_str(), static_cast<DWORD>(-1),
                          payload.empty() ? WINHTTP_NO_REQUEST_DATA : payload.data(),
                          static_cast<DWORD>(payload.size()), static_cast<DWORD>(payload.size()),
                          0) ||
      !WinHttpReceiveResponse(req.h, nullptr)) {
    return SimResponse{};
  }
  PCCERT_CONTEXT cert = nullptr;
  DWORD size = sizeof cert;
  const bool trusted =
      WinHttpQueryOption(req.h, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &size) && cert &&
      root.vouches_for(cert, L"127.0.0.1");
  if (cert != nullptr) CertFreeCertificateContext(cert);
  if (!trusted) return SimResponse{};
  SimResponse response;
  DWORD status = 0;
  size = sizeof status;
  WinHttpQueryHeaders(req.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(req.h, &available)) return SimResponse{};
    if (available == 0) break;
    const std::size_t old = response.body.size();
    response.body.resize(old + available);
    DWORD got = 0;
    if (!WinHttpReadData(req.h, response.body.data() + old, available, &got)) return SimResponse{};
    response.body.resize(old + got);
  }
  response.status = static_cast<int>(status);
  return response;
}

}  // namespace

LcuSimProcess::LcuSimProcess(Launch launch, std::optional<std::string> scenario_file)
    : shared_(std::make_shared<Shared>()) {
  const std::string sim = required_env("BRISVANE_TEST_LCU_SIM");
  const std::string root = required_env("BRISVANE_TEST_SIM_ROOT");
  shared_->token = random_token();
  state_dir_ = root + "/sim-" + random_token().substr(0, 10);
  fs::create_directories(on_z_drive(state_dir_));

  // The shell writes its pid, then becomes the simulator, its output in the state folder as on
  // Linux.
  std::vector<std::string> argv = {
      "/bin/sh",     "-c",      R"(echo $$ >"$0/pid" && exec "$@" >"$0/stdout.log")",
      state_dir_,    sim,       "--port",
      "0",           "--token", shared_->token,
      "--state-dir", state_dir_};
  if (scenario_file) {
    argv.push_back("--scenario");
    argv.push_back(*scenario_file);
  }
  if (launch == Launch::as_client) argv.push_back("--as-client");
  run_linux(argv);

  const fs::path dir = on_z_drive(state_dir_);
  const auto deadline = Clock::now() + kStartTimeout;
  std::optional<std::string> ready;
  while (!(ready = read_file(dir / "ready")) || ready->empty()) {
    if (Clock::now() > deadline) {
      stop();
      throw std::runtime_error("lcu-sim did not become ready");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  pid_ = static_cast<pid_t>(std::stol(read_file(dir / "pid").value_or("-1")));
  shared_->port = std::stoi(*ready);
  ca_pem_ = read_file(dir / "ca.pem").value_or("");
}

LcuSimProcess::~LcuSimProcess() {
  stop();
}

void LcuSimProcess::stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->alive = false;
  }
  if (pid_ > 0) {
    run_linux({"/bin/kill", "-TERM", std::to_string(pid_)});
    const auto deadline = Clock::now() + kStopTimeout;
    while (linux_process_runs(pid_) && Clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
    }
    if (linux_process_runs(pid_)) run_linux({"/bin/kill", "-KILL", std::to_string(pid_)});
    pid_ = -1;
  }
  std::error_code ec;
  if (!state_dir_.empty()) fs::remove_all(on_z_drive(state_dir_), ec);
  state_dir_.clear();
}

SimResponse LcuSimProcess::send_as(const std::optional<std::string>& token,
                                   const std::string& method, const std::string& path,
                                   const std::optional<Json>& body) const {
  return request(port(), ca_pem_, token, method, path, body);
}

}  // namespace brisvane::testsupport
