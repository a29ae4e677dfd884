// A stand-in for powershell.exe under Wine, put first on PATH by the Windows tests: it answers
// the client discovery's CIM query with the command lines of the look-alike League client
// processes the simulator started on the Linux side (read from /proc through Wine's Z: drive),
// one per line, as PowerShell prints them. When BRISVANE_STAND_IN_ARGS_FILE names a file, its
// own arguments are written there, one per line, so a test can check exactly what it was given.
// BRISVANE_STAND_IN_HANG=1 makes it hang instead.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_client(const std::string& argv0, const std::string& comm) {
  const std::string base = argv0.substr(argv0.find_last_of("/\\") + 1);
  return base == "LeagueClientUx" || base == "LeagueClientUx.exe" || comm == "LeagueClientUx" ||
         comm == "LeagueClientUx.exe";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (const char* args_file = std::getenv("BRISVANE_STAND_IN_ARGS_FILE"); args_file != nullptr) {
    std::ofstream out(fs::path(args_file), std::ios::binary);
    for (int i = 1; i < argc; ++i) {
      const std::u8string text = fs::path(argv[i]).u8string();
      out << std::string(text.begin(), text.end()) << "\n";
    }
  }
  if (const char* hang = std::getenv("BRISVANE_STAND_IN_HANG"); hang != nullptr && hang[0] == '1') {
    Sleep(INFINITE);
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(L"Z:\\proc"), error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = read_all(entry.path() / "cmdline");
    std::string comm = read_all(entry.path() / "comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (cmdline.empty()) continue;
    if (cmdline.back() == '\0') cmdline.pop_back();
    if (!is_client(cmdline.substr(0, cmdline.find('\0')), comm)) continue;
    for (char& c : cmdline) {
      if (c == '\0') c = ' ';
    }
    std::printf("%s\r\n", cmdline.c_str());
  }
  return 0;
}
