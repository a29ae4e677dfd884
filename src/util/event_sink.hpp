#pragma once

// Where native code sends named events for the page. The shell hands one to every feature; tests
// record what arrives.

#include <string_view>

#include "util/json_read.hpp"

namespace brisvane::util {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivery failures are the sink's concern; emitting never throws. The payload keeps its
  // member order (a Json argument converts, with its keys in alphabetical order).
  void emit(std::string_view event, const OrderedJson& payload) noexcept {
    do_emit(event, payload);
  }

 protected:
  virtual void do_emit(std::string_view event, const OrderedJson& payload) noexcept = 0;
};

}  // namespace brisvane::util
