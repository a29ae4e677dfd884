#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisvane::util {

// RFC 4648 base64, standard alphabet, with "=" padding.
std::string base64_encode(std::string_view bytes);
// Absent when the text is not padded base64 of the standard alphabet.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace brisvane::util
