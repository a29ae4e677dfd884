#include "shell/art_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  const std::filesystem::path requested{std::string(path_text)};
  // A relative path would be resolved against whatever the working folder happens to be.
  if (!requested.is_absolute()) return std::nullopt;
  std::error_code error;
  const auto real = std::filesystem::canonical(requested, error);
  if (error || !champions::is_inside_champion_cache(data_dir, real)) return std::nullopt;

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
  return out;
}

}  // namespace brisvane::shell
