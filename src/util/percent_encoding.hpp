#pragma once

#include <string>
#include <string_view>

namespace brisvane::util {

// Encodes `text` as one URL path segment: every byte outside the unreserved set (A-Z a-z 0-9
// - . _ ~) becomes %XX, so "/", "?", "#" and ".." cannot change which resource is addressed.
// A segment of only dots is encoded too, since "." and ".." are removed by URL normalisation.
std::string percent_encode_segment(std::string_view text);

}  // namespace brisvane::util
