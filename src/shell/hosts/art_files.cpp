#include "shell/hosts/art_files.hpp"

#include "util/paths.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "champions/art_paths.hpp"

namespace brisvane::shell {
namespace {

std::string lower(std::string text) {
  for (auto& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

#ifndef _WIN32
// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};
#endif

}  // namespace

std::string art_content_type(const std::filesystem::path& path) {
  const auto extension = lower(path.extension().string());
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".webp") return "image/webp";
  if (extension == ".gif") return "image/gif";
  return "application/octet-stream";
}

std::optional<ArtFile> read_art_file(const std::filesystem::path& data_dir,
                                     std::string_view path_text) {
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::filesystem::path requested = util::path_from_utf8(path_text);
  // A relative path would be resolved against whatever the working folder happens to be.
  if (!requested.is_absolute()) return std::nullopt;
  std::error_code error;
  const auto real = std::filesystem::canonical(requested, error);
  if (error || !champions::is_inside_champion_cache(data_dir, real)) return std::nullopt;

#ifdef _WIN32
  // The resolved path has no links left; a reparse point (a link or junction) put there since
  // the check is opened as itself and refused.
  const HANDLE file = CreateFileW(real.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      GetFileType(file) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  ArtFile out{art_content_type(real), {}};
  out.bytes.reserve((static_cast<std::size_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    out.bytes.append(buffer, got);
  }
#else
  // The resolved path has no links left; O_NOFOLLOW refuses one put there since the check.
  const FileDescriptor file(open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

  ArtFile out{art_content_type(real), {}};
  out.bytes.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const auto got = read(file.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    out.bytes.append(buffer, static_cast<std::size_t>(got));
  }
#endif
  return out;
}

}  // namespace brisvane::shell
