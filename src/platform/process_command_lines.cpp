#include "platform/process_command_lines.hpp"

namespace brisvane::platform {

namespace {

class FixedCommandLineSource final : public CommandLineSource {
 public:
  explicit FixedCommandLineSource(std::optional<std::string> text) : text_(std::move(text)) {}

 protected:
  std::optional<std::string> do_read() const override { return text_; }

 private:
  std::optional<std::string> text_;
};

}  // namespace

std::shared_ptr<const CommandLineSource> fixed_command_line_source(
    std::optional<std::string> text) {
  return std::make_shared<FixedCommandLineSource>(std::move(text));
}

}  // namespace brisvane::platform
