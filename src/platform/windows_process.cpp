#include "platform/windows_process.hpp"

#include <windows.h>

#include "platform/windows_text.hpp"
#include "util/utf8.hpp"

namespace brisvane::platform::win {

namespace {

constexpr DWORD kCheckIntervalMs = 25;

struct OwnedHandle {
  HANDLE h = nullptr;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : h(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }
  void reset() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// Reads what the pipe holds now, without blocking.
void drain(HANDLE pipe, std::string& out) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
    const std::size_t old = out.size();
    out.resize(old + available);
    DWORD got = 0;
    if (!ReadFile(pipe, out.data() + old, available, &got, nullptr)) {
      out.resize(old);
      return;
    }
    out.resize(old + got);
  }
}

}  // namespace

std::optional<std::wstring> find_on_path(const std::string& program) {
  const std::wstring name = wide(program);
  if (name.empty()) return std::nullopt;
  const auto path = environment(L"PATH");
  if (!path || path->empty()) return std::nullopt;
  const bool has_extension = name.find(L'.') != std::wstring::npos;
  std::wstring found(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = SearchPathW(path->c_str(), name.c_str(), has_extension ? nullptr : L".exe",
                                  static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (got == 0) return std::nullopt;
    if (got < found.size()) {
      found.resize(got);
      return found;
    }
    found.resize(got + 1);
  }
}

std::wstring quote_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

ProcessRun run_program(const std::string& program, const std::vector<std::string>& args,
                       std::optional<std::chrono::milliseconds> bound) {
  ProcessRun run;
  const auto application = find_on_path(program);
  if (!application) {
    run.start_error = "program not found: " + program;
    return run;
  }
  std::wstring command_line = quote_argument(*application);
  for (const auto& arg : args) command_line += L" " + quote_argument(wide(arg));

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_raw = nullptr;
  HANDLE write_raw = nullptr;
  if (!CreatePipe(&read_raw, &write_raw, &inheritable, 0)) {
    run.start_error = error_text(GetLastError());
    return run;
  }
  OwnedHandle read_end(read_raw);
  OwnedHandle write_end(write_raw);
  SetHandleInformation(read_end.h, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                      OPEN_EXISTING, 0, nullptr));

  // Only the three standard handles are inherited, so no file or socket of ours stays open in
  // the child (or in whatever it starts).
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::string list_buffer(list_size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_buffer.data());
  HANDLE inherited[2] = {write_end.h, null_device.h};
  const bool restrict_handles =
      null_device.h != INVALID_HANDLE_VALUE &&
      InitializeProcThreadAttributeList(attributes, 1, 0, &list_size) &&
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof inherited, nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_device.h;
  startup.StartupInfo.hStdOutput = write_end.h;
  startup.StartupInfo.hStdError = null_device.h;
  if (restrict_handles) startup.lpAttributeList = attributes;
  PROCESS_INFORMATION process{};
  const BOOL created =
      CreateProcessW(application->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                         (restrict_handles ? EXTENDED_STARTUPINFO_PRESENT : 0),
                     nullptr, nullptr, &startup.StartupInfo, &process);
  const DWORD create_error = created ? 0 : GetLastError();
  if (restrict_handles) DeleteProcThreadAttributeList(attributes);
  if (!created) {
    run.start_error = error_text(create_error);
    return run;
  }
  run.started = true;
  OwnedHandle process_handle(process.hProcess);
  OwnedHandle thread_handle(process.hThread);
  // Our copy of the write end goes, so the pipe ends with the child.
  write_end.reset();

  const ULONGLONG start = GetTickCount64();
  for (;;) {
    drain(read_end.h, run.output);
    const DWORD waited = WaitForSingleObject(process_handle.h, kCheckIntervalMs);
    if (waited == WAIT_OBJECT_0) break;
    if (bound && GetTickCount64() - start >= static_cast<ULONGLONG>(bound->count())) {
      TerminateProcess(process_handle.h, 1);
      WaitForSingleObject(process_handle.h, 1000);
      run.killed = true;
      break;
    }
  }
  drain(read_end.h, run.output);
  DWORD code = 0;
  GetExitCodeProcess(process_handle.h, &code);
  run.exit_code = code;
  return run;
}

std::string output_as_utf8(const std::string& bytes) {
  std::size_t start = 0;
  bool utf16 = false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    utf16 = true;
    start = 2;
  } else if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0' && bytes[0] != '\0') {
    utf16 = true;
  }
  if (!utf16) return bytes;
  std::u16string text;
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return util::utf16_to_utf8(text);
}

}  // namespace brisvane::platform::win
